#include "calc/operators.h"

#include <cmath>

#include "calc/calc_coercion.h"

namespace varnex {

namespace {

TCalcValue Arithmetic(TOperator op, double a, double b)
{
    double r = 0;
    switch (op) {
    case TOperator::Add: r = a + b; break;
    case TOperator::Subtract: r = a - b; break;
    case TOperator::Multiply: r = a * b; break;
    case TOperator::Divide:
        if (b == 0) return TCalcValue::MakeError(TCalcError::ErrDiv0);
        r = a / b;
        break;
    case TOperator::Power:
        if (a == 0 && b == 0) return TCalcValue::MakeError(TCalcError::ErrNum);
        if (a == 0 && b < 0) return TCalcValue::MakeError(TCalcError::ErrDiv0);
        r = std::pow(a, b);
        break;
    default: return TCalcValue::MakeError(TCalcError::ErrValue);
    }
    if (!std::isfinite(r)) return TCalcValue::MakeError(TCalcError::ErrNum);
    // A sum or difference that cancels to within the last digits of its operands is zero, as shown.
    if ((op == TOperator::Add || op == TOperator::Subtract) && r != 0 &&
        std::fabs(r) < std::max(std::fabs(a), std::fabs(b)) * 1e-15)
        r = 0;
    return TCalcValue::MakeNumber(r);
}

const TCalcValue& ElementAt(const TCalcValue& v, int row, int col, const TCalcValue& missing)
{
    if (v.Kind != TCalcKind::Array) return v;
    const TCalcArray& a = *v.Array;
    const int r = a.Rows == 1 ? 0 : row, c = a.Cols == 1 ? 0 : col;
    if (r >= a.Rows || c >= a.Cols) return missing;
    return a.At(r, c);
}

}  // namespace

TCalcValue ApplyOperator(TOperator op, const TCalcValue& left, const TCalcValue& right, bool date1904)
{
    if (left.IsError()) return left;
    if (right.IsError()) return right;
    if (op == TOperator::Concat) {
        const TCalcValue a = ToText(left), b = ToText(right);
        if (a.IsError()) return a;
        if (b.IsError()) return b;
        if (a.Text.size() + b.Text.size() > 32767) return TCalcValue::MakeError(TCalcError::ErrValue);
        return TCalcValue::MakeText(a.Text + b.Text);
    }
    if (op >= TOperator::Less) {
        const TCompareResult c = Compare(left, right);
        if (c.Failed) return TCalcValue::MakeError(c.Error);
        switch (op) {
        case TOperator::Less: return TCalcValue::MakeBoolean(c.Order < 0);
        case TOperator::LessEqual: return TCalcValue::MakeBoolean(c.Order <= 0);
        case TOperator::Equal: return TCalcValue::MakeBoolean(c.Order == 0);
        case TOperator::GreaterEqual: return TCalcValue::MakeBoolean(c.Order >= 0);
        case TOperator::Greater: return TCalcValue::MakeBoolean(c.Order > 0);
        default: return TCalcValue::MakeBoolean(c.Order != 0);
        }
    }
    const TCalcValue a = ToNumber(left, date1904), b = ToNumber(right, date1904);
    if (a.IsError()) return a;
    if (b.IsError()) return b;
    return Arithmetic(op, a.Number, b.Number);
}

TCalcValue Negate(const TCalcValue& value, bool date1904)
{
    const TCalcValue n = ToNumber(value, date1904);
    return n.IsError() ? n : TCalcValue::MakeNumber(-n.Number);
}

TCalcValue Percent(const TCalcValue& value, bool date1904)
{
    const TCalcValue n = ToNumber(value, date1904);
    return n.IsError() ? n : TCalcValue::MakeNumber(n.Number / 100);
}

TCalcValue ApplyOperatorToArrays(TOperator op, const TCalcValue& left, const TCalcValue& right, bool date1904)
{
    if (left.Kind != TCalcKind::Array && right.Kind != TCalcKind::Array)
        return ApplyOperator(op, left, right, date1904);
    auto rowsOf = [](const TCalcValue& v) { return v.Kind == TCalcKind::Array ? v.Array->Rows : 1; };
    auto colsOf = [](const TCalcValue& v) { return v.Kind == TCalcKind::Array ? v.Array->Cols : 1; };
    const int rows = std::max(rowsOf(left), rowsOf(right)), cols = std::max(colsOf(left), colsOf(right));
    const TCalcValue missing = TCalcValue::MakeError(TCalcError::ErrNA);
    auto out = std::make_shared<TCalcArray>(rows, cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            out->At(r, c) =
                ApplyOperator(op, ElementAt(left, r, c, missing), ElementAt(right, r, c, missing), date1904);
    return TCalcValue::MakeArray(out);
}

}  // namespace varnex
