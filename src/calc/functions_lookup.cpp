// Lookup and reference functions.
#include <cmath>
#include <string>

#include "calc/calc_coercion.h"
#include "calc/criteria.h"
#include "calc/function_table.h"
#include "calc/lookup_cache.h"
#include "calc/text_fold.h"
#include "workbook/formula/formula_address.h"

namespace varnex {

namespace {

// One row or column of a range or array, clipped to the cells its sheet holds.
struct TLookupVector {
    TValueGrid Grid;
    bool Vertical = true;
    int Index = 0;   // the column (vertical) or row
    int Length = 0;  // positions that can hold values

    TCalcValue At(int i) const { return Vertical ? Grid.At(i, Index) : Grid.At(Index, i); }
};

TLookupVector MakeVector(TCalcContext& context, const TCalcValue& range, bool vertical, int index)
{
    TLookupVector v{TValueGrid(context, range), vertical, index, 0};
    v.Length = vertical ? std::min(v.Grid.Rows(), UsedRows(context, range))
                        : std::min(v.Grid.Cols(), UsedCols(context, range));
    return v;
}

// Position of the first value equal to x (wildcards in a text x), or -1. Without wildcards the vector is
// indexed once and the index kept for the recalculation.
int ExactMatch(TCalcContext& context, const TLookupVector& vector, const TCalcValue& x, bool wildcards)
{
    if (x.IsText() && wildcards && HasWildcards(x.Text)) {
        for (int i = 0; i < vector.Length; ++i) {
            const TCalcValue v = vector.At(i);
            if (v.IsText() && WildcardMatch(x.Text, v.Text)) return i;
        }
        return -1;
    }
    const TCalcValue& source = vector.Grid.Source();
    if (source.Kind != TCalcKind::Reference || vector.Length < 16) {
        for (int i = 0; i < vector.Length; ++i) {
            const TCalcValue v = vector.At(i);
            if (v.Kind == x.Kind && !Compare(v, x).Failed && Compare(v, x).Order == 0) return i;
        }
        return -1;
    }
    TLookupCache& cache = context.LookupCache();
    const TLookupCache::TIndex* index = cache.Find(source.Area, vector.Index, vector.Vertical);
    if (!index) {
        TLookupCache::TIndex built;
        for (int i = 0; i < vector.Length; ++i) {
            const TCalcValue v = vector.At(i);
            if (!v.IsEmpty()) built.emplace(LookupKey(v), static_cast<uint32_t>(i));
        }
        index = &cache.Store(source.Area, vector.Index, vector.Vertical, std::move(built));
    }
    auto it = index->find(LookupKey(x));
    return it == index->end() ? -1 : static_cast<int>(it->second);
}

// In a vector sorted ascending, the last position whose value is not above x, among values of x's type;
// -1 when none.
int SortedMatch(const TLookupVector& vector, const TCalcValue& x)
{
    int lo = 0, hi = vector.Length - 1, found = -1;
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        TCalcValue v = vector.At(mid);
        int probe = mid;
        while (probe >= lo && v.Kind != x.Kind) {  // step down past values of other types
            if (--probe >= lo) v = vector.At(probe);
        }
        if (probe < lo) {
            lo = mid + 1;
            continue;
        }
        const TCompareResult c = Compare(v, x);
        if (!c.Failed && c.Order <= 0) {
            found = probe;
            lo = mid + 1;
        } else {
            hi = probe - 1;
        }
    }
    return found;
}

// In a vector sorted descending, the last position whose value is not below x.
int DescendingMatch(const TLookupVector& vector, const TCalcValue& x)
{
    int found = -1;
    for (int i = 0; i < vector.Length; ++i) {
        const TCalcValue v = vector.At(i);
        if (v.Kind != x.Kind) continue;
        const TCompareResult c = Compare(v, x);
        if (c.Failed || c.Order < 0) break;
        found = i;
    }
    return found;
}

TCalcValue LookupValue(TFunctionCall& call)
{
    TCalcValue x = call.Scalar(0);
    if (x.IsEmpty()) x = TCalcValue::MakeNumber(0);
    return x;
}

template <bool Vertical>
TCalcValue VHLookup(TFunctionCall& call)
{
    const TCalcValue x = LookupValue(call);
    if (x.IsError()) return x;
    const TCalcValue& table = call.Args[1];
    if (!table.IsRange()) return call.Fail(TCalcError::ErrValue);
    long long index = 0;
    bool sorted = true;
    if (!call.Integer(2, index) || !call.Boolean(3, sorted, true)) return call.Failure();
    TValueGrid grid(call.Context, table);
    if (index < 1) return call.Fail(TCalcError::ErrValue);
    if (index > (Vertical ? grid.Cols() : grid.Rows())) return call.Fail(TCalcError::ErrRef);
    const TLookupVector keys = MakeVector(call.Context, table, Vertical, 0);
    const int at = sorted ? SortedMatch(keys, x) : ExactMatch(call.Context, keys, x, true);
    if (at < 0) return call.Fail(TCalcError::ErrNA);
    return Vertical ? grid.At(at, static_cast<int>(index - 1)) : grid.At(static_cast<int>(index - 1), at);
}

TCalcValue Match(TFunctionCall& call)
{
    const TCalcValue x = LookupValue(call);
    if (x.IsError()) return x;
    const TCalcValue& range = call.Args[1];
    if (!range.IsRange()) return call.Fail(TCalcError::ErrNA);
    double type = 1;
    if (!call.Number(2, type, 1)) return call.Failure();
    TValueGrid grid(call.Context, range);
    if (grid.Rows() != 1 && grid.Cols() != 1) return call.Fail(TCalcError::ErrNA);
    const TLookupVector keys = MakeVector(call.Context, range, grid.Cols() == 1, 0);
    const int at = type == 0 ? ExactMatch(call.Context, keys, x, true)
                             : (type > 0 ? SortedMatch(keys, x) : DescendingMatch(keys, x));
    if (at < 0) return call.Fail(TCalcError::ErrNA);
    return TCalcValue::MakeNumber(at + 1);
}

// LOOKUP(x, vector, [result vector]) and LOOKUP(x, array): a sorted search in the first column (or row,
// when the array is wider than tall) and the value from the result vector or the last column (row).
TCalcValue Lookup(TFunctionCall& call)
{
    const TCalcValue x = LookupValue(call);
    if (x.IsError()) return x;
    const TCalcValue& range = call.Args[1];
    if (!range.IsRange()) return call.Fail(TCalcError::ErrNA);
    TValueGrid grid(call.Context, range);
    const bool vertical = grid.Rows() >= grid.Cols();
    const TLookupVector keys = MakeVector(call.Context, range, vertical, 0);
    const int at = SortedMatch(keys, x);
    if (at < 0) return call.Fail(TCalcError::ErrNA);
    if (call.Count() > 2) {
        TValueGrid results(call.Context, call.Args[2]);
        if (results.Rows() == 1) return at < results.Cols() ? results.At(0, at) : call.Fail(TCalcError::ErrNA);
        return at < results.Rows() ? results.At(at, 0) : call.Fail(TCalcError::ErrNA);
    }
    return vertical ? grid.At(at, grid.Cols() - 1) : grid.At(grid.Rows() - 1, at);
}

// The match modes of XLOOKUP and XMATCH: exact, exact or the next smaller, exact or the next larger, and
// exact with wildcards in a text. Their search modes: first to last, last to first, and binary searches in
// data sorted ascending or descending.
bool ValidSearch(long long mode, long long searchMode)
{
    if (mode < -1 || mode > 2) return false;
    if (searchMode != 1 && searchMode != -1 && searchMode != 2 && searchMode != -2) return false;
    return mode != 2 || searchMode == 1 || searchMode == -1;  // wildcards have no order to search by
}

bool SameValue(const TCalcValue& v, const TCalcValue& x)
{
    if (v.Kind != x.Kind) return false;
    const TCompareResult c = Compare(v, x);
    return !c.Failed && c.Order == 0;
}

// A search from one end: the first exact match met, or the nearest value below (mode -1) or above (mode 1)
// of x's type, the first met of equal ones.
int LinearSearch(const TLookupVector& keys, const TCalcValue& x, long long mode, bool reverse)
{
    int best = -1;
    for (int k = 0; k < keys.Length; ++k) {
        const int i = reverse ? keys.Length - 1 - k : k;
        const TCalcValue v = keys.At(i);
        if (mode == 2 && x.IsText() && v.IsText() ? WildcardMatch(x.Text, v.Text) : SameValue(v, x)) return i;
        if (mode == 0 || mode == 2 || v.Kind != x.Kind) continue;
        const int order = Compare(v, x).Order;
        if (mode == -1 && order < 0 && (best < 0 || Compare(v, keys.At(best)).Order > 0)) best = i;
        if (mode == 1 && order > 0 && (best < 0 || Compare(v, keys.At(best)).Order < 0)) best = i;
    }
    return best;
}

// A binary search in keys sorted ascending (or descending): the first position that does not sort before
// x, and from there the exact match, or the neighbour below or above x. A value of another type than x's
// never matches.
int BinarySearch(const TLookupVector& keys, const TCalcValue& x, long long mode, bool ascending)
{
    int lo = 0, hi = keys.Length;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const TCompareResult c = Compare(keys.At(mid), x);
        const bool before = !c.Failed && (ascending ? c.Order < 0 : c.Order > 0);
        if (before) lo = mid + 1;
        else hi = mid;
    }
    if (lo < keys.Length && SameValue(keys.At(lo), x)) return lo;
    if (mode == 0) return -1;
    // Ascending, the values before lo are smaller and lo is larger; descending, the other way round.
    const int at = (mode == -1) == ascending ? lo - 1 : lo;
    if (at < 0 || at >= keys.Length || keys.At(at).Kind != x.Kind) return -1;
    return at;
}

// The position of x in keys by match and search mode (see ValidSearch); -1 when nothing matches.
int XSearch(TCalcContext& context, const TLookupVector& keys, const TCalcValue& x, long long mode, long long searchMode)
{
    if (searchMode == 2 || searchMode == -2) return BinarySearch(keys, x, mode, searchMode == 2);
    if (mode == 0 && searchMode == 1) return ExactMatch(context, keys, x, false);
    return LinearSearch(keys, x, mode, searchMode == -1);
}

TCalcValue XLookup(TFunctionCall& call)
{
    const TCalcValue x = LookupValue(call);
    if (x.IsError()) return x;
    const TCalcValue& range = call.Args[1];
    const TCalcValue& results = call.Args[2];
    if (!range.IsRange() || !results.IsRange()) return call.Fail(TCalcError::ErrValue);
    long long mode = 0, searchMode = 1;
    if (!call.Integer(4, mode, 0) || !call.Integer(5, searchMode, 1)) return call.Failure();
    if (!ValidSearch(mode, searchMode)) return call.Fail(TCalcError::ErrValue);
    TValueGrid grid(call.Context, range), resultGrid(call.Context, results);
    if (grid.Rows() != 1 && grid.Cols() != 1) return call.Fail(TCalcError::ErrValue);
    const bool vertical = grid.Cols() == 1 && grid.Rows() > 1;
    if ((vertical ? resultGrid.Rows() != grid.Rows() : resultGrid.Cols() != grid.Cols()))
        return call.Fail(TCalcError::ErrValue);
    const TLookupVector keys = MakeVector(call.Context, range, vertical, 0);
    const int at = XSearch(call.Context, keys, x, mode, searchMode);
    if (at < 0) return call.Count() > 3 && call.Has(3) ? call.Args[3] : call.Fail(TCalcError::ErrNA);
    if (results.Kind == TCalcKind::Reference) {
        TCalcArea area = results.Area;
        if (vertical) area.FirstRow = area.LastRow = area.FirstRow + at;
        else area.FirstCol = area.LastCol = area.FirstCol + at;
        return TCalcValue::MakeReference(area);
    }
    const int count = vertical ? resultGrid.Cols() : resultGrid.Rows();
    auto out = std::make_shared<TCalcArray>(vertical ? 1 : count, vertical ? count : 1);
    for (int i = 0; i < count; ++i) out->Values[i] = vertical ? resultGrid.At(at, i) : resultGrid.At(i, at);
    return TCalcValue::MakeArray(out);
}

// XMATCH(x, vector, [match mode], [search mode]): the 1-based position XLOOKUP would take its result from.
TCalcValue XMatch(TFunctionCall& call)
{
    const TCalcValue x = LookupValue(call);
    if (x.IsError()) return x;
    const TCalcValue& range = call.Args[1];
    if (range.IsError()) return range;
    long long mode = 0, searchMode = 1;
    if (!call.Integer(2, mode, 0) || !call.Integer(3, searchMode, 1)) return call.Failure();
    if (!ValidSearch(mode, searchMode)) return call.Fail(TCalcError::ErrValue);
    TValueGrid grid(call.Context, range);
    if (grid.Rows() != 1 && grid.Cols() != 1) return call.Fail(TCalcError::ErrValue);
    const TLookupVector keys = MakeVector(call.Context, range, grid.Cols() == 1 && grid.Rows() > 1, 0);
    const int at = XSearch(call.Context, keys, x, mode, searchMode);
    if (at < 0) return call.Fail(TCalcError::ErrNA);
    return TCalcValue::MakeNumber(at + 1);
}

TCalcValue Index(TFunctionCall& call)
{
    const TCalcValue& source = call.Args[0];
    long long row = 0, col = 0, areaNumber = 1;
    if (!call.Integer(1, row, 0) || !call.Integer(2, col, 0) || !call.Integer(3, areaNumber, 1)) return call.Failure();
    if (source.IsError()) return source;
    if (areaNumber < 1 || areaNumber > source.AreaCount()) return call.Fail(TCalcError::ErrRef);
    if (source.Kind == TCalcKind::Reference) {
        TCalcArea area = source.AreaAt(static_cast<int>(areaNumber - 1));
        if (call.Count() == 2 && area.Rows() == 1 && area.Cols() > 1) std::swap(row, col);  // a one-row range
        if (row < 0 || col < 0 || row > area.Rows() || col > area.Cols()) return call.Fail(TCalcError::ErrRef);
        if (row > 0) area.FirstRow = area.LastRow = area.FirstRow + static_cast<int>(row) - 1;
        if (col > 0) area.FirstCol = area.LastCol = area.FirstCol + static_cast<int>(col) - 1;
        return TCalcValue::MakeReference(area);
    }
    TValueGrid grid(call.Context, source);
    if (call.Count() == 2 && grid.Rows() == 1) std::swap(row, col);
    if (row < 0 || col < 0 || row > grid.Rows() || col > grid.Cols()) return call.Fail(TCalcError::ErrRef);
    if (row > 0 && col > 0) return grid.At(static_cast<int>(row - 1), static_cast<int>(col - 1));
    if (row == 0 && col == 0) return source;
    const int n = row == 0 ? grid.Rows() : grid.Cols();
    auto out = std::make_shared<TCalcArray>(row == 0 ? n : 1, row == 0 ? 1 : n);
    for (int i = 0; i < n; ++i)
        out->Values[i] = row == 0 ? grid.At(i, static_cast<int>(col - 1)) : grid.At(static_cast<int>(row - 1), i);
    return TCalcValue::MakeArray(out);
}

TCalcValue Offset(TFunctionCall& call)
{
    const TCalcValue& base = call.Args[0];
    if (base.Kind != TCalcKind::Reference || base.AreaCount() != 1) return call.Fail(TCalcError::ErrValue);
    long long rows = 0, cols = 0, height = base.Area.Rows(), width = base.Area.Cols();
    if (!call.Integer(1, rows) || !call.Integer(2, cols) || !call.Integer(3, height, height) ||
        !call.Integer(4, width, width))
        return call.Failure();
    if (height < 1 || width < 1) return call.Fail(TCalcError::ErrRef);
    const long long firstRow = base.Area.FirstRow + rows, firstCol = base.Area.FirstCol + cols;
    const long long lastRow = firstRow + height - 1, lastCol = firstCol + width - 1;
    if (firstRow < 0 || firstCol < 0 || lastRow > 1048575 || lastCol > 16383) return call.Fail(TCalcError::ErrRef);
    TCalcArea area = base.Area;
    area.FirstRow = static_cast<int>(firstRow);
    area.FirstCol = static_cast<int>(firstCol);
    area.LastRow = static_cast<int>(lastRow);
    area.LastCol = static_cast<int>(lastCol);
    return TCalcValue::MakeReference(area);
}

TCalcValue Indirect(TFunctionCall& call)
{
    std::u16string text;
    bool a1 = true;
    if (!call.Text(0, text) || !call.Boolean(1, a1, true)) return call.Failure();
    if (!a1) return call.Fail(TCalcError::ErrRef);
    return call.Context.ReferenceFromText(text);
}

TCalcValue Address(TFunctionCall& call)
{
    long long row = 0, col = 0, kind = 1;
    bool a1 = true;
    std::u16string sheet;
    if (!call.Integer(0, row) || !call.Integer(1, col) || !call.Integer(2, kind, 1) || !call.Boolean(3, a1, true))
        return call.Failure();
    if (call.Has(4) && !call.Text(4, sheet)) return call.Failure();
    if (row < 1 || col < 1 || row > 1048576 || col > 16384 || kind < 1 || kind > 4)
        return call.Fail(TCalcError::ErrValue);
    const bool rowAbs = kind == 1 || kind == 2, colAbs = kind == 1 || kind == 3;
    std::u16string out;
    if (a1) {
        out = (colAbs ? u"$" : u"") + formula::ColumnText(static_cast<uint32_t>(col - 1)) + (rowAbs ? u"$" : u"");
        const std::string r = std::to_string(row);
        out.append(r.begin(), r.end());
    } else {
        const std::string r = std::to_string(row), c = std::to_string(col);
        out = u"R";
        if (rowAbs) out.append(r.begin(), r.end());
        else out += u"[" + std::u16string(r.begin(), r.end()) + u"]";
        out += u"C";
        if (colAbs) out.append(c.begin(), c.end());
        else out += u"[" + std::u16string(c.begin(), c.end()) + u"]";
    }
    if (!sheet.empty()) {
        sheet = formula::QuoteSheetName(sheet);
        out = sheet + u"!" + out;
    }
    return TCalcValue::MakeText(out);
}

TCalcValue Choose(TFunctionCall& call)
{
    long long index = 0;
    if (!call.Integer(0, index)) return call.Failure();
    if (index < 1 || index >= call.Count()) return call.Fail(TCalcError::ErrValue);
    if (call.Args[index].IsEmpty()) return TCalcValue::MakeNumber(0);
    return call.Args[index];
}

template <bool IsRow>
TCalcValue RowColumn(TFunctionCall& call)
{
    if (call.Count() == 0 || call.Args[0].IsEmpty()) {
        const TCellPosition at = call.Context.FormulaCell();
        return TCalcValue::MakeNumber((IsRow ? at.Row : at.Col) + 1);
    }
    const TCalcValue& ref = call.Args[0];
    if (ref.Kind != TCalcKind::Reference) return call.Fail(TCalcError::ErrValue);
    return TCalcValue::MakeNumber((IsRow ? ref.Area.FirstRow : ref.Area.FirstCol) + 1);
}

template <bool IsRows>
TCalcValue RowsColumns(TFunctionCall& call)
{
    const TCalcValue& v = call.Args[0];
    if (v.IsError()) return v;
    TValueGrid grid(call.Context, v);
    return TCalcValue::MakeNumber(IsRows ? grid.Rows() : grid.Cols());
}

TCalcValue Areas(TFunctionCall& call)
{
    if (call.Args[0].Kind != TCalcKind::Reference) return call.Fail(TCalcError::ErrValue);
    return TCalcValue::MakeNumber(call.Args[0].AreaCount());
}

TCalcValue Transpose(TFunctionCall& call)
{
    TValueGrid grid(call.Context, call.Args[0]);
    auto out = std::make_shared<TCalcArray>(grid.Cols(), grid.Rows());
    if (!call.Context.Spend(out->Values.size())) return call.Fail(TCalcError::ErrNum);
    for (int r = 0; r < grid.Rows(); ++r)
        for (int c = 0; c < grid.Cols(); ++c) out->At(c, r) = grid.At(r, c);
    return TCalcValue::MakeArray(out);
}

}  // namespace

void AddLookupFunctions(TFunctionTable& table)
{
    table.Add({u"VLOOKUP", VHLookup<true>, 3, 4, 0b10});
    table.Add({u"HLOOKUP", VHLookup<false>, 3, 4, 0b10});
    table.Add({u"MATCH", Match, 2, 3, 0b10});
    table.Add({u"LOOKUP", Lookup, 2, 3, 0b110});
    table.Add({u"XLOOKUP", XLookup, 3, 6, 0b110});
    table.Add({u"XMATCH", XMatch, 2, 4, 0b10});
    table.Add({u"INDEX", Index, 2, 4, 0b1});
    table.Add({u"OFFSET", Offset, 3, 5, 0, true});
    table.Add({u"INDIRECT", Indirect, 1, 2, 0, true});
    table.Add({u"ADDRESS", Address, 2, 5});
    table.Add({u"CHOOSE", Choose, 2, kManyArgs});
    table.Add({u"ROW", RowColumn<true>, 0, 1});
    table.Add({u"COLUMN", RowColumn<false>, 0, 1});
    table.Add({u"ROWS", RowsColumns<true>, 1, 1, 0b1});
    table.Add({u"COLUMNS", RowsColumns<false>, 1, 1, 0b1});
    table.Add({u"AREAS", Areas, 1, 1});
    table.Add({u"TRANSPOSE", Transpose, 1, 1, 0b1});
}

}  // namespace varnex
