#include "xls/biff8/biff8_cells.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <unordered_map>

#include "base/errors.h"
#include "base/sheet_limits.h"
#include "xls/biff8/biff8_records.h"
#include "xls/formula/biff8_ptg.h"

namespace varnex::biff8 {

namespace {

constexpr std::uint32_t kMaxRow = kXlsMaxRows - 1;
constexpr int kMaxCol = kXlsMaxColumns - 1;
constexpr std::uint32_t kBlockRows = 32;
constexpr std::uint32_t kGroupRows = 16;
constexpr std::uint16_t kMaxRowHeightTwips = kMaxRowHeight;
constexpr std::uint16_t kDefaultRowXF = 15;

bool RowIsWritten(const TRow& row)
{
    if (!row.Cells.empty()) return true;
    const TRowRecord& r = row.Record;
    return row.HasRecord && (r.CustomHeight || r.FormatIndex >= 0 || r.OutlineLevel > 0 || r.Hidden);
}

bool IsBlankLike(const TCell& c) { return c.Kind == TCellKind::Blank; }

// FORMULA and ARRAY option bits: recalculate always (volatile formulas); FORMULA only: the cell is aligned as
// a fill or centred across the selection.
constexpr std::uint16_t kFormulaAlwaysCalc = 0x0001;
constexpr std::uint16_t kFormulaFill = 0x0004;
constexpr std::size_t kMaxTextLength = 32767;

// Little-endian writer into a fixed buffer for the small cell records.
struct TCellBytes {
    std::uint8_t B[16];
    std::size_t N = 0;
    void U8(std::uint8_t v) { B[N++] = v; }
    void U16(std::uint32_t v)
    {
        B[N++] = static_cast<std::uint8_t>(v);
        B[N++] = static_cast<std::uint8_t>(v >> 8);
    }
    void U32(std::uint32_t v)
    {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    void Write(IDataStream& out, std::uint16_t id)
    {
        out.WriteRecordHeader(id, static_cast<std::uint16_t>(N));
        out.WriteBytes(B, N);
    }
};

class TRowBlockWriter {
public:
    TRowBlockWriter(IDataStream& out, const TSaveData& data, int sheetIndex, const TUsedRange& range)
        : FOut(out), FData(data), FSheetIndex(sheetIndex), FCells(data.Wb.Sheet(sheetIndex).Cells), FRange(range)
    {}

    void Write()
    {
        for (std::uint32_t start = FRange.FirstRow; start <= FRange.LastRow; start += kBlockRows) {
            std::uint32_t end = std::min(FRange.LastRow, start + kBlockRows - 1);
            for (std::uint32_t r = start; r <= end; ++r)
                if (const TRow* row = FCells.Row(r); row && RowIsWritten(*row)) WriteRow(r, *row);
            for (std::uint32_t r = start; r <= end; ++r)
                if (const TRow* row = FCells.Row(r); row && !row->Cells.empty()) WriteCells(r, row->Cells);
            if (end == FRange.LastRow) break;
        }
    }

private:
    IDataStream& FOut;
    const TSaveData& FData;
    int FSheetIndex;
    const TCellList& FCells;
    const TUsedRange& FRange;
    std::unordered_map<std::uint32_t, std::pair<int, int>> FGroups;
    TRecordData FMulti;

    // First column and last column + 1 over the rows of a 16-row group that have cells.
    std::pair<int, int> GroupColumns(std::uint32_t row)
    {
        std::uint32_t group = row / kGroupRows;
        auto it = FGroups.find(group);
        if (it != FGroups.end()) return it->second;
        int first = kMaxCol + 1, last = 0;
        for (std::uint32_t r = group * kGroupRows; r < (group + 1) * kGroupRows; ++r) {
            const TRow* entry = FCells.Row(r);
            if (!entry || entry->Cells.empty()) continue;
            first = std::min<int>(first, entry->Cells.front().Column);
            last = std::max<int>(last, entry->Cells.back().Column + 1);
        }
        first = std::max(first, FRange.FirstCol);
        last = std::min(last, FRange.LastCol + 1);
        if (first > last) first = last;
        return FGroups[group] = {first, last};
    }

    void WriteRow(std::uint32_t r, const TRow& row)
    {
        auto [first, last] = GroupColumns(r);
        const TRowRecord& rec = row.Record;
        std::uint16_t options =
            static_cast<std::uint16_t>((rec.OutlineLevel & 7) | (rec.Hidden ? 0x20 : 0) |
                                       (rec.CustomHeight ? 0x40 : 0) | (rec.FormatIndex >= 0 ? 0x80 : 0) | 0x0100);
        int xf = rec.FormatIndex >= 0 ? FData.CellXF(rec.FormatIndex) : kDefaultRowXF;
        TCellBytes b;
        b.U16(r);
        b.U16(static_cast<std::uint32_t>(first));
        b.U16(static_cast<std::uint32_t>(last));
        b.U16(std::min(rec.Height, kMaxRowHeightTwips));
        b.U16(0);
        b.U16(0);
        b.U16(options);
        b.U16(static_cast<std::uint32_t>(xf) & 0x0FFF);
        b.Write(FOut, rid::ROW);
    }

    void WriteCells(std::uint32_t r, const TCellArray& cells)
    {
        std::size_t n = cells.size();
        for (std::size_t i = 0; i < n; ++i) {
            const TCell& c = cells[i];
            std::uint32_t rk = 0;
            if (c.Kind == TCellKind::Formula) {
                WriteFormula(r, c);
            } else if (IsBlankLike(c)) {
                std::size_t j = RunEnd(cells, i, [](const TCell& x, std::uint32_t&) { return IsBlankLike(x); });
                j == i ? WriteBlank(r, c) : WriteMulBlank(r, cells, i, j);
                i = j;
            } else if (c.Kind == TCellKind::Number && EncodeRK(c.Number, rk)) {
                std::size_t j = RunEnd(cells, i, [](const TCell& x, std::uint32_t& v) {
                    return x.Kind == TCellKind::Number && EncodeRK(x.Number, v);
                });
                j == i ? WriteRK(r, c, rk) : WriteMulRK(r, cells, i, j);
                i = j;
            } else WriteValue(r, c);
        }
    }

    template <typename TPred>
    static std::size_t RunEnd(const TCellArray& cells, std::size_t i, TPred pred)
    {
        std::size_t j = i;
        std::uint32_t scratch = 0;
        while (j + 1 < cells.size() && cells[j + 1].Column == cells[j].Column + 1 && pred(cells[j + 1], scratch)) ++j;
        return j;
    }

    void Start(TCellBytes& b, std::uint32_t r, const TCell& c)
    {
        b.U16(r);
        b.U16(c.Column);
        b.U16(static_cast<std::uint32_t>(FData.CellXF(static_cast<int>(c.FormatIndex))));
    }

    void WriteBlank(std::uint32_t r, const TCell& c)
    {
        TCellBytes b;
        Start(b, r, c);
        b.Write(FOut, rid::BLANK);
    }

    void WriteRK(std::uint32_t r, const TCell& c, std::uint32_t rk)
    {
        TCellBytes b;
        Start(b, r, c);
        b.U32(rk);
        b.Write(FOut, rid::RK);
    }

    void WriteValue(std::uint32_t r, const TCell& c)
    {
        TCellBytes b;
        Start(b, r, c);
        switch (c.Kind) {
        case TCellKind::String:
            b.U32(FData.SstIndexes[c.SSTIndex]);
            b.Write(FOut, rid::LABELSST);
            return;
        case TCellKind::Number: {
            std::uint64_t bits;
            std::memcpy(&bits, &c.Number, 8);
            b.U32(static_cast<std::uint32_t>(bits));
            b.U32(static_cast<std::uint32_t>(bits >> 32));
            b.Write(FOut, rid::NUMBER);
            return;
        }
        case TCellKind::Boolean:
            b.U8(c.Boolean ? 1 : 0);
            b.U8(0);
            b.Write(FOut, rid::BOOLERR);
            return;
        case TCellKind::Error:
            b.U8(static_cast<std::uint8_t>(c.Error));
            b.U8(1);
            b.Write(FOut, rid::BOOLERR);
            return;
        default: return;
        }
    }

    // A cell of an array formula holds a reference to the range's first cell, which an ARRAY with the
    // range's expression follows; any other formula cell holds its own expression.
    void WriteFormula(std::uint32_t r, const TCell& c)
    {
        const TFormulaResult result = FCells.FormulaResult(c.FormulaIndex);
        if (const TEncodedFormula* array = FData.Formulas.ArrayAt(FSheetIndex, FCells, r, c.Column)) {
            const TArrayFormulaRange& range = *FCells.ArrayFormulaAt(r, c.Column);
            const std::uint8_t anchor[] = {
                ptg::Exp, static_cast<std::uint8_t>(range.FirstRow), static_cast<std::uint8_t>(range.FirstRow >> 8),
                static_cast<std::uint8_t>(range.FirstCol), static_cast<std::uint8_t>(range.FirstCol >> 8)};
            WriteFormulaRecord(r, c, result, anchor, {}, array->Volatile);
            if (range.IsAnchor(r, c.Column)) WriteArray(range, *array);
        } else if (const TEncodedFormula* formula = FData.Formulas.Find(FSheetIndex, c.FormulaIndex)) {
            WriteFormulaRecord(r, c, result, formula->Rgce, formula->Rgcb, formula->Volatile);
        } else {
            return WriteResultAsValue(r, c, result);
        }
        if (result.Kind == TFormulaResultKind::String && !result.String.empty()) WriteString(result.String);
    }

    // FORMULA: the cached result, then the options, which ask no calculation on load (every result is
    // current when the engine saves) but always one for a volatile formula, then the expression.
    void WriteFormulaRecord(std::uint32_t r, const TCell& c, const TFormulaResult& result,
                            std::span<const std::uint8_t> rgce, std::span<const std::uint8_t> rgcb, bool isVolatile)
    {
        FMulti.Clear();
        FMulti.U16(static_cast<std::uint16_t>(r)).U16(c.Column);
        FMulti.U16(static_cast<std::uint16_t>(FData.CellXF(static_cast<int>(c.FormatIndex))));
        switch (result.Kind) {
        case TFormulaResultKind::Number: FMulti.F64(result.Number); break;
        case TFormulaResultKind::String: FMulti.U8(result.String.empty() ? 3 : 0).Zeros(5).U16(0xFFFF); break;
        case TFormulaResultKind::Boolean: FMulti.U8(1).U8(0).U8(result.Boolean ? 1 : 0).Zeros(3).U16(0xFFFF); break;
        case TFormulaResultKind::Error:
            FMulti.U8(2).U8(0).U8(static_cast<std::uint8_t>(result.Error)).Zeros(3).U16(0xFFFF);
            break;
        // No result stored: an empty text, as for a formula never calculated.
        case TFormulaResultKind::Empty: FMulti.U8(3).Zeros(5).U16(0xFFFF); break;
        }
        FMulti.U16(
            static_cast<std::uint16_t>((isVolatile ? kFormulaAlwaysCalc : 0) | (FillAligned(c) ? kFormulaFill : 0)));
        FMulti.U32(0);
        FMulti.U16(static_cast<std::uint16_t>(rgce.size()));
        FMulti.Bytes(rgce.data(), rgce.size());
        FMulti.Bytes(rgcb.data(), rgcb.size());
        WriteRecord(FOut, rid::FORMULA, FMulti);
    }

    // ARRAY: the range (rows 16-bit, columns 8-bit), the options, 4 unused bytes, the expression.
    void WriteArray(const TArrayFormulaRange& range, const TEncodedFormula& formula)
    {
        FMulti.Clear();
        FMulti.U16(static_cast<std::uint16_t>(range.FirstRow)).U16(static_cast<std::uint16_t>(range.LastRow));
        FMulti.U8(static_cast<std::uint8_t>(range.FirstCol)).U8(static_cast<std::uint8_t>(range.LastCol));
        FMulti.U16(formula.Volatile ? kFormulaAlwaysCalc : 0).U32(0);
        FMulti.U16(static_cast<std::uint16_t>(formula.Rgce.size()));
        FMulti.Bytes(formula.Rgce.data(), formula.Rgce.size());
        FMulti.Bytes(formula.Rgcb.data(), formula.Rgcb.size());
        WriteRecord(FOut, rid::ARRAY, FMulti);
    }

    // The cell's format aligns it as a fill or centred across the selection.
    bool FillAligned(const TCell& c) const
    {
        const TXFRecordList& formats = FData.G.CellXFs;
        const int k = static_cast<int>(c.FormatIndex);
        if (k < 0 || k >= formats.Count()) return false;
        const THFlxAlignment a = formats[k].HAlignment;
        return a == THFlxAlignment::Fill || a == THFlxAlignment::CenterContinuous;
    }

    // STRING, with CONTINUE records for a text longer than one record holds; each piece repeats the option byte.
    void WriteString(std::u16string_view text)
    {
        text = text.substr(0, std::min<std::size_t>(text.size(), kMaxTextLength));
        const bool wide = NeedsWideChars(text);
        const std::size_t charSize = wide ? 2 : 1;
        FMulti.Clear();
        FMulti.U16(static_cast<std::uint16_t>(text.size())).U8(wide ? 1 : 0);
        std::size_t take = std::min(text.size(), (kMaxRecordData - 3) / charSize);
        FMulti.Chars(text.substr(0, take), wide);
        WriteRecord(FOut, rid::STRING, FMulti);
        for (std::size_t at = take; at < text.size(); at += take) {
            take = std::min(text.size() - at, (kMaxRecordData - 1) / charSize);
            FMulti.Clear();
            FMulti.U8(wide ? 1 : 0).Chars(text.substr(at, take), wide);
            WriteRecord(FOut, rid::CONTINUE, FMulti);
        }
    }

    // A formula BIFF8 cannot hold keeps its cached value; a text goes in a LABEL, as the shared strings are
    // already numbered.
    void WriteResultAsValue(std::uint32_t r, const TCell& c, const TFormulaResult& result)
    {
        TCellBytes b;
        switch (result.Kind) {
        case TFormulaResultKind::Number: {
            TCell value = c;
            value.Kind = TCellKind::Number;
            value.Number = result.Number;
            std::uint32_t rk = 0;
            if (EncodeRK(result.Number, rk)) return WriteRK(r, value, rk);
            return WriteValue(r, value);
        }
        case TFormulaResultKind::Boolean:
        case TFormulaResultKind::Error:
            Start(b, r, c);
            b.U8(result.Kind == TFormulaResultKind::Boolean ? (result.Boolean ? 1 : 0)
                                                            : static_cast<std::uint8_t>(result.Error));
            b.U8(result.Kind == TFormulaResultKind::Error ? 1 : 0);
            return b.Write(FOut, rid::BOOLERR);
        case TFormulaResultKind::String:
            if (!result.String.empty()) {
                FMulti.Clear();
                FMulti.U16(static_cast<std::uint16_t>(r)).U16(c.Column);
                FMulti.U16(static_cast<std::uint16_t>(FData.CellXF(static_cast<int>(c.FormatIndex))));
                FMulti.String16(StoredText(result.String));
                return WriteRecord(FOut, rid::LABEL, FMulti);
            }
            [[fallthrough]];
        case TFormulaResultKind::Empty: return WriteBlank(r, c);
        }
    }

    // A text as one record holds it: 8-bit characters when it can, at most what fits in 8,224 bytes.
    static std::u16string_view StoredText(std::u16string_view text)
    {
        constexpr std::size_t kRoom = kMaxRecordData - 6 - 3;
        const std::size_t most = NeedsWideChars(text) ? kRoom / 2 : kRoom;
        return text.substr(0, std::min(text.size(), most));
    }

    void WriteMulBlank(std::uint32_t r, const TCellArray& cells, std::size_t i, std::size_t j)
    {
        FMulti.Clear();
        FMulti.U16(static_cast<std::uint16_t>(r)).U16(cells[i].Column);
        for (std::size_t k = i; k <= j; ++k)
            FMulti.U16(static_cast<std::uint16_t>(FData.CellXF(static_cast<int>(cells[k].FormatIndex))));
        FMulti.U16(cells[j].Column);
        WriteRecord(FOut, rid::MULBLANK, FMulti);
    }

    void WriteMulRK(std::uint32_t r, const TCellArray& cells, std::size_t i, std::size_t j)
    {
        FMulti.Clear();
        FMulti.U16(static_cast<std::uint16_t>(r)).U16(cells[i].Column);
        for (std::size_t k = i; k <= j; ++k) {
            std::uint32_t rk = 0;
            EncodeRK(cells[k].Number, rk);
            FMulti.U16(static_cast<std::uint16_t>(FData.CellXF(static_cast<int>(cells[k].FormatIndex)))).U32(rk);
        }
        FMulti.U16(cells[j].Column);
        WriteRecord(FOut, rid::MULRK, FMulti);
    }
};

bool FitsInt30(double v) { return v >= -536870912.0 && v <= 536870911.0 && v == std::floor(v); }

bool PlainRK(double v, std::uint32_t& rk)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    if ((bits & 0x3FFFFFFFFull) != 0) return false;
    rk = static_cast<std::uint32_t>(bits >> 32);
    return true;
}

}  // namespace

bool EncodeRK(double value, std::uint32_t& rk)
{
    if (!std::isfinite(value)) return false;
    bool negativeZero = value == 0 && std::signbit(value);
    if (!negativeZero && FitsInt30(value)) {
        rk = (static_cast<std::uint32_t>(static_cast<std::int32_t>(value)) << 2) | 2;
        return true;
    }
    if (PlainRK(value, rk)) return true;
    double scaled = value * 100.0;
    if (FitsInt30(scaled) && static_cast<double>(static_cast<std::int32_t>(scaled)) / 100.0 == value) {
        rk = (static_cast<std::uint32_t>(static_cast<std::int32_t>(scaled)) << 2) | 3;
        return true;
    }
    std::uint32_t plain = 0;
    if (PlainRK(scaled, plain)) {
        double back;
        std::uint64_t bits = static_cast<std::uint64_t>(plain) << 32;
        std::memcpy(&back, &bits, 8);
        if (back / 100.0 == value) {
            rk = plain | 1;
            return true;
        }
    }
    return false;
}

TUsedRange ComputeUsedRange(const TSheet& sheet)
{
    TUsedRange range;
    int firstCol = kMaxCol + 1, lastCol = -1;
    for (std::uint32_t r = 0; r < sheet.Cells.RowCount(); ++r) {
        const TRow* row = sheet.Cells.Row(r);
        if (!row || !RowIsWritten(*row)) continue;
        if (r > kMaxRow) throw TAdapterError(adapter_error::InvalidRow, {ToU16(r)});
        if (range.Empty) range.FirstRow = r;
        range.Empty = false;
        range.LastRow = r;
        if (row->Cells.empty()) continue;
        if (row->Cells.back().Column > kMaxCol)
            throw TAdapterError(adapter_error::InvalidColumn, {ToU16(row->Cells.back().Column)});
        firstCol = std::min<int>(firstCol, row->Cells.front().Column);
        lastCol = std::max<int>(lastCol, row->Cells.back().Column);
    }
    for (const TCellRange& m : sheet.MergedCells) {
        if (m.LastRow > static_cast<int>(kMaxRow)) throw TAdapterError(adapter_error::InvalidRow, {ToU16(m.LastRow)});
        if (m.LastCol > kMaxCol) throw TAdapterError(adapter_error::InvalidColumn, {ToU16(m.LastCol)});
        firstCol = std::min(firstCol, m.FirstCol);
        lastCol = std::max(lastCol, m.LastCol);
    }
    for (const TColInfo& c : sheet.Columns.Items()) {
        if (c.FormatIndex < 0 || c.FirstColumn > kMaxCol) continue;
        firstCol = std::min(firstCol, c.FirstColumn);
        lastCol = std::max(lastCol, std::min(c.LastColumn, kMaxCol));
    }
    if (range.Empty) return range;
    range.FirstCol = lastCol < 0 ? 0 : firstCol;
    range.LastCol = lastCol;
    return range;
}

void WriteDimensions(IDataStream& out, const TUsedRange& range)
{
    TRecordData d;
    if (range.Empty) d.Zeros(14);
    else {
        d.U32(std::min(range.FirstRow, kMaxRow)).U32(std::min(range.LastRow + 1, kMaxRow + 1));
        d.U16(static_cast<std::uint16_t>(std::min(range.FirstCol, kMaxCol)));
        d.U16(static_cast<std::uint16_t>(std::min(range.LastCol + 1, kMaxCol + 1))).U16(0);
    }
    WriteRecord(out, rid::DIMENSIONS, d);
}

void WriteRowBlocks(IDataStream& out, const TSaveData& data, int sheetIndex, const TUsedRange& range)
{
    if (range.Empty) return;
    TRowBlockWriter(out, data, sheetIndex, range).Write();
}

}  // namespace varnex::biff8
