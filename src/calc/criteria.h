// Criteria of SUMIF, COUNTIF and their kin: "=5", ">=10", "<>x", "a*", or a plain value.
#pragma once
#include <string>

#include <algorithm>
#include <vector>

#include "calc/calc_value.h"

namespace varnex {

class TCriterion {
public:
    TCriterion(const TCalcValue& criterion, bool date1904);
    bool Matches(const TCalcValue& value) const;
    // The operand of a plain "equal to this number, text or boolean" criterion (what a keyed index can
    // answer); nullptr for any other.
    const TCalcValue* EqualityOperand() const;

private:
    enum class TOp : uint8_t { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };
    TOp FOp = TOp::Equal;
    TCalcValue FOperand;  // number, text, boolean, error, or Empty for "=" and "<>" alone
    bool FWildcards = false;
};

}  // namespace varnex

#include "calc/function_call.h"

namespace varnex {

// Rows and columns of an argument that can hold values: a reference clipped to its sheet's cells.
int UsedRows(TCalcContext& context, const TCalcValue& range);
int UsedCols(TCalcContext& context, const TCalcValue& range);

// Calls visit(row, col) for each offset at which every (range, criterion) pair from argument
// `firstPair` on matches; the ranges must have the shape of `shape` (else false with #VALUE!).
template <class F>
bool ForEachMatch(TFunctionCall& call, const TCalcValue& shape, int firstPair, F&& visit);

}  // namespace varnex

namespace varnex {

template <class F>
bool ForEachMatch(TFunctionCall& call, const TCalcValue& shape, int firstPair, F&& visit)
{
    TValueGrid shapeGrid(call.Context, shape);
    struct TPair {
        TValueGrid Grid;
        TCriterion Criterion;
    };
    std::vector<TPair> pairs;
    int rows = 0, cols = 0;
    for (int i = firstPair; i + 1 < call.Count(); i += 2) {
        const TCalcValue& range = call.Args[i];
        if (!range.IsRange()) {
            call.Fail(TCalcError::ErrValue);
            return false;
        }
        TValueGrid grid(call.Context, range);
        if (grid.Rows() != shapeGrid.Rows() || grid.Cols() != shapeGrid.Cols()) {
            call.Fail(TCalcError::ErrValue);
            return false;
        }
        rows = std::max(rows, UsedRows(call.Context, range));
        cols = std::max(cols, UsedCols(call.Context, range));
        pairs.push_back({grid, TCriterion(call.Scalar(i + 1), call.Context.Date1904())});
    }
    if (!call.Context.Spend(static_cast<uint64_t>(rows) * cols * pairs.size())) {
        call.Fail(TCalcError::ErrNum);
        return false;
    }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            bool all = true;
            for (const TPair& p : pairs)
                if (!p.Criterion.Matches(p.Grid.At(r, c))) {
                    all = false;
                    break;
                }
            if (all && !visit(r, c)) return false;
        }
    return true;
}

}  // namespace varnex
