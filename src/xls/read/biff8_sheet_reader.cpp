#include "xls/read/biff8_sheet_reader.h"

#include "base/errors.h"
#include "xls/biff8/biff8_records.h"
#include "xls/formula/biff8_formula_reader.h"
#include "xls/read/biff8_globals_reader.h"
#include "xls/read/biff8_kept_records.h"
#include "xls/read/biff8_sst_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace varnex::biff8 {

namespace {

namespace id {
constexpr std::uint16_t LABELSST = 0x00FD, LABEL = 0x0204, RSTRING = 0x00D6, NUMBER = 0x0203, RK = 0x027E,
                        MULRK = 0x00BD, MULBLANK = 0x00BE, BLANK = 0x0201, BOOLERR = 0x0205, FORMULA = 0x0006,
                        STRING = 0x0207, ARRAY = 0x0221, TABLE = 0x0236, SHRFMLA = 0x04BC, ROW = 0x0208,
                        COLINFO = 0x007D, WINDOW2 = 0x023E, PANE = 0x0041, MERGEDCELLS = 0x00E5,
                        DEFAULTROWHEIGHT = 0x0225, DEFCOLWIDTH = 0x0055, STANDARDWIDTH = 0x0099, WSBOOL = 0x0081,
                        HEADER = 0x0014, FOOTER = 0x0015, HCENTER = 0x0083, VCENTER = 0x0084, LEFTMARGIN = 0x0026,
                        RIGHTMARGIN = 0x0027, TOPMARGIN = 0x0028, BOTTOMMARGIN = 0x0029, SETUP = 0x00A1,
                        PRINTHEADERS = 0x002A, PRINTGRIDLINES = 0x002B, MSODRAWING = 0x00EC, OBJ = 0x005D, TXO = 0x01B6,
                        HLINK = 0x01B8, SCREENTIP = 0x0800;
}

constexpr std::uint16_t kDefaultWindowOptions = 0x00B6;

bool IsCellRecord(std::uint16_t rid)
{
    switch (rid) {
    case id::LABELSST:
    case id::NUMBER:
    case id::RK:
    case id::MULRK:
    case id::MULBLANK:
    case id::BLANK:
    case id::BOOLERR:
    case id::LABEL:
    case id::RSTRING:
    case id::FORMULA:
    case rid::FORMULA_BIFF4: return true;
    default: return false;
    }
}
constexpr std::size_t kRowSpanReserveCap = 16;

double F64At(const std::uint8_t* p)
{
    double v;
    std::memcpy(&v, p, 8);
    return v;
}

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
        FSheet->Window.Options = kDefaultWindowOptions;
        FSheet->Window.TabSelected = false;
        FSheet->DefaultRowHeight = 255;
    }

    std::unique_ptr<TSheet> Read()
    {
        for (;;) {
            C.Next();
            const std::uint16_t rid = C.Id();
            if (rid == recid::EOF_) break;
            if (rid == recid::CONTINUE) throw TAdapterError(adapter_error::FileInvalid);
            const std::uint16_t previous = FPrevious;
            FPrevious = rid;
            if (rid != id::STRING && rid != id::ARRAY && rid != id::TABLE && rid != id::SHRFMLA) FFormulas.Flush();
            const auto d = C.Data();
            if (IsCellRecord(rid)) ++Ctx.CellRecords;
            switch (rid) {
            case id::LABELSST: LabelSst(); break;
            case id::NUMBER: Number(); break;
            case id::RK: Rk(); break;
            case id::MULRK: MulRk(); break;
            case id::MULBLANK: MulBlank(); break;
            case id::BLANK: Blank(); break;
            case id::BOOLERR: BoolErr(); break;
            case id::LABEL: Label(false); break;
            case id::RSTRING: Label(true); break;
            case id::FORMULA:
            case rid::FORMULA_BIFF4: FFormulas.Formula(d); break;
            case id::STRING:
            case id::ARRAY:
            case id::TABLE:
            case id::SHRFMLA: FormulaPart(rid); break;
            case id::ROW: Row(); break;
            case id::COLINFO: ColInfo(); break;
            case id::WINDOW2: Window2(); break;
            case id::PANE: Pane(); break;
            case id::MERGEDCELLS: Merged(); break;
            case id::DEFAULTROWHEIGHT:
                if (d.size() >= 4) FSheet->DefaultRowHeight = Get16(d.data() + 2);
                break;
            case id::DEFCOLWIDTH:
                if (d.size() >= 2) FSheet->DefaultColWidth = Get16(d.data());
                break;
            case id::STANDARDWIDTH:
                if (d.size() >= 2) FSheet->StandardWidth = Get16(d.data());
                break;
            case id::WSBOOL:
                if (d.size() >= 2) {
                    const std::uint16_t v = Get16(d.data());
                    FSheet->Options.WsBool = v;
                    FSheet->Options.OutlineSummaryRowsBelow = (v & 0x0040) != 0;
                    FSheet->Options.OutlineSummaryColsRight = (v & 0x0080) != 0;
                }
                break;
            case id::HEADER:
                FSheet->PageSetup.Header = d.empty() ? std::u16string() : TBiffRecordReader(C).String16();
                break;
            case id::FOOTER:
                FSheet->PageSetup.Footer = d.empty() ? std::u16string() : TBiffRecordReader(C).String16();
                break;
            case id::HCENTER: FSheet->PageSetup.HCentered = Flag(); break;
            case id::VCENTER: FSheet->PageSetup.VCentered = Flag(); break;
            case id::PRINTHEADERS: FSheet->PageSetup.PrintHeaders = Flag(); break;
            case id::PRINTGRIDLINES: FSheet->PageSetup.PrintGridLines = Flag(); break;
            case id::LEFTMARGIN: Margin(FSheet->PageSetup.LeftMargin); break;
            case id::RIGHTMARGIN: Margin(FSheet->PageSetup.RightMargin); break;
            case id::TOPMARGIN: Margin(FSheet->PageSetup.TopMargin); break;
            case id::BOTTOMMARGIN: Margin(FSheet->PageSetup.BottomMargin); break;
            case id::SETUP: Setup(); break;
            case id::MSODRAWING: FInDrawing = true; break;
            case id::OBJ:
            case id::TXO:
                // An object without its drawing cannot be placed; the cells around it still can.
                if (!FInDrawing) ++Ctx.Wb.Notes.DroppedRecords;
                break;
            case id::SCREENTIP:
                if (previous != id::HLINK) throw TAdapterError(adapter_error::FileInvalid);
                Keep();
                break;
            case recid::BOF: SkipSubstream(C); break;  // an embedded chart, part of a drawing
            default:
                if (!ReadCalcRecord(C, G.CalcOptions)) Keep();
                break;
            }
        }
        FFormulas.Flush();
        return std::move(FSheet);
    }

private:
    TBiff8RecordCursor& C;
    TBiff8ReadContext& Ctx;
    TWorkbookGlobals& G;
    std::unique_ptr<TSheet> FSheet;
    std::uint16_t FPrevious = 0;
    bool FInDrawing = false;
    bool FWindowRead = false;
    TBiff8FormulaReader FFormulas;
    std::vector<bool> FRowsSeen = std::vector<bool>(0x10000);  // a ROW record's row is 16-bit

    bool Flag() const { return C.Data().size() >= 2 && Get16(C.Data().data()) != 0; }

    void Keep()
    {
        if (!KeepSheetRecord(C.Id())) return;
        C.AppendFramed(FWindowRead ? FSheet->KeptRecordsAfterCells : FSheet->KeptRecordsBeforeCells);
    }
    void Margin(double& into) const
    {
        if (C.Data().size() >= 8) into = F64At(C.Data().data());
    }

    // Row, column and cell format of a cell record; false when the row lies beyond the row limit.
    bool CellHeader(std::uint32_t& row, std::uint16_t& col, std::uint32_t& format, std::size_t need) const
    {
        const auto d = C.Data();
        if (d.size() < need) throw TAdapterError(adapter_error::RecordReadError);
        row = Get16(d.data());
        col = Get16(d.data() + 2);
        format = static_cast<std::uint32_t>(Ctx.XFMap.CellFormat(Get16(d.data() + 4)));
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
        const std::uint32_t index = Get32(C.Data().data() + 6);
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
        if (CellHeader(row, col, format, 14)) Store(row, TCell::MakeNumber(col, format, F64At(C.Data().data() + 6)));
    }

    void Rk()
    {
        std::uint32_t row, format;
        std::uint16_t col;
        if (CellHeader(row, col, format, 10))
            Store(row, TCell::MakeNumber(col, format, DecodeRK(Get32(C.Data().data() + 6))));
    }

    void MulRk()
    {
        const auto d = C.Data();
        if (d.size() < 6) throw TAdapterError(adapter_error::RecordReadError);
        const std::uint32_t row = Get16(d.data());
        const std::uint16_t first = Get16(d.data() + 2);
        if (Ctx.RowLimit >= 0 && row >= static_cast<std::uint32_t>(Ctx.RowLimit)) return;
        // The span follows the cells the record really holds, not its last-column field.
        const std::size_t count = (d.size() - 6) / 6;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t* p = d.data() + 4 + 6 * i;
            Store(row, TCell::MakeNumber(ColumnAt(first, i), static_cast<std::uint32_t>(Ctx.XFMap.CellFormat(Get16(p))),
                                         DecodeRK(Get32(p + 2))));
        }
    }

    void MulBlank()
    {
        const auto d = C.Data();
        if (d.size() < 6) throw TAdapterError(adapter_error::RecordReadError);
        const std::uint32_t row = Get16(d.data());
        const std::uint16_t first = Get16(d.data() + 2);
        if (Ctx.RowLimit >= 0 && row >= static_cast<std::uint32_t>(Ctx.RowLimit)) return;
        const std::size_t count = (d.size() - 6) / 2;
        for (std::size_t i = 0; i < count; ++i)
            Store(row, TCell::MakeBlank(ColumnAt(first, i),
                                        static_cast<std::uint32_t>(Ctx.XFMap.CellFormat(Get16(d.data() + 4 + 2 * i)))));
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
        FSheet->Cells.SetFormulaCell(cell.Row, cell.Col, static_cast<std::uint32_t>(Ctx.XFMap.CellFormat(cell.XF)),
                                     std::move(cell.Text), std::move(cell.Result), FSheet->DefaultRowHeight, G.SST);
    }

    // STRING, ARRAY, TABLE and SHRFMLA belong to the FORMULA before them.
    void FormulaPart(std::uint16_t rid)
    {
        if (!FFormulas.HasPending()) throw TAdapterError(adapter_error::FileInvalid);
        switch (rid) {
        case id::STRING: {
            TBiffRecordReader r(C);
            FFormulas.StringText(r.String16());
            break;
        }
        case id::ARRAY: FFormulas.Array(C.Data()); break;
        case id::TABLE: FFormulas.Table(C.Data()); break;
        default: FFormulas.SharedFormula(C.Data()); break;
        }
    }

    void Row()
    {
        const auto d = C.Data();
        if (d.size() < 16) throw TAdapterError(adapter_error::RecordReadError);
        const std::uint32_t row = Get16(d.data());
        if (Ctx.RowLimit >= 0 && row >= static_cast<std::uint32_t>(Ctx.RowLimit)) return;
        if (FRowsSeen[row]) return;
        FRowsSeen[row] = true;
        const std::uint16_t flags = Get16(d.data() + 12);
        TRow& entry = FSheet->Cells.EnsureRow(row, FSheet->DefaultRowHeight);
        // The row's column span sizes its cell list once instead of cell by cell; capped so that a
        // hostile span allocates little.
        const std::uint16_t firstCol = Get16(d.data() + 2), endCol = Get16(d.data() + 4);
        if (entry.Cells.empty() && endCol > firstCol)
            entry.Cells.reserve(std::min<std::size_t>(endCol - firstCol, kRowSpanReserveCap));
        TRowRecord& rec = entry.Record;
        rec.Height = Get16(d.data() + 6) & 0x3FFF;
        rec.OutlineLevel = static_cast<std::uint8_t>(flags & 0x07);
        rec.Hidden = (flags & 0x20) != 0;
        rec.CustomHeight = (flags & 0x40) != 0;
        rec.FormatIndex = (flags & 0x80) ? Ctx.XFMap.CellFormat(Get16(d.data() + 14) & 0x0FFF) : kNoFormat;
    }

    void ColInfo()
    {
        const auto d = C.Data();
        if (d.size() < 10) throw TAdapterError(adapter_error::RecordReadError);
        TColInfo info;
        info.FirstColumn = Get16(d.data());
        info.LastColumn = std::min<int>(Get16(d.data() + 2), static_cast<int>(MaxColIndex()));
        if (info.FirstColumn > info.LastColumn) return;
        info.Width = Get16(d.data() + 4);
        const int xf = Get16(d.data() + 6);
        info.FormatIndex = Ctx.XFMap.CellFormat(xf);
        if (info.FormatIndex == 0) info.FormatIndex = -1;
        info.Options = Get16(d.data() + 8) & 0x1701;
        FSheet->Columns.SetRange(info);
    }

    void Window2()
    {
        const auto d = C.Data();
        if (d.size() != 10 && d.size() != 18) throw TAdapterError(adapter_error::FileInvalid);
        FWindowRead = true;
        TWindowOptions& w = FSheet->Window;
        const std::uint16_t o = Get16(d.data());
        w.Options = o;
        w.ShowGridLines = (o & 0x0002) != 0;
        w.ShowHeaders = (o & 0x0004) != 0;
        w.FrozenPanes = (o & 0x0008) != 0;
        w.ShowZeros = (o & 0x0010) != 0;
        w.TabSelected = (o & 0x0200) != 0;
        if (d.size() == 18) {
            const std::uint16_t zoom = Get16(d.data() + 12);
            w.Zoom = zoom == 0 ? 100 : zoom;
        }
    }

    void Pane()
    {
        const auto d = C.Data();
        if (d.size() < 4 || !FSheet->Window.FrozenPanes) return;
        FSheet->Window.FrozenCols = Get16(d.data());
        FSheet->Window.FrozenRows = Get16(d.data() + 2);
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
        const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, 8);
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
        if (cursor.Id() == recid::BOF) ++depth;
        else if (cursor.Id() == recid::EOF_) --depth;
        if (cursor.AtEnd()) return;
    }
}

}  // namespace varnex::biff8
