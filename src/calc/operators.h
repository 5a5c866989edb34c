// The operators of formulas on values: arithmetic, text concatenation and comparison, on single values and
// element by element on arrays.
#pragma once
#include "calc/calc_value.h"
#include "workbook/formula/formula_tree.h"

namespace varnex {

using formula::TOperator;

// One operator on two single values (no arrays or references): numbers for arithmetic (texts that read as
// numbers, booleans as 0 and 1, empty as 0), texts for "&", the comparison order for comparisons; an error
// operand is the result, the left one first.
TCalcValue ApplyOperator(TOperator op, const TCalcValue& left, const TCalcValue& right, bool date1904);
// Unary minus and percent.
TCalcValue Negate(const TCalcValue& value, bool date1904);
TCalcValue Percent(const TCalcValue& value, bool date1904);

// Element by element when either side is an array: a single value or a one-row or one-column array is
// stretched over the other side; positions outside a smaller array give #N/A.
TCalcValue ApplyOperatorToArrays(TOperator op, const TCalcValue& left, const TCalcValue& right, bool date1904);

}  // namespace varnex
