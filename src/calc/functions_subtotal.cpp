// SUBTOTAL and AGGREGATE: an aggregate over references, leaving out the cells that hold SUBTOTAL or
// AGGREGATE formulas themselves (so totals of subtotals do not count twice) and, when asked, hidden rows
// and (AGGREGATE) error values.
#include <memory>
#include <string>
#include <vector>

#include "calc/function_table.h"
#include "calc/text_fold.h"
#include "workbook/workbook.h"

namespace varnex {

namespace {

// Whether the cell's formula calls SUBTOTAL or AGGREGATE.
bool HoldsSubtotal(const TWorkbook& book, const TCellPosition& at)
{
    const TCellList& cells = book.Sheet(at.Sheet).Cells;
    const TCell* cell = cells.Find(static_cast<uint32_t>(at.Row), static_cast<uint16_t>(at.Col));
    if (!cell || cell->Kind != TCellKind::Formula || cell->FormulaIndex >= cells.Formulas().Count()) return false;
    const std::u16string text = UpperCase(cells.Formulas().Text(cell->FormulaIndex));
    return text.find(u"SUBTOTAL(") != std::u16string::npos || text.find(u"AGGREGATE(") != std::u16string::npos;
}

bool RowHidden(const TWorkbook& book, const TCellPosition& at)
{
    const TRow* row = book.Sheet(at.Sheet).Cells.Row(static_cast<uint32_t>(at.Row));
    return row && row->Record.Hidden;
}

// What an aggregate leaves out of the values it is given.
struct TLeaveOut {
    bool Subtotals = false;   // cells holding SUBTOTAL or AGGREGATE formulas
    bool HiddenRows = false;  // cells in hidden rows
    bool Errors = false;      // error values
};

// Appends the values of a reference (the cells that hold one), of an array or a single value that are not
// left out; false when the recalculation's budget is spent.
bool KeepValues(TFunctionCall& call, const TCalcValue& arg, const TLeaveOut& leave, std::vector<TCalcValue>& kept)
{
    if (arg.Kind == TCalcKind::Reference) {
        const TWorkbook* book = call.Context.Workbook();
        for (int a = 0; a < arg.AreaCount(); ++a) {
            const bool done =
                call.Context.ForEachCell(arg.AreaAt(a), [&](const TCellPosition& at, const TCalcValue& v) {
                    if (leave.Errors && v.IsError()) return true;
                    if (book &&
                        ((leave.Subtotals && HoldsSubtotal(*book, at)) || (leave.HiddenRows && RowHidden(*book, at))))
                        return true;
                    kept.push_back(v);
                    return call.Context.Spend(1);
                });
            if (!done) return false;
        }
        return true;
    }
    if (arg.Kind == TCalcKind::Array) {
        if (!call.Context.Spend(arg.Array->Values.size())) return false;
        for (const TCalcValue& v : arg.Array->Values)
            if (!(leave.Errors && v.IsError())) kept.push_back(v);
        return true;
    }
    if (!(leave.Errors && arg.IsError())) kept.push_back(arg);
    return true;
}

// The function of that name given the kept values as one array, and `k` after it when there is one.
TCalcValue ApplyToKept(TFunctionCall& call, std::u16string_view function, std::vector<TCalcValue> kept,
                       const TCalcValue* k = nullptr)
{
    auto array = std::make_shared<TCalcArray>(kept.empty() ? 0 : 1, static_cast<int>(kept.size()));
    array->Values = std::move(kept);
    const TCalcValue arguments[] = {TCalcValue::MakeArray(std::move(array)), k ? *k : TCalcValue()};
    TFunctionCall inner(call.Context, std::span<const TCalcValue>(arguments, k ? 2 : 1));
    return FindFunction(function)->Body(inner);
}

TCalcValue Subtotal(TFunctionCall& call)
{
    double number = 0;
    if (!call.Number(0, number)) return call.Failure();
    static const std::u16string_view functions[] = {u"AVERAGE", u"COUNT",  u"COUNTA", u"MAX", u"MIN", u"PRODUCT",
                                                    u"STDEV",   u"STDEVP", u"SUM",    u"VAR", u"VARP"};
    const int code = static_cast<int>(number);
    const bool skipHidden = code > 100;
    const int index = (skipHidden ? code - 100 : code) - 1;
    if (number != code || index < 0 || index >= static_cast<int>(std::size(functions)))
        return call.Fail(TCalcError::ErrValue);
    const TLeaveOut leave{true, skipHidden, false};
    std::vector<TCalcValue> kept;
    for (int i = 1; i < call.Count(); ++i) {
        if (call.Args[i].Kind != TCalcKind::Reference) return call.Fail(TCalcError::ErrValue);
        if (!KeepValues(call, call.Args[i], leave, kept)) return call.Fail(TCalcError::ErrNum);
    }
    return ApplyToKept(call, functions[index], std::move(kept));
}

bool ThreeDimensional(const TCalcValue& v)
{
    if (v.Kind != TCalcKind::Reference) return false;
    for (int a = 0; a < v.AreaCount(); ++a)
        if (v.AreaAt(a).FirstSheet != v.AreaAt(a).LastSheet) return true;
    return false;
}

// AGGREGATE(function, options, ref1, ...) for functions 1 to 13 and AGGREGATE(function, options, array, k)
// for 14 to 19. Options 0 to 3 leave out nested subtotals, 4 to 7 do not; the 1 bit leaves out hidden
// rows, the 2 bit error values.
TCalcValue Aggregate(TFunctionCall& call)
{
    static const std::u16string_view functions[] = {
        u"AVERAGE",        u"COUNT",        u"COUNTA",         u"MAX",         u"MIN",
        u"PRODUCT",        u"STDEV.S",      u"STDEV.P",        u"SUM",         u"VAR.S",
        u"VAR.P",          u"MEDIAN",       u"MODE.SNGL",      u"LARGE",       u"SMALL",
        u"PERCENTILE.INC", u"QUARTILE.INC", u"PERCENTILE.EXC", u"QUARTILE.EXC"};
    constexpr long long kFirstWithK = 14;
    long long number = 0, option = 0;
    if (!call.Integer(0, number) || !call.Integer(1, option, 0)) return call.Failure();
    if (number < 1 || number > static_cast<long long>(std::size(functions)) || option < 0 || option > 7)
        return call.Fail(TCalcError::ErrValue);
    const bool withK = number >= kFirstWithK;
    if (withK && (call.Count() != 4 || !call.Has(3))) return call.Fail(TCalcError::ErrValue);
    const TLeaveOut leave{option < 4, (option & 1) != 0, (option & 2) != 0};
    const int last = withK ? 2 : call.Count() - 1;
    std::vector<TCalcValue> kept;
    for (int i = 2; i <= last; ++i) {
        if (ThreeDimensional(call.Args[i])) return call.Fail(TCalcError::ErrValue);
        if (!KeepValues(call, call.Args[i], leave, kept)) return call.Fail(TCalcError::ErrNum);
    }
    return ApplyToKept(call, functions[number - 1], std::move(kept), withK ? &call.Args[3] : nullptr);
}

// No pivot tables are computed: every request names data that is not there.
TCalcValue GetPivotData(TFunctionCall& call) { return call.Fail(TCalcError::ErrRef); }

}  // namespace

void AddSubtotalFunctions(TFunctionTable& table)
{
    table.Add({u"SUBTOTAL", Subtotal, 2, kManyArgs});
    table.Add({u"AGGREGATE", Aggregate, 3, kManyArgs, 0b100});
    table.Add({u"GETPIVOTDATA", GetPivotData, 2, kManyArgs});
}

}  // namespace varnex
