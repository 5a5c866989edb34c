// Logical functions.
#include "calc/calc_coercion.h"
#include "calc/function_table.h"

namespace varnex {

namespace {

TCalcValue If(TFunctionCall& call)
{
    bool condition = false;
    if (!call.Boolean(0, condition, false)) return call.Failure();
    const int branch = condition ? 1 : 2;
    if (branch >= call.Count()) return TCalcValue::MakeBoolean(condition);
    if (call.Args[branch].IsEmpty()) return TCalcValue::MakeNumber(0);
    return call.Args[branch];
}

// AND and OR: booleans and numbers count, texts in references are skipped, a text given directly fails.
// Walks the logical values of every argument (empty cells and texts of ranges skipped), giving each to
// `take`. False when an argument fails, which the call then holds, or when none was logical (#VALUE!).
template <typename TTake>
bool ForEachLogical(TFunctionCall& call, TTake take)
{
    bool any = false;
    for (int i = 0; i < call.Count(); ++i) {
        const bool ok = call.ForEachValue(i, [&](const TCalcValue& v, bool fromRange) {
            if (v.IsError()) {
                call.Fail(v.Error);
                return false;
            }
            if (v.IsEmpty() || (v.IsText() && fromRange)) return true;
            const TCalcValue b = ToBoolean(v);
            if (b.IsError()) {
                call.Fail(b.Error);
                return false;
            }
            any = true;
            take(b.Boolean);
            return true;
        });
        if (!ok) return false;
    }
    if (!any) call.Fail(TCalcError::ErrValue);
    return any;
}

template <bool IsAnd>
TCalcValue AndOr(TFunctionCall& call)
{
    bool result = IsAnd;
    if (!ForEachLogical(call, [&](bool b) { result = IsAnd ? (result && b) : (result || b); })) return call.Failure();
    return TCalcValue::MakeBoolean(result);
}

TCalcValue Xor(TFunctionCall& call)
{
    int trues = 0;
    if (!ForEachLogical(call, [&](bool b) { trues += b; })) return call.Failure();
    return TCalcValue::MakeBoolean(trues % 2 == 1);
}

TCalcValue Not(TFunctionCall& call)
{
    bool v = false;
    if (!call.Boolean(0, v, false)) return call.Failure();
    return TCalcValue::MakeBoolean(!v);
}

TCalcValue True(TFunctionCall&) { return TCalcValue::MakeBoolean(true); }
TCalcValue False(TFunctionCall&) { return TCalcValue::MakeBoolean(false); }

TCalcValue IfError(TFunctionCall& call)
{
    const TCalcValue v = call.Scalar(0);
    if (v.IsError()) return call.Args[1].IsEmpty() ? TCalcValue::MakeNumber(0) : call.Args[1];
    return call.Args[0].Kind == TCalcKind::Reference ? v : call.Args[0];
}

TCalcValue IfNa(TFunctionCall& call)
{
    const TCalcValue v = call.Scalar(0);
    if (v.IsError() && v.Error == TCalcError::ErrNA)
        return call.Args[1].IsEmpty() ? TCalcValue::MakeNumber(0) : call.Args[1];
    return call.Args[0].Kind == TCalcKind::Reference ? v : call.Args[0];
}

TCalcValue Ifs(TFunctionCall& call)
{
    if (call.Count() % 2 != 0) return call.Fail(TCalcError::ErrNA);
    for (int i = 0; i + 1 < call.Count(); i += 2) {
        bool condition = false;
        if (!call.Boolean(i, condition, false)) return call.Failure();
        if (condition) return call.Args[i + 1];
    }
    return call.Fail(TCalcError::ErrNA);
}

TCalcValue Switch(TFunctionCall& call)
{
    const TCalcValue subject = call.Scalar(0);
    if (subject.IsError()) return subject;
    int i = 1;
    for (; i + 1 < call.Count(); i += 2) {
        const TCompareResult c = Compare(subject, call.Scalar(i));
        if (c.Failed) return TCalcValue::MakeError(c.Error);
        if (c.Order == 0 && subject.Kind == call.Scalar(i).Kind) return call.Args[i + 1];
    }
    if (i < call.Count()) return call.Args[i];
    return call.Fail(TCalcError::ErrNA);
}

}  // namespace

void AddLogicFunctions(TFunctionTable& table)
{
    table.Add({u"IF", If, 1, 3});
    table.Add({u"AND", AndOr<true>, 1, kManyArgs});
    table.Add({u"OR", AndOr<false>, 1, kManyArgs});
    table.Add({u"XOR", Xor, 1, kManyArgs});
    table.Add({u"NOT", Not, 1, 1});
    table.Add({u"TRUE", True, 0, 0});
    table.Add({u"FALSE", False, 0, 0});
    table.Add({u"IFERROR", IfError, 2, 2});
    table.Add({u"IFNA", IfNa, 2, 2});
    table.Add({u"IFS", Ifs, 2, kManyArgs});
    table.Add({u"SWITCH", Switch, 3, kManyArgs});
}

}  // namespace varnex
