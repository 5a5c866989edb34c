#include "xls/formula/biff8_formula_reader.h"

#include <utility>

#include "base/errors.h"
#include "base/little_endian.h"
#include "workbook/formula/formula_address.h"

namespace varnex {

namespace {

constexpr size_t kFormulaFixedSize = 22;  // row, column, XF, value, options, chn, cce
constexpr size_t kSharedFixedSize = 10;   // RefU, reserved, cUse, cce
constexpr size_t kArrayFixedSize = 14;    // Ref, options, chn, cce
constexpr size_t kTableSize = 16;

// TABLE option bits.
constexpr uint16_t kTableRowInput = 0x0004;
constexpr uint16_t kTableTwoInputs = 0x0008;
constexpr uint16_t kTableFirstDeleted = 0x0010;
constexpr uint16_t kTableSecondDeleted = 0x0020;

// The 8-byte FormulaValue: a double, or a marker 0xFFFF in bytes 6-7 with the kind in byte 0.
TFormulaResult CachedResult(std::span<const uint8_t> v, bool& awaitsString)
{
    awaitsString = false;
    if (GetUInt16Le(v.data() + 6) != 0xFFFF) {
        return TFormulaResult::FromNumber(GetDoubleLe(v.data()));
    }
    switch (v[0]) {
    case 0: awaitsString = true; return TFormulaResult::FromString(u"");
    case 1: return TFormulaResult::FromBoolean(v[2] != 0);
    case 2:
        if (biff8::BiffErrorText(v[2]).empty()) return {};
        return TFormulaResult::FromError(static_cast<TFlxFormulaErrorValue>(v[2]));
    case 3: return TFormulaResult::FromString(u"");  // an empty text
    default: return {};
    }
}

// The rgce of `cce` bytes from `at`, and everything after it as rgcb; nothing when cce passes the end.
bool SplitExpression(std::span<const uint8_t> data, size_t at, std::vector<uint8_t>& rgce, std::vector<uint8_t>& rgcb)
{
    const size_t cce = GetUInt16Le(data.data() + at - 2);
    if (cce > data.size() - at) return false;
    rgce.assign(data.begin() + at, data.begin() + at + cce);
    rgcb.assign(data.begin() + at + cce, data.end());
    return true;
}

std::u16string TableInput(std::span<const uint8_t> d, size_t at, bool deleted)
{
    if (deleted) return std::u16string(formula::ErrorText(TFlxFormulaErrorValue::ErrRef));
    return biff8::CellReferenceText(GetUInt16Le(d.data() + at), GetUInt16Le(d.data() + at + 2) & 0xFF, true, true);
}

}  // namespace

TBiff8FormulaReader::TBiff8FormulaReader(const TBiff8FormulaNames& names, std::function<void(TBiff8FormulaCell&&)> emit)
    : FNames(names), FEmit(std::move(emit))
{}

void TBiff8FormulaReader::Formula(std::span<const uint8_t> data)
{
    Flush();
    FBytesIn += data.size() + 4;
    if (data.size() < kFormulaFixedSize) throw TAdapterError(adapter_error::FileInvalid);
    TPending p;
    p.Cell.Row = GetUInt16Le(data.data());
    p.Cell.Col = GetUInt16Le(data.data() + 2);
    p.Cell.XF = GetUInt16Le(data.data() + 4);
    p.Cell.Result = CachedResult(data.subspan(6, 8), p.AwaitsString);
    // A cce beyond the record leaves the expression empty: the cell keeps its cached result.
    if (!SplitExpression(data, kFormulaFixedSize, p.Rgce, p.Rgcb)) p.Rgce.clear();
    FPending = std::move(p);
}

void TBiff8FormulaReader::String(std::span<const uint8_t> data)
{
    FBytesIn += data.size() + 4;
    if (data.size() < 3) throw TAdapterError(adapter_error::RecordReadError);
    const size_t cch = GetUInt16Le(data.data());
    const bool wide = data[2] & 1;
    if ((wide ? cch * 2 : cch) > data.size() - 3) throw TAdapterError(adapter_error::RecordReadError);
    std::u16string text(cch, u'\0');
    for (size_t i = 0; i < cch; ++i)
        text[i] = wide ? char16_t(GetUInt16Le(data.data() + 3 + 2 * i)) : char16_t(data[3 + i]);
    StringText(std::move(text));
}

void TBiff8FormulaReader::StringText(std::u16string text)
{
    if (!FPending || !FPending->AwaitsString) return;
    FPending->Cell.Result = TFormulaResult::FromString(std::move(text));
    FPending->AwaitsString = false;
}

std::vector<uint32_t> TBiff8FormulaReader::AnchorKeys(const TRange& range) const
{
    std::vector<uint32_t> keys{Key(range.FirstRow, range.FirstCol)};
    if (FPending) {
        if (const auto anchor = biff8::FormulaAnchor(FPending->Rgce);
            anchor && Key(anchor->Row, anchor->Col) != keys[0])
            keys.push_back(Key(anchor->Row, anchor->Col));
    }
    return keys;
}

void TBiff8FormulaReader::SharedFormula(std::span<const uint8_t> data)
{
    FBytesIn += data.size() + 4;
    if (!FPending || data.size() < kSharedFixedSize) return;
    TShared s;
    s.Range = {GetUInt16Le(data.data()), GetUInt16Le(data.data() + 2), data[4], data[5]};
    if (!SplitExpression(data, kSharedFixedSize, s.Rgce, s.Rgcb)) return;
    for (uint32_t key : AnchorKeys(s.Range)) FShared[key] = s;
}

void TBiff8FormulaReader::Array(std::span<const uint8_t> data)
{
    FBytesIn += data.size() + 4;
    if (!FPending || data.size() < kArrayFixedSize) return;
    TFixedText a;
    a.Range = {GetUInt16Le(data.data()), GetUInt16Le(data.data() + 2), data[4], data[5]};
    std::vector<uint8_t> rgce, rgcb;
    if (SplitExpression(data, kArrayFixedSize, rgce, rgcb)) {
        const biff8::TFormulaHost host{a.Range.FirstRow, a.Range.FirstCol, false};
        a.Text = biff8::DecodeFormula(rgce, rgcb, host, &FNames).value_or(u"");
    }
    for (uint32_t key : AnchorKeys(a.Range)) FArrays[key] = a;
}

// A data table shows as TABLE(row input, column input), with the missing input left empty.
void TBiff8FormulaReader::Table(std::span<const uint8_t> data)
{
    FBytesIn += data.size() + 4;
    if (!FPending || data.size() < kTableSize) return;
    TFixedText t;
    t.Range = {GetUInt16Le(data.data()), GetUInt16Le(data.data() + 2), data[4], data[5]};
    const uint16_t flags = GetUInt16Le(data.data() + 6);
    const std::u16string first = TableInput(data, 8, flags & kTableFirstDeleted);
    if (flags & kTableTwoInputs)
        t.Text = u"=TABLE(" + first + u"," + TableInput(data, 12, flags & kTableSecondDeleted) + u")";
    else if (flags & kTableRowInput) t.Text = u"=TABLE(" + first + u",)";
    else t.Text = u"=TABLE(," + first + u")";
    for (uint32_t key : AnchorKeys(t.Range)) FTables[key] = t;
}

std::u16string TBiff8FormulaReader::Resolve(TPending& p) const
{
    const uint16_t row = p.Cell.Row, col = p.Cell.Col;
    const auto anchor = biff8::FormulaAnchor(p.Rgce);
    if (!anchor) return biff8::DecodeFormula(p.Rgce, p.Rgcb, {row, col, false}, &FNames).value_or(u"");
    const uint32_t key = Key(anchor->Row, anchor->Col);
    if (anchor->Table) {
        const auto t = FTables.find(key);
        return t != FTables.end() && t->second.Range.Contains(row, col) ? t->second.Text : u"";
    }
    if (const auto a = FArrays.find(key); a != FArrays.end() && a->second.Range.Contains(row, col)) {
        const TRange& range = a->second.Range;
        if (row == range.FirstRow && col == range.FirstCol && !a->second.Text.empty()) {
            p.Cell.ArrayAnchor = true;
            p.Cell.ArrayLastRow = range.LastRow;
            p.Cell.ArrayLastCol = range.LastCol;
        }
        return a->second.Text;
    }
    if (const auto s = FShared.find(key); s != FShared.end() && s->second.Range.Contains(row, col))
        return biff8::DecodeFormula(s->second.Rgce, s->second.Rgcb, {row, col, true}, &FNames).value_or(u"");
    return u"";
}

void TBiff8FormulaReader::Flush()
{
    if (!FPending) return;
    TPending p = std::move(*FPending);
    FPending.reset();
    p.Cell.Text = Resolve(p);
    if (FCharsOut + p.Cell.Text.size() > FBytesIn * kTextCharsPerByte + kTextCharsAllowance) p.Cell.Text.clear();
    FCharsOut += p.Cell.Text.size();
    FEmit(std::move(p.Cell));
}

}  // namespace varnex
