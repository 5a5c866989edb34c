// Functions that compute a whole array from an array: UNIQUE, FILTER and SORT. Each works on the rows of
// its array, or on its columns when asked, and keeps every line whole.
#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "calc/calc_coercion.h"
#include "calc/formula_evaluator.h"
#include "calc/function_table.h"
#include "calc/lookup_cache.h"

namespace varnex {

namespace {

// Argument i as an array: an array as it is, a reference of one area on one sheet as its cells' values, a
// single value as a 1×1 array. False with the failure set otherwise.
bool ArrayArgument(TFunctionCall& call, int i, std::shared_ptr<const TCalcArray>& out)
{
    const TCalcValue& arg = call.Args[i];
    if (arg.IsError()) {
        call.Fail(arg.Error);
        return false;
    }
    if (arg.Kind == TCalcKind::Array) {
        out = arg.Array;
        return true;
    }
    if (arg.Kind != TCalcKind::Reference) {
        auto single = std::make_shared<TCalcArray>(1, 1);
        single->Values[0] = arg;
        out = std::move(single);
        return true;
    }
    const TCalcArea& area = arg.Area;
    if (arg.AreaCount() != 1 || area.FirstSheet != area.LastSheet) {
        call.Fail(TCalcError::ErrValue);
        return false;
    }
    const uint64_t cells = static_cast<uint64_t>(area.Rows()) * static_cast<uint64_t>(area.Cols());
    if (cells > TFormulaEvaluator::kMaxArrayCells || !call.Context.Spend(cells)) {
        call.Fail(TCalcError::ErrNum);
        return false;
    }
    auto values = std::make_shared<TCalcArray>(area.Rows(), area.Cols());
    call.Context.ForEachCell(area, [&](const TCellPosition& at, const TCalcValue& v) {
        values->At(at.Row - area.FirstRow, at.Col - area.FirstCol) = v;
        return true;
    });
    out = std::move(values);
    return true;
}

// The rows of an array, or its columns.
struct TLines {
    const TCalcArray& Array;
    bool ByCol = false;

    int Count() const { return ByCol ? Array.Cols : Array.Rows; }
    int Length() const { return ByCol ? Array.Rows : Array.Cols; }
    const TCalcValue& At(int line, int i) const { return ByCol ? Array.At(i, line) : Array.At(line, i); }
};

// The chosen lines, in the order given, as a new array.
TCalcValue PickLines(TFunctionCall& call, const TLines& lines, const std::vector<int>& picked)
{
    const int count = static_cast<int>(picked.size()), length = lines.Length();
    if (!call.Context.Spend(static_cast<uint64_t>(count) * static_cast<uint64_t>(length)))
        return call.Fail(TCalcError::ErrNum);
    auto out = lines.ByCol ? std::make_shared<TCalcArray>(length, count) : std::make_shared<TCalcArray>(count, length);
    for (int k = 0; k < count; ++k)
        for (int i = 0; i < length; ++i) (lines.ByCol ? out->At(i, k) : out->At(k, i)) = lines.At(picked[k], i);
    return TCalcValue::MakeArray(std::move(out));
}

// A key equal for lines whose values are equal one by one (texts without regard to letter case).
std::u16string LineKey(const TLines& lines, int line)
{
    std::u16string key;
    for (int i = 0; i < lines.Length(); ++i) {
        const std::u16string part = LookupKey(lines.At(line, i));
        key.push_back(static_cast<char16_t>(part.size() & 0xFFFF));
        key.push_back(static_cast<char16_t>(part.size() >> 16));
        key += part;
    }
    return key;
}

// An empty result: a spreadsheet shows its own calculation error, which the files' error values lack; #N/A
// (no value available) stands for it.
TCalcValue NoLines(TFunctionCall& call) { return call.Fail(TCalcError::ErrNA); }

// UNIQUE(array, [by column], [exactly once]): the distinct lines in the order they first appear, or only
// the lines that appear once.
TCalcValue Unique(TFunctionCall& call)
{
    std::shared_ptr<const TCalcArray> array;
    bool byCol = false, once = false;
    if (!ArrayArgument(call, 0, array) || !call.Boolean(1, byCol, false) || !call.Boolean(2, once, false))
        return call.Failure();
    const TLines lines{*array, byCol};
    std::vector<std::u16string> keys(lines.Count());
    std::unordered_map<std::u16string, int> counts;
    for (int line = 0; line < lines.Count(); ++line) ++counts[keys[line] = LineKey(lines, line)];
    std::vector<int> picked;
    for (int line = 0; line < lines.Count(); ++line) {
        int& count = counts[keys[line]];
        if (once ? count == 1 : count > 0) picked.push_back(line);
        if (!once) count = 0;  // later copies are left out
    }
    if (picked.empty()) return NoLines(call);
    return PickLines(call, lines, picked);
}

// FILTER(array, include, [if empty]): the rows for which a column of include as tall as the array holds
// TRUE (a number other than 0), or the columns for which a row of include as wide holds it.
TCalcValue Filter(TFunctionCall& call)
{
    std::shared_ptr<const TCalcArray> array, include;
    if (!ArrayArgument(call, 0, array) || !ArrayArgument(call, 1, include)) return call.Failure();
    bool byCol = false;
    if (include->Cols == 1 && include->Rows == array->Rows) byCol = false;
    else if (include->Rows == 1 && include->Cols == array->Cols) byCol = true;
    else return call.Fail(TCalcError::ErrValue);
    std::vector<int> picked;
    for (int line = 0; line < static_cast<int>(include->Values.size()); ++line) {
        const TCalcValue& v = include->Values[line];
        if (v.IsError()) return v;
        if (v.IsText()) return call.Fail(TCalcError::ErrValue);
        if ((v.IsNumber() && v.Number != 0) || (v.Kind == TCalcKind::Boolean && v.Boolean)) picked.push_back(line);
    }
    if (picked.empty()) return call.Has(2) ? call.Args[2] : NoLines(call);
    return PickLines(call, TLines{*array, byCol}, picked);
}

// The types in the order SORT puts them in: numbers, texts, booleans, errors.
int TypeRank(const TCalcValue& v)
{
    switch (v.Kind) {
    case TCalcKind::Number: return 0;
    case TCalcKind::Text: return 1;
    case TCalcKind::Boolean: return 2;
    default: return 3;
    }
}

// Ascending order of two values: -1, 0 or 1; by type, then numbers by size, texts without regard to letter
// case, FALSE before TRUE; errors all alike.
int SortOrder(const TCalcValue& a, const TCalcValue& b)
{
    const int ra = TypeRank(a), rb = TypeRank(b);
    if (ra != rb) return ra < rb ? -1 : 1;
    if (a.IsError()) return 0;
    return Compare(a, b).Order;
}

// Argument i as whole numbers, one or more; `missing` when it is not given.
bool IntegerList(TFunctionCall& call, int i, long long missing, std::vector<long long>& out)
{
    if (!call.Has(i)) {
        out.assign(1, missing);
        return true;
    }
    std::shared_ptr<const TCalcArray> values;
    if (!ArrayArgument(call, i, values)) return false;
    for (const TCalcValue& v : values->Values) {
        long long n = 0;
        TFunctionCall one(call.Context, std::span<const TCalcValue>(&v, 1));
        if (!one.Integer(0, n)) {
            call.Fail(one.Failure().Error);
            return false;
        }
        out.push_back(n);
    }
    return true;
}

// SORT(array, [index], [order], [by column]): the lines ordered by the values at the given positions (1
// first), ascending (order 1) or descending (-1), one order for all positions or one per position; equal
// lines keep their order and empty cells go last.
TCalcValue Sort(TFunctionCall& call)
{
    std::shared_ptr<const TCalcArray> array;
    std::vector<long long> indexes, orders;
    bool byCol = false;
    if (!ArrayArgument(call, 0, array) || !IntegerList(call, 1, 1, indexes) || !IntegerList(call, 2, 1, orders) ||
        !call.Boolean(3, byCol, false))
        return call.Failure();
    const TLines lines{*array, byCol};
    for (long long index : indexes)
        if (index < 1 || index > lines.Length()) return call.Fail(TCalcError::ErrValue);
    for (long long order : orders)
        if (order != 1 && order != -1) return call.Fail(TCalcError::ErrValue);
    if (orders.size() != 1 && orders.size() != indexes.size()) return call.Fail(TCalcError::ErrValue);
    std::vector<int> picked(lines.Count());
    for (int line = 0; line < lines.Count(); ++line) picked[line] = line;
    if (!call.Context.Spend(static_cast<uint64_t>(picked.size()) * indexes.size()))
        return call.Fail(TCalcError::ErrNum);
    std::stable_sort(picked.begin(), picked.end(), [&](int a, int b) {
        for (size_t k = 0; k < indexes.size(); ++k) {
            const int at = static_cast<int>(indexes[k] - 1);
            const TCalcValue &x = lines.At(a, at), &y = lines.At(b, at);
            if (x.IsEmpty() || y.IsEmpty()) {
                if (x.IsEmpty() != y.IsEmpty()) return y.IsEmpty();
                continue;
            }
            const int order = SortOrder(x, y) * static_cast<int>(orders.size() == 1 ? orders[0] : orders[k]);
            if (order != 0) return order < 0;
        }
        return false;
    });
    return PickLines(call, lines, picked);
}

}  // namespace

void AddDynamicArrayFunctions(TFunctionTable& table)
{
    table.Add({u"UNIQUE", Unique, 1, 3, 0b1});
    table.Add({u"FILTER", Filter, 2, 3, 0b111});
    table.Add({u"SORT", Sort, 1, 4, 0b111});
}

}  // namespace varnex
