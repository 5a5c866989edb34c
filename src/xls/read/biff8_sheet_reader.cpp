#include "xls/read/biff8_sheet_reader.h"

#include "base/errors.h"
#include "base/little_endian.h"
#include "xls/biff8/biff8_record_ids.h"
#include "xls/formula/biff8_formula_reader.h"
#include "xls/read/biff8_globals_reader.h"
#include "xls/read/biff8_hyperlink_reader.h"
#include "xls/read/biff8_kept_records.h"
#include "xls/read/biff8_sst_reader.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace varnex::biff8 {

namespace {

bool IsCellRecord(std::uint16_t recordId)
{
    switch (recordId) {
    case rid::LABELSST:
    case rid::NUMBER:
    case rid::RK:
    case rid::MULRK:
    case rid::MULBLANK:
    case rid::BLANK:
    case rid::BOOLERR:
    case rid::LABEL:
    case rid::RSTRING:
    case rid::FORMULA:
    case rid::early::FORMULA4: return true;
    default: return false;
    }
}

constexpr std::size_t kRowSpanReserveCap = 16;

TFlxFormulaErrorValue ErrorValue(std::uint8_t code)
{
    switch (code) {
    case 0x00:
    case 0x07:
    case 0x0F:
    case 0x17:
    case 0x1D:
    case 0x24:
    case 0x2A: return static_cast<TFlxFormulaErrorValue>(code);
    default: return TFlxFormulaErrorValue::ErrNA;
    }
}

class TSheetReader {
public:
    TSheetReader(TBiff8RecordCursor& cursor, TBiff8ReadContext& ctx)
        : C(cursor), Ctx(ctx), G(ctx.Wb.Globals), FSheet(std::make_unique<TWorkSheet>()),
          FFormulas(ctx.Names, [this](TBiff8FormulaCell&& cell) { EmitFormula(std::move(cell)); })
    {
        FSheet->Window.Options = TWindowOptions::kUnselectedSheet;
        FSheet->Window.TabSelected = false;
        FSheet->DefaultRowHeight = 255;
    }

    std::unique_ptr<TSheet> Read()
    {
        for (;;) {
            C.Next();
            const std::uint16_t recordId = C.Id();
            if (recordId == rid::EOF_) break;
            if (recordId == rid::CONTINUE) throw TAdapterError(adapter_error::FileInvalid);
            const std::uint16_t previous = FPrevious;
            FPrevious = recordId;
            if (recordId != rid::STRING && recordId != rid::ARRAY && recordId != rid::TABLE && recordId != rid::SHRFMLA)
                FFormulas.Flush();
            if (IsCellRecord(recordId)) ++Ctx.CellRecords;
            Record(recordId, previous);
        }
        FFormulas.Flush();
        return std::move(FSheet);
    }

private:
    // One record of the substream, by its id.
    void Record(std::uint16_t recordId, std::uint16_t previous)
    {
        switch (recordId) {
        case rid::LABELSST: LabelSst(); break;
        case rid::NUMBER: Number(); break;
        case rid::RK: Rk(); break;
        case rid::MULRK: MulRk(); break;
        case rid::MULBLANK: MulBlank(); break;
        case rid::BLANK: Blank(); break;
        case rid::BOOLERR: BoolErr(); break;
        case rid::LABEL: Label(false); break;
        case rid::RSTRING: Label(true); break;
        case rid::FORMULA:
        // Some writers still store a BIFF8 formula under the id of the older versions.
        case rid::early::FORMULA4: FFormulas.Formula(C.Data()); break;
        case rid::STRING:
        case rid::ARRAY:
        case rid::TABLE:
        case rid::SHRFMLA: FormulaPart(recordId); break;
        case rid::ROW: Row(); break;
        case rid::COLINFO: ColInfo(); break;
        case rid::WINDOW2: Window2(); break;
        case rid::PANE: Pane(); break;
        case rid::MERGEDCELLS: Merged(); break;
        case rid::DEFAULTROWHEIGHT: DefaultRowHeight(); break;
        case rid::DEFCOLWIDTH: Width16(FSheet->DefaultColWidth); break;
        case rid::STANDARDWIDTH: Width16(FSheet->StandardWidth); break;
        case rid::WSBOOL: WsBool(); break;
        case rid::HEADER: FSheet->PageSetup.Header = HeaderFooterText(); break;
        case rid::FOOTER: FSheet->PageSetup.Footer = HeaderFooterText(); break;
        case rid::HCENTER: FSheet->PageSetup.HCentered = Flag(); break;
        case rid::VCENTER: FSheet->PageSetup.VCentered = Flag(); break;
        case rid::PRINTHEADERS: FSheet->PageSetup.PrintHeaders = Flag(); break;
        case rid::PRINTGRIDLINES: FSheet->PageSetup.PrintGridLines = Flag(); break;
        case rid::LEFTMARGIN: Margin(FSheet->PageSetup.LeftMargin); break;
        case rid::RIGHTMARGIN: Margin(FSheet->PageSetup.RightMargin); break;
        case rid::TOPMARGIN: Margin(FSheet->PageSetup.TopMargin); break;
        case rid::BOTTOMMARGIN: Margin(FSheet->PageSetup.BottomMargin); break;
        case rid::SETUP: Setup(); break;
        case rid::MSODRAWING: FInDrawing = true; break;
        case rid::OBJ:
        case rid::TXO: DrawingPart(); break;
        case rid::HLINK: Hyperlink(); break;
        case rid::SCREENTIP: ScreenTip(previous); break;
        case rid::BOF: SkipSubstream(C); break;  // an embedded chart, part of a drawing
        default:
            if (!ReadCalcRecord(C, G.CalcOptions)) Keep();
            break;
        }
    }

    void DefaultRowHeight()
    {
        if (C.Data().size() >= 4) FSheet->DefaultRowHeight = GetUInt16Le(C.Data().data() + 2);
    }

    // DEFCOLWIDTH and STANDARDWIDTH: one 16-bit width.
    template <typename TWidth>
    void Width16(TWidth& width)
    {
        if (C.Data().size() >= 2) width = GetUInt16Le(C.Data().data());
    }

    void WsBool()
    {
        if (C.Data().size() < 2) return;
        const std::uint16_t v = GetUInt16Le(C.Data().data());
        FSheet->Options.WsBool = v;
        FSheet->Options.OutlineSummaryRowsBelow = (v & TSheetOptions::kRowSumsBelow) != 0;
        FSheet->Options.OutlineSummaryColsRight = (v & TSheetOptions::kColSumsRight) != 0;
    }

    std::u16string HeaderFooterText() { return C.Data().empty() ? std::u16string() : TBiffRecordReader(C).String16(); }

    // OBJ and TXO belong inside a drawing; an object without its drawing cannot be placed, but the
    // cells around it still can.
    void DrawingPart() const
    {
        if (!FInDrawing) ++Ctx.Wb.Notes.DroppedRecords;
    }

    // A link the model does not hold is kept as it is, and so is its tooltip.
    void Hyperlink()
    {
        std::optional<THyperlink> link = ReadHyperlinkRecord(C.Data());
        if (!link) {
            FLastLink = TLastLink::Kept;
            return Keep();
        }
        if (Ctx.RowLimit >= 0 && link->Range.FirstRow >= Ctx.RowLimit) {
            FLastLink = TLastLink::Skipped;
            return;
        }
        FSheet->Hyperlinks.push_back(std::move(*link));
        FLastLink = TLastLink::Read;
    }

    // A SCREENTIP belongs to the HLINK before it.
    void ScreenTip(std::uint16_t previous)
    {
        if (previous != rid::HLINK) throw TAdapterError(adapter_error::FileInvalid);
        if (FLastLink == TLastLink::Kept) return Keep();
        if (FLastLink == TLastLink::Skipped) return;
        if (std::optional<std::u16string> tip = ReadScreenTipRecord(C.Data())) FSheet->Hyperlinks.back().Tooltip = *tip;
        else ++Ctx.Wb.Notes.DroppedRecords;
    }

    TBiff8RecordCursor& C;
    TBiff8ReadContext& Ctx;
    TWorkbookGlobals& G;
    std::unique_ptr<TSheet> FSheet;
    std::uint16_t FPrevious = 0;
    bool FInDrawing = false;
    bool FWindowRead = false;
    enum class TLastLink { Kept, Read, Skipped } FLastLink = TLastLink::Kept;  // what became of the last HLINK
    TBiff8FormulaReader FFormulas;
    std::vector<bool> FRowsSeen = std::vector<bool>(0x10000);  // a ROW record's row is 16-bit

    bool Flag() const { return C.Data().size() >= 2 && GetUInt16Le(C.Data().data()) != 0; }

    void Keep()
    {
        if (!KeepSheetRecord(C.Id())) return;
        C.AppendFramed(FWindowRead ? FSheet->KeptRecordsAfterCells : FSheet->KeptRecordsBeforeCells);
    }
    void Margin(double& into) const
    {
        if (C.Data().size() >= 8) into = GetDoubleLe(C.Data().data());
    }

    // Row, column and cell format of a cell record; false when the row lies beyond the row limit.
    bool CellHeader(std::uint32_t& row, std::uint16_t& col, std::uint32_t& format, std::size_t need) const
    {
        const auto d = C.Data();
        if (d.size() < need) throw TAdapterError(adapter_error::RecordReadError);
        row = GetUInt16Le(d.data());
        col = GetUInt16Le(d.data() + 2);
        format = static_cast<std::uint32_t>(Ctx.XFMap.CellFormat(GetUInt16Le(d.data() + 4)));
        return Ctx.RowLimit < 0 || row < static_cast<std::uint32_t>(Ctx.RowLimit);
    }

    void Store(std::uint32_t row, const TCell& cell)
    {
        FSheet->Cells.SetCell(row, cell, FSheet->DefaultRowHeight, G.SST);
    }

    void LabelSst()
    {
        std::uint32_t row, format;
        std::uint16_t col;
        const bool keep = CellHeader(row, col, format, 10);
        const std::uint32_t index = GetUInt32Le(C.Data().data() + 6);
        if (index >= Ctx.SstIndex.size()) throw TAdapterError(adapter_error::FileInvalid);
        if (!keep) return;
        const std::uint32_t slot = Ctx.SstIndex[index];
        Store(row, TCell::MakeString(col, format, slot));
        G.SST.AddRef(slot);
    }

    void Number()
    {
        std::uint32_t row, format;
        std::uint16_t col;
        if (CellHeader(row, col, format, 14))
            Store(row, TCell::MakeNumber(col, format, GetDoubleLe(C.Data().data() + 6)));
    }

    void Rk()
    {
        std::uint32_t row, format;
        std::uint16_t col;
        if (CellHeader(row, col, format, 10))
            Store(row, TCell::MakeNumber(col, format, DecodeRK(GetUInt32Le(C.Data().data() + 6))));
    }

    void MulRk()
    {
        const auto d = C.Data();
        if (d.size() < 6) throw TAdapterError(adapter_error::RecordReadError);
        const std::uint32_t row = GetUInt16Le(d.data());
        const std::uint16_t first = GetUInt16Le(d.data() + 2);
        if (Ctx.RowLimit >= 0 && row >= static_cast<std::uint32_t>(Ctx.RowLimit)) return;
        // The span follows the cells the record really holds, not its last-column field; a cell cut short
        // cannot be placed.
        const std::size_t count = (d.size() - 6) / 6;
        if ((d.size() - 6) % 6 != 0) ++Ctx.Wb.Notes.DroppedRecords;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t* p = d.data() + 4 + 6 * i;
            Store(row, TCell::MakeNumber(ColumnAt(first, i),
                                         static_cast<std::uint32_t>(Ctx.XFMap.CellFormat(GetUInt16Le(p))),
                                         DecodeRK(GetUInt32Le(p + 2))));
        }
    }

    void MulBlank()
    {
        const auto d = C.Data();
        if (d.size() < 6) throw TAdapterError(adapter_error::RecordReadError);
        const std::uint32_t row = GetUInt16Le(d.data());
        const std::uint16_t first = GetUInt16Le(d.data() + 2);
        if (Ctx.RowLimit >= 0 && row >= static_cast<std::uint32_t>(Ctx.RowLimit)) return;
        const std::size_t count = (d.size() - 6) / 2;
        if ((d.size() - 6) % 2 != 0) ++Ctx.Wb.Notes.DroppedRecords;
        for (std::size_t i = 0; i < count; ++i)
            Store(row, TCell::MakeBlank(ColumnAt(first, i), static_cast<std::uint32_t>(Ctx.XFMap.CellFormat(
                                                                GetUInt16Le(d.data() + 4 + 2 * i)))));
    }

    static std::uint16_t ColumnAt(std::uint16_t first, std::size_t i)
    {
        const std::size_t col = first + i;
        if (col > MaxColIndex())
            throw TAdapterError(adapter_error::InvalidColumn, {ToU16(static_cast<long long>(col + 1))});
        return static_cast<std::uint16_t>(col);
    }

    void Blank()
    {
        std::uint32_t row, format;
        std::uint16_t col;
        if (CellHeader(row, col, format, 6)) Store(row, TCell::MakeBlank(col, format));
    }

    void BoolErr()
    {
        std::uint32_t row, format;
        std::uint16_t col;
        if (!CellHeader(row, col, format, 8)) return;
        const std::uint8_t value = C.Data()[6];
        if (C.Data()[7] != 0) Store(row, TCell::MakeError(col, format, ErrorValue(value)));
        else Store(row, TCell::MakeBoolean(col, format, value != 0));
    }

    void Label(bool rich)
    {
        std::uint32_t row, format;
        std::uint16_t col;
        const bool keep = CellHeader(row, col, format, 8);
        std::u16string text;
        std::vector<TSSTRun> runs;
        if (C.Data().size() > 8) {
            TBiffRecordReader r(C);
            r.Seek(6);
            text = r.String16();
            if (rich && r.Remaining() >= 2) {
                const std::size_t count = r.U16();
                runs = MakeSstRuns(r.Bytes(std::min(count * 4, r.Remaining() / 4 * 4)), text.size(), Ctx);
            }
        }
        if (!keep) return;
        const std::uint32_t slot = G.SST.Add(text, runs);
        Store(row, TCell::MakeString(col, format, slot));
    }

    void EmitFormula(TBiff8FormulaCell&& cell)
    {
        if (Ctx.RowLimit >= 0 && cell.Row >= Ctx.RowLimit) return;
        if (cell.ArrayAnchor) {
            // A read cut short at the row limit keeps the part of the range above it.
            std::uint32_t lastRow = cell.ArrayLastRow;
            if (Ctx.RowLimit >= 0) lastRow = std::min(lastRow, static_cast<std::uint32_t>(Ctx.RowLimit) - 1);
            FSheet->Cells.AddArrayFormula({cell.Row, lastRow, cell.Col, cell.ArrayLastCol});
        }
        FSheet->Cells.SetFormulaCell(cell.Row, cell.Col, static_cast<std::uint32_t>(Ctx.XFMap.CellFormat(cell.XF)),
                                     std::move(cell.Text), std::move(cell.Result), FSheet->DefaultRowHeight, G.SST);
    }

    // STRING, ARRAY, TABLE and SHRFMLA belong to the FORMULA before them.
    void FormulaPart(std::uint16_t recordId)
    {
        if (!FFormulas.HasPending()) throw TAdapterError(adapter_error::FileInvalid);
        switch (recordId) {
        case rid::STRING: {
            TBiffRecordReader r(C);
            FFormulas.StringText(r.String16());
            break;
        }
        case rid::ARRAY: FFormulas.Array(C.Data()); break;
        case rid::TABLE: FFormulas.Table(C.Data()); break;
        default: FFormulas.SharedFormula(C.Data()); break;
        }
    }

    void Row()
    {
        const auto d = C.Data();
        if (d.size() < 16) throw TAdapterError(adapter_error::RecordReadError);
        const std::uint32_t row = GetUInt16Le(d.data());
        if (Ctx.RowLimit >= 0 && row >= static_cast<std::uint32_t>(Ctx.RowLimit)) return;
        if (FRowsSeen[row]) return;
        FRowsSeen[row] = true;
        const std::uint16_t flags = GetUInt16Le(d.data() + 12);
        TRow& entry = FSheet->Cells.EnsureRow(row, FSheet->DefaultRowHeight);
        // The row's column span sizes its cell list once instead of cell by cell; capped so that a
        // hostile span allocates little.
        const std::uint16_t firstCol = GetUInt16Le(d.data() + 2), endCol = GetUInt16Le(d.data() + 4);
        if (entry.Cells.empty() && endCol > firstCol)
            entry.Cells.reserve(std::min<std::size_t>(endCol - firstCol, kRowSpanReserveCap));
        TRowRecord& rec = entry.Record;
        rec.Height = GetUInt16Le(d.data() + 6) & 0x3FFF;
        rec.OutlineLevel = static_cast<std::uint8_t>(flags & 0x07);
        rec.Hidden = (flags & 0x20) != 0;
        rec.CustomHeight = (flags & 0x40) != 0;
        rec.FormatIndex = (flags & 0x80) ? Ctx.XFMap.CellFormat(GetUInt16Le(d.data() + 14) & 0x0FFF) : kNoFormat;
    }

    void ColInfo()
    {
        const auto d = C.Data();
        if (d.size() < 10) throw TAdapterError(adapter_error::RecordReadError);
        TColInfo info;
        info.FirstColumn = GetUInt16Le(d.data());
        info.LastColumn = std::min<int>(GetUInt16Le(d.data() + 2), static_cast<int>(MaxColIndex()));
        if (info.FirstColumn > info.LastColumn) return;
        info.Width = GetUInt16Le(d.data() + 4);
        const int xf = GetUInt16Le(d.data() + 6);
        info.FormatIndex = Ctx.XFMap.CellFormat(xf);
        if (info.FormatIndex == 0) info.FormatIndex = -1;
        info.Options = GetUInt16Le(d.data() + 8) & 0x1701;
        FSheet->Columns.SetRange(info);
    }

    void Window2()
    {
        const auto d = C.Data();
        if (d.size() != 10 && d.size() != 18) throw TAdapterError(adapter_error::FileInvalid);
        FWindowRead = true;
        TWindowOptions& w = FSheet->Window;
        const std::uint16_t o = GetUInt16Le(d.data());
        w.Options = o;
        w.ShowGridLines = (o & TWindowOptions::kGridLines) != 0;
        w.ShowHeaders = (o & TWindowOptions::kHeaders) != 0;
        w.FrozenPanes = (o & TWindowOptions::kFrozen) != 0;
        w.ShowZeros = (o & TWindowOptions::kZeros) != 0;
        w.TabSelected = (o & TWindowOptions::kSelected) != 0;
        if (d.size() == 18) {
            const std::uint16_t zoom = GetUInt16Le(d.data() + 12);
            w.Zoom = zoom == 0 ? 100 : zoom;
        }
    }

    void Pane()
    {
        const auto d = C.Data();
        if (d.size() < 4 || !FSheet->Window.FrozenPanes) return;
        FSheet->Window.FrozenCols = GetUInt16Le(d.data());
        FSheet->Window.FrozenRows = GetUInt16Le(d.data() + 2);
    }

    void Merged()
    {
        TBiffRecordReader r(C);
        const std::size_t count = std::min<std::size_t>(r.U16(), r.Remaining() / 8);
        for (std::size_t i = 0; i < count; ++i) {
            TCellRange m;
            m.FirstRow = r.U16();
            m.LastRow = r.U16();
            m.FirstCol = r.U16();
            m.LastCol = r.U16();
            if (m.FirstRow <= m.LastRow && m.FirstCol <= m.LastCol) FSheet->MergedCells.push_back(m);
        }
    }

    void Setup()
    {
        TBiffRecordReader r(C);
        if (r.Remaining() < 34) return;
        TPrinterSetup& s = FSheet->PageSetup.Setup;
        s.PaperSize = r.U16();
        s.Scale = r.U16();
        s.PageStart = static_cast<std::int16_t>(r.U16());
        s.FitWidth = r.U16();
        s.FitHeight = r.U16();
        s.Options = r.U16();
        s.HorizontalResolution = r.U16();
        s.VerticalResolution = r.U16();
        s.HeaderMargin = r.F64();
        s.FooterMargin = r.F64();
        s.Copies = r.U16();
    }
};

}  // namespace

double DecodeRK(std::uint32_t rk)
{
    double v;
    if (rk & 0x02) {
        v = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    } else {
        v = std::bit_cast<double>(static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32);
    }
    return (rk & 0x01) ? v / 100.0 : v;
}

std::unique_ptr<TSheet> ReadWorksheet(TBiff8RecordCursor& cursor, TBiff8ReadContext& ctx)
{
    return TSheetReader(cursor, ctx).Read();
}

void SkipSubstream(TBiff8RecordCursor& cursor)
{
    std::size_t depth = 1;
    while (depth > 0) {
        cursor.Next();
        if (cursor.Id() == rid::BOF) ++depth;
        else if (cursor.Id() == rid::EOF_) --depth;
        if (cursor.AtEnd()) return;
    }
}

}  // namespace varnex::biff8
