// Information functions: the type of a value.
#include <cmath>

#include "calc/calc_coercion.h"
#include "calc/function_table.h"

namespace varnex {

namespace {

template <bool (*Test)(const TCalcValue&)>
TCalcValue Is(TFunctionCall& call)
{
    return TCalcValue::MakeBoolean(Test(call.Scalar(0)));
}

bool IsNumber(const TCalcValue& v) { return v.IsNumber(); }
bool IsText(const TCalcValue& v) { return v.IsText(); }
bool IsNonText(const TCalcValue& v) { return !v.IsText(); }
bool IsLogical(const TCalcValue& v) { return v.Kind == TCalcKind::Boolean; }
bool IsBlank(const TCalcValue& v) { return v.IsEmpty(); }
bool IsError(const TCalcValue& v) { return v.IsError(); }
bool IsErr(const TCalcValue& v) { return v.IsError() && v.Error != TCalcError::ErrNA; }
bool IsNa(const TCalcValue& v) { return v.IsError() && v.Error == TCalcError::ErrNA; }

TCalcValue IsRef(TFunctionCall& call) { return TCalcValue::MakeBoolean(call.Args[0].Kind == TCalcKind::Reference); }

template <bool Even>
TCalcValue IsEvenOdd(TFunctionCall& call)
{
    double v = 0;
    if (!call.Number(0, v)) return call.Failure();
    const bool even = std::fmod(std::fabs(std::trunc(v)), 2) == 0;
    return TCalcValue::MakeBoolean(Even == even);
}

TCalcValue N(TFunctionCall& call)
{
    const TCalcValue v = call.Scalar(0);
    if (v.IsNumber() || v.IsError()) return v;
    if (v.Kind == TCalcKind::Boolean) return TCalcValue::MakeNumber(v.Boolean);
    return TCalcValue::MakeNumber(0);
}

TCalcValue Na(TFunctionCall&) { return TCalcValue::MakeError(TCalcError::ErrNA); }

TCalcValue Type(TFunctionCall& call)
{
    const TCalcValue& arg = call.Args[0];
    if (arg.Kind == TCalcKind::Array || (arg.Kind == TCalcKind::Reference && !arg.Area.IsCell()))
        return TCalcValue::MakeNumber(64);
    const TCalcValue v = call.Scalar(0);
    switch (v.Kind) {
    case TCalcKind::Text: return TCalcValue::MakeNumber(2);
    case TCalcKind::Boolean: return TCalcValue::MakeNumber(4);
    case TCalcKind::Error: return TCalcValue::MakeNumber(16);
    default: return TCalcValue::MakeNumber(1);
    }
}

TCalcValue ErrorType(TFunctionCall& call)
{
    const TCalcValue v = call.Scalar(0);
    if (!v.IsError()) return TCalcValue::MakeError(TCalcError::ErrNA);
    switch (v.Error) {
    case TCalcError::ErrNull: return TCalcValue::MakeNumber(1);
    case TCalcError::ErrDiv0: return TCalcValue::MakeNumber(2);
    case TCalcError::ErrValue: return TCalcValue::MakeNumber(3);
    case TCalcError::ErrRef: return TCalcValue::MakeNumber(4);
    case TCalcError::ErrName: return TCalcValue::MakeNumber(5);
    case TCalcError::ErrNum: return TCalcValue::MakeNumber(6);
    case TCalcError::ErrNA: return TCalcValue::MakeNumber(7);
    }
    return TCalcValue::MakeError(TCalcError::ErrNA);
}

}  // namespace

void AddInformationFunctions(TFunctionTable& table)
{
    table.Add({u"ISNUMBER", Is<IsNumber>, 1, 1});
    table.Add({u"ISTEXT", Is<IsText>, 1, 1});
    table.Add({u"ISNONTEXT", Is<IsNonText>, 1, 1});
    table.Add({u"ISLOGICAL", Is<IsLogical>, 1, 1});
    table.Add({u"ISBLANK", Is<IsBlank>, 1, 1});
    table.Add({u"ISERROR", Is<IsError>, 1, 1});
    table.Add({u"ISERR", Is<IsErr>, 1, 1});
    table.Add({u"ISNA", Is<IsNa>, 1, 1});
    table.Add({u"ISREF", IsRef, 1, 1});
    table.Add({u"ISEVEN", IsEvenOdd<true>, 1, 1});
    table.Add({u"ISODD", IsEvenOdd<false>, 1, 1});
    table.Add({u"N", N, 1, 1});
    table.Add({u"NA", Na, 0, 0});
    table.Add({u"TYPE", Type, 1, 1});
    table.Add({u"ERROR.TYPE", ErrorType, 1, 1});
}

}  // namespace varnex
