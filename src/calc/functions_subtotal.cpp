// SUBTOTAL: one of eleven aggregates over references, leaving out the cells that hold SUBTOTAL formulas
// themselves (so totals of subtotals do not count twice) and, for function numbers from 101 on, hidden rows.
#include <memory>
#include <string>
#include <vector>

#include "calc/function_table.h"
#include "calc/text_fold.h"
#include "workbook/workbook.h"

namespace varnex {

namespace {

// Whether the cell's formula calls SUBTOTAL (or AGGREGATE, which subtotals also skip).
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
    const TWorkbook* book = call.Context.Workbook();
    std::vector<TCalcValue> kept;
    for (int i = 1; i < call.Count(); ++i) {
        const TCalcValue& arg = call.Args[i];
        if (arg.Kind != TCalcKind::Reference) return call.Fail(TCalcError::ErrValue);
        for (int a = 0; a < arg.AreaCount(); ++a) {
            const bool done =
                call.Context.ForEachCell(arg.AreaAt(a), [&](const TCellPosition& at, const TCalcValue& v) {
                    if (book && (HoldsSubtotal(*book, at) || (skipHidden && RowHidden(*book, at)))) return true;
                    kept.push_back(v);
                    return call.Context.Spend(1);
                });
            if (!done) return call.Fail(TCalcError::ErrNum);
        }
    }
    auto array = std::make_shared<TCalcArray>(kept.empty() ? 0 : 1, static_cast<int>(kept.size()));
    array->Values = std::move(kept);
    const TCalcValue argument = TCalcValue::MakeArray(std::move(array));
    TFunctionCall inner(call.Context, std::span<const TCalcValue>(&argument, 1));
    return FindFunction(functions[index])->Body(inner);
}

// No pivot tables are computed: every request names data that is not there.
TCalcValue GetPivotData(TFunctionCall& call) { return call.Fail(TCalcError::ErrRef); }

}  // namespace

void AddSubtotalFunctions(TFunctionTable& table)
{
    table.Add({u"SUBTOTAL", Subtotal, 2, kManyArgs});
    table.Add({u"GETPIVOTDATA", GetPivotData, 2, kManyArgs});
}

}  // namespace varnex
