#include "calc/function_call.h"

#include <cmath>

#include "calc/calc_coercion.h"

namespace varnex {

TCalcValue ImplicitIntersection(TCalcContext& context, const TCalcValue& reference, const TCellPosition& at)
{
    if (reference.Kind != TCalcKind::Reference || reference.AreaCount() != 1)
        return TCalcValue::MakeError(TCalcError::ErrValue);
    const TCalcArea& a = reference.Area;
    if (a.FirstSheet != a.LastSheet) return TCalcValue::MakeError(TCalcError::ErrValue);
    if (a.IsCell()) return context.CellValue({a.FirstSheet, a.FirstRow, a.FirstCol});
    if (a.FirstCol == a.LastCol && at.Row >= a.FirstRow && at.Row <= a.LastRow)
        return context.CellValue({a.FirstSheet, at.Row, a.FirstCol});
    if (a.FirstRow == a.LastRow && at.Col >= a.FirstCol && at.Col <= a.LastCol)
        return context.CellValue({a.FirstSheet, a.FirstRow, at.Col});
    return TCalcValue::MakeError(TCalcError::ErrValue);
}

TValueGrid::TValueGrid(TCalcContext& context, const TCalcValue& value) : FContext(context), FValue(value)
{
    if (value.Kind == TCalcKind::Array) {
        FRows = value.Array->Rows;
        FCols = value.Array->Cols;
    } else if (value.Kind == TCalcKind::Reference) {
        FRows = value.Area.Rows();
        FCols = value.Area.Cols();
    }
}

TCalcValue TValueGrid::At(int row, int col) const
{
    if (FValue.Kind == TCalcKind::Array) return FValue.Array->At(row, col);
    if (FValue.Kind == TCalcKind::Reference)
        return FContext.CellValue({FValue.Area.FirstSheet, FValue.Area.FirstRow + row, FValue.Area.FirstCol + col});
    return FValue;
}

TCalcValue TFunctionCall::Scalar(int i) const
{
    if (i >= Count()) return {};
    const TCalcValue& arg = Args[i];
    if (arg.Kind == TCalcKind::Reference) return ImplicitIntersection(Context, arg, Context.FormulaCell());
    if (arg.Kind == TCalcKind::Array)
        return arg.Array->Values.empty() ? TCalcValue::MakeError(TCalcError::ErrValue) : arg.Array->Values[0];
    return arg;
}

bool TFunctionCall::Number(int i, double& out)
{
    const TCalcValue v = ToNumber(Scalar(i), Context.Date1904());
    if (v.IsError()) {
        FFailure = v;
        return false;
    }
    out = v.Number;
    return true;
}

bool TFunctionCall::Number(int i, double& out, double missing)
{
    if (!Has(i)) {
        out = missing;
        return true;
    }
    return Number(i, out);
}

bool TFunctionCall::Integer(int i, long long& out)
{
    double d = 0;
    if (!Number(i, d)) return false;
    if (!(std::fabs(d) < 9.0e15)) {
        Fail(TCalcError::ErrNum);
        return false;
    }
    out = static_cast<long long>(std::trunc(d));
    return true;
}

bool TFunctionCall::Integer(int i, long long& out, long long missing)
{
    if (!Has(i)) {
        out = missing;
        return true;
    }
    return Integer(i, out);
}

bool TFunctionCall::Text(int i, std::u16string& out)
{
    TCalcValue v = ToText(Scalar(i));
    if (v.IsError()) {
        FFailure = v;
        return false;
    }
    out = std::move(v.Text);
    return true;
}

bool TFunctionCall::Boolean(int i, bool& out, bool missing)
{
    if (!Has(i)) {
        out = missing;
        return true;
    }
    const TCalcValue v = ToBoolean(Scalar(i));
    if (v.IsError()) {
        FFailure = v;
        return false;
    }
    out = v.Boolean;
    return true;
}

}  // namespace varnex
