#include "xls/biff8/biff8_sheet.h"

#include <algorithm>

#include "base/errors.h"
#include "base/little_endian.h"
#include "xls/biff8/biff8_cells.h"
#include "xls/biff8/biff8_globals.h"
#include "xls/biff8/biff8_hyperlinks.h"
#include "xls/biff8/biff8_records.h"

namespace varnex::biff8 {

namespace {

constexpr std::size_t kMaxHeaderLength = 255;
constexpr double kMaxMargin = 49.0;
constexpr std::size_t kMergedPerRecord = 1026;
constexpr int kMaxCol = 0xFF;
// Widest column a file may hold: 255 characters.
constexpr int kMaxColumnWidth = 255 * 256;

void WriteDoubleRecord(IDataStream& out, std::uint16_t id, double value)
{
    TRecordData d;
    d.F64(value);
    WriteRecord(out, id, d);
}

void WriteCalcOptions(IDataStream& out, const TCalcOptions& calc)
{
    WriteUInt16Record(out, rid::CALCMODE, calc.Mode == 2 ? 0xFFFF : static_cast<std::uint16_t>(calc.Mode));
    WriteUInt16Record(out, rid::CALCCOUNT, static_cast<std::uint16_t>(calc.Count));
    WriteUInt16Record(out, rid::REFMODE, calc.A1References ? 1 : 0);
    WriteUInt16Record(out, rid::ITERATION, calc.Iteration ? 1 : 0);
    WriteDoubleRecord(out, rid::DELTA, calc.Delta);
    WriteUInt16Record(out, rid::SAVERECALC, calc.SaveRecalc ? 1 : 0);
}

void WriteGuts(IDataStream& out, const TSheet& sheet)
{
    int rowLevel = 0, colLevel = 0;
    for (std::uint32_t r = 0; r < sheet.Cells.RowCount(); ++r)
        if (const TRow* row = sheet.Cells.Row(r)) rowLevel = std::max<int>(rowLevel, row->Record.OutlineLevel);
    for (const TColInfo& c : sheet.Columns.Items()) colLevel = std::max<int>(colLevel, (c.Options >> 8) & 7);
    auto gutter = [](int level) { return level > 0 ? 12 * (level + 1) + 5 : 0; };
    TRecordData d;
    d.U16(static_cast<std::uint16_t>(gutter(rowLevel))).U16(static_cast<std::uint16_t>(gutter(colLevel)));
    d.U16(static_cast<std::uint16_t>(rowLevel > 0 ? rowLevel + 1 : 0))
        .U16(static_cast<std::uint16_t>(colLevel > 0 ? colLevel + 1 : 0));
    WriteRecord(out, rid::GUTS, d);
}

std::uint16_t WsBoolFlags(const TSheetOptions& o)
{
    std::uint16_t flags = o.WsBool & ~(TSheetOptions::kRowSumsBelow | TSheetOptions::kColSumsRight);
    if (o.OutlineSummaryRowsBelow) flags |= TSheetOptions::kRowSumsBelow;
    if (o.OutlineSummaryColsRight) flags |= TSheetOptions::kColSumsRight;
    return flags;
}

void WriteSheetGlobals(IDataStream& out, const TSheet& sheet)
{
    WriteUInt16Record(out, rid::PRINTHEADERS, sheet.PageSetup.PrintHeaders ? 1 : 0);
    WriteUInt16Record(out, rid::PRINTGRIDLINES, sheet.PageSetup.PrintGridLines ? 1 : 0);
    WriteUInt16Record(out, rid::GRIDSET, 1);
    WriteGuts(out, sheet);
    TRecordData d;
    d.U16(0).U16(sheet.DefaultRowHeight);
    WriteRecord(out, rid::DEFAULTROWHEIGHT, d);
    WriteUInt16Record(out, rid::WSBOOL, WsBoolFlags(sheet.Options));
}

void WriteHeaderFooter(IDataStream& out, std::uint16_t id, const std::u16string& text)
{
    if (text.size() > kMaxHeaderLength)
        throw TAdapterError(adapter_error::HeaderFooterTooLong,
                            {text, ToU16(static_cast<long long>(kMaxHeaderLength))});
    if (text.empty()) return WriteEmptyRecord(out, id);
    TRecordData d;
    d.String16(text);
    WriteRecord(out, id, d);
}

void WriteSetup(IDataStream& out, const TPrinterSetup& s)
{
    TRecordData d;
    d.U16(s.PaperSize).U16(s.Scale).U16(static_cast<std::uint16_t>(s.PageStart)).U16(s.FitWidth).U16(s.FitHeight);
    d.U16(s.Options).U16(s.HorizontalResolution).U16(s.VerticalResolution);
    d.F64(s.HeaderMargin).F64(s.FooterMargin).U16(s.Copies);
    WriteRecord(out, rid::SETUP, d);
}

void WritePageSetup(IDataStream& out, const TPageSetup& p)
{
    WriteHeaderFooter(out, rid::HEADER, p.Header);
    WriteHeaderFooter(out, rid::FOOTER, p.Footer);
    WriteUInt16Record(out, rid::HCENTER, p.HCentered ? 1 : 0);
    WriteUInt16Record(out, rid::VCENTER, p.VCentered ? 1 : 0);
    const std::pair<std::uint16_t, double> margins[] = {{rid::LEFTMARGIN, p.LeftMargin},
                                                        {rid::RIGHTMARGIN, p.RightMargin},
                                                        {rid::TOPMARGIN, p.TopMargin},
                                                        {rid::BOTTOMMARGIN, p.BottomMargin}};
    for (const auto& [id, value] : margins)
        if (value >= 0) WriteDoubleRecord(out, id, std::min(value, kMaxMargin));
    WriteSetup(out, p.Setup);
}

void WriteColInfo(IDataStream& out, const TSaveData& data, const TColInfo& run)
{
    TRecordData d;
    d.U16(static_cast<std::uint16_t>(run.FirstColumn))
        .U16(static_cast<std::uint16_t>(std::min(run.LastColumn, kMaxCol + 1)));
    d.U16(static_cast<std::uint16_t>(std::clamp(run.Width, 0, kMaxColumnWidth)));
    d.U16(static_cast<std::uint16_t>(run.FormatIndex >= 0 ? data.CellXF(run.FormatIndex) : 15));
    d.U16(run.Options & 0x1701).U16(0);
    WriteRecord(out, rid::COLINFO, d);
}

bool SameSettings(const TColInfo& a, const TColInfo& b)
{
    return a.Width == b.Width && a.FormatIndex == b.FormatIndex && a.Options == b.Options;
}

void WriteColumns(IDataStream& out, const TSaveData& data, const TSheet& sheet)
{
    WriteUInt16Record(out, rid::DEFCOLWIDTH, static_cast<std::uint16_t>(sheet.DefaultColWidth));
    const auto& items = sheet.Columns.Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        TColInfo run = items[i];
        while (i + 1 < items.size() && items[i + 1].FirstColumn == run.LastColumn + 1 &&
               SameSettings(items[i + 1], run))
            run.LastColumn = items[++i].LastColumn;
        if (run.FirstColumn > kMaxCol) break;
        WriteColInfo(out, data, run);
    }
}

// The filter buttons over the first row of a sheet's AutoFilter range: one per column.
void WriteAutoFilterInfo(IDataStream& out, const TSheet& sheet)
{
    if (!sheet.AutoFilter) return;
    const int columns = sheet.AutoFilter->LastCol - sheet.AutoFilter->FirstCol + 1;
    WriteUInt16Record(out, rid::AUTOFILTERINFO, static_cast<std::uint16_t>(columns));
}

std::uint16_t Window2Options(const TWindowOptions& w)
{
    using W = TWindowOptions;
    std::uint16_t o =
        w.Options & ~(W::kGridLines | W::kHeaders | W::kFrozen | W::kZeros | W::kFrozenNoSplit | W::kSelected);
    if (w.ShowGridLines) o |= W::kGridLines;
    if (w.ShowHeaders) o |= W::kHeaders;
    if (w.FrozenPanes) o |= W::kFrozen | W::kFrozenNoSplit;
    if (w.ShowZeros) o |= W::kZeros;
    if (w.TabSelected) o |= W::kSelected;
    return o;
}

void WriteSelection(IDataStream& out, std::uint8_t pane, int row, int col)
{
    TRecordData d;
    d.U8(pane).U16(static_cast<std::uint16_t>(row)).U16(static_cast<std::uint16_t>(col)).U16(0).U16(1);
    d.U16(static_cast<std::uint16_t>(row))
        .U16(static_cast<std::uint16_t>(row))
        .U8(static_cast<std::uint8_t>(col))
        .U8(static_cast<std::uint8_t>(col));
    WriteRecord(out, rid::SELECTION, d);
}

void WriteWindow(IDataStream& out, const TWindowOptions& w)
{
    TRecordData d;
    d.U16(Window2Options(w)).U16(0).U16(0).U16(64).U16(0).U16(0).U16(w.Zoom == 100 ? 0 : w.Zoom).U16(0).U16(0);
    WriteRecord(out, rid::WINDOW2, d);
    bool rows = w.FrozenPanes && w.FrozenRows > 0, cols = w.FrozenPanes && w.FrozenCols > 0;
    if (!rows && !cols) return WriteSelection(out, 3, 0, 0);
    TRecordData pane;
    pane.U16(static_cast<std::uint16_t>(cols ? w.FrozenCols : 0))
        .U16(static_cast<std::uint16_t>(rows ? w.FrozenRows : 0));
    pane.U16(static_cast<std::uint16_t>(rows ? w.FrozenRows : 0))
        .U16(static_cast<std::uint16_t>(cols ? w.FrozenCols : 0));
    pane.U8(rows && cols ? 0 : (rows ? 2 : 1)).U8(0);
    WriteRecord(out, rid::PANE, pane);
    WriteSelection(out, 3, 0, 0);
    if (cols) WriteSelection(out, 1, 0, w.FrozenCols);
    if (rows) WriteSelection(out, 2, w.FrozenRows, 0);
    if (rows && cols) WriteSelection(out, 0, w.FrozenRows, w.FrozenCols);
}

void WriteMergedCells(IDataStream& out, const std::vector<TCellRange>& merged)
{
    for (std::size_t start = 0; start < merged.size(); start += kMergedPerRecord) {
        std::size_t end = std::min(merged.size(), start + kMergedPerRecord);
        TRecordData d;
        d.U16(static_cast<std::uint16_t>(end - start));
        for (std::size_t i = start; i < end; ++i) {
            const TCellRange& m = merged[i];
            d.U16(static_cast<std::uint16_t>(m.FirstRow)).U16(static_cast<std::uint16_t>(m.LastRow));
            d.U16(static_cast<std::uint16_t>(m.FirstCol)).U16(static_cast<std::uint16_t>(m.LastCol));
        }
        WriteRecord(out, rid::MERGEDCELLS, d);
    }
}

// Kept records that come before the links of a sheet: the zoom, conditional formats and the like.
bool PrecedesLinks(std::uint16_t id)
{
    switch (id) {
    case rid::SCL:
    case rid::PLV:
    case rid::LRNG:
    case rid::CONDFMT:
    case rid::CF:
    case rid::CONDFMT12:
    case rid::CF12:
    case rid::CFEX: return true;
    default: return false;
    }
}

// The records kept after the cells, with the sheet's links in their place among them.
void WriteLinksAmongKeptRecords(IDataStream& out, const TSheet& sheet)
{
    const TKeptBiffRecords& kept = sheet.KeptRecordsAfterCells;
    std::size_t split = 0;
    // A continuation belongs to the record before it.
    auto before = [&](std::uint16_t id) { return PrecedesLinks(id) || (split > 0 && id == rid::CONTINUE); };
    while (split + 4 <= kept.size() && before(GetUInt16Le(kept.data() + split)))
        split += 4 + GetUInt16Le(kept.data() + split + 2);
    split = std::min(split, kept.size());
    if (split > 0) out.WriteBytes(kept.data(), split);
    for (const THyperlink& link : sheet.Hyperlinks) WriteHyperlink(out, link);
    if (split < kept.size()) out.WriteBytes(kept.data() + split, kept.size() - split);
}

std::uint16_t SubstreamType(const TSheet& sheet)
{
    switch (sheet.SheetType()) {
    case TSheetType::Chart: return 0x0020;
    case TSheetType::Macro: return 0x0040;
    default: return 0x0010;
    }
}

}  // namespace

void WriteSheet(IDataStream& out, const TSaveData& data, int sheetIndex)
{
    const TSheet& sheet = data.Wb.Sheet(sheetIndex);
    TUsedRange range = ComputeUsedRange(sheet);
    WriteBofRecord(out, data, SubstreamType(sheet));
    WriteCalcOptions(out, data.G.CalcOptions);
    WriteSheetGlobals(out, sheet);
    WritePageSetup(out, sheet.PageSetup);
    WriteColumns(out, data, sheet);
    WriteKeptRecords(out, sheet.KeptRecordsBeforeCells);
    WriteAutoFilterInfo(out, sheet);
    WriteDimensions(out, range);
    WriteRowBlocks(out, data, sheetIndex, range);
    WriteWindow(out, sheet.Window);
    if (sheet.StandardWidth)
        WriteUInt16Record(out, rid::STANDARDWIDTH, static_cast<std::uint16_t>(*sheet.StandardWidth));
    WriteMergedCells(out, sheet.MergedCells);
    WriteLinksAmongKeptRecords(out, sheet);
    WriteEmptyRecord(out, rid::EOF_);
}

std::uint64_t SheetSize(const TSaveData& data, int sheetIndex)
{
    TCountingStream counter;
    WriteSheet(counter, data, sheetIndex);
    return counter.StreamPosition();
}

}  // namespace varnex::biff8
