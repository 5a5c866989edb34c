// The arguments of one function call and the ways functions read them.
#pragma once
#include <span>
#include <string>

#include "calc/calc_context.h"
#include "calc/calc_value.h"

namespace varnex {

// A rectangle of values to index: an array, a cell reference's area or a single value.
class TValueGrid {
public:
    TValueGrid(TCalcContext& context, const TCalcValue& value);
    int Rows() const { return FRows; }
    int Cols() const { return FCols; }
    TCalcValue At(int row, int col) const;
    bool IsReference() const { return FValue.Kind == TCalcKind::Reference; }
    const TCalcValue& Source() const { return FValue; }

private:
    TCalcContext& FContext;
    const TCalcValue& FValue;
    int FRows = 1, FCols = 1;
};

class TFunctionCall {
public:
    TFunctionCall(TCalcContext& context, std::span<const TCalcValue> args) : Context(context), Args(args) {}

    TCalcContext& Context;
    std::span<const TCalcValue> Args;

    int Count() const { return static_cast<int>(Args.size()); }
    bool Has(int i) const { return i < Count() && !Args[i].IsEmpty(); }
    // Argument i as one value: a reference by implicit intersection with the formula's cell, an array by
    // its first element; Empty when missing.
    TCalcValue Scalar(int i) const;
    // Typed arguments: true with the value, or false with Failure() set to the error to return.
    bool Number(int i, double& out);
    bool Number(int i, double& out, double missing);
    bool Integer(int i, long long& out);  // truncated toward zero
    bool Integer(int i, long long& out, long long missing);
    bool Text(int i, std::u16string& out);
    bool Boolean(int i, bool& out, bool missing);
    const TCalcValue& Failure() const { return FFailure; }
    TCalcValue Fail(TCalcError error)
    {
        FFailure = TCalcValue::MakeError(error);
        return FFailure;
    }

    // Visits the numbers of the arguments as SUM does: numbers, booleans and number texts given directly,
    // only numbers inside references and arrays; the first error stops it (false, Failure() set).
    template <class F>
    bool ForEachNumber(F&& visit);
    // Visits every value of argument i (cells of a reference that hold a value, elements of an array, or
    // the value itself) with fromRange telling whether it came from a reference or array.
    template <class F>
    bool ForEachValue(int i, F&& visit);

private:
    TCalcValue FFailure;
};

// The single value of a reference by implicit intersection with a cell: the cell itself, the cell of a
// one-column area in that cell's row, or of a one-row area in its column; #VALUE! otherwise.
TCalcValue ImplicitIntersection(TCalcContext& context, const TCalcValue& reference, const TCellPosition& at);

template <class F>
bool TFunctionCall::ForEachValue(int i, F&& visit)
{
    const TCalcValue& arg = Args[i];
    if (arg.Kind == TCalcKind::Reference) {
        for (int a = 0; a < arg.AreaCount(); ++a) {
            const bool done = Context.ForEachCell(
                arg.AreaAt(a), [&](const TCellPosition&, const TCalcValue& v) { return visit(v, true); });
            if (!done) return false;
        }
        return true;
    }
    if (arg.Kind == TCalcKind::Array) {
        for (const TCalcValue& v : arg.Array->Values)
            if (!visit(v, true)) return false;
        return true;
    }
    return visit(arg, false);
}

template <class F>
bool TFunctionCall::ForEachNumber(F&& visit)
{
    for (int i = 0; i < Count(); ++i) {
        bool ok = ForEachValue(i, [&](const TCalcValue& v, bool fromRange) {
            switch (v.Kind) {
            case TCalcKind::Number: visit(v.Number); return true;
            case TCalcKind::Error: Fail(v.Error); return false;
            case TCalcKind::Boolean:
                if (!fromRange) visit(v.Boolean ? 1.0 : 0.0);
                return true;
            case TCalcKind::Text:
                if (!fromRange) {
                    double n = 0;
                    TFunctionCall probe(Context, std::span<const TCalcValue>(&v, 1));
                    if (!probe.Number(0, n)) {
                        FFailure = probe.Failure();
                        return false;
                    }
                    visit(n);
                }
                return true;
            default: return true;
            }
        });
        if (!ok) return false;
    }
    return true;
}

}  // namespace varnex
