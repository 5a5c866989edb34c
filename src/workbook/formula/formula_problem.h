#pragma once
// Why a formula was refused: one per cell, never an exception, so one bad formula costs only its own cell.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace varnex::formula {

enum class TFormulaProblem : uint8_t {
    None,
    Syntax,               // the text is not a formula
    TooLong,              // more than kMaxFormulaLength characters
    TooManyNodes,         // more than kMaxFormulaNodes operands and operators
    TooManyArguments,     // a function with more than kMaxFunctionArguments arguments
    TooDeeplyNested,      // functions or parentheses nested past their limits
    TextConstantTooLong,  // a "text" constant past kMaxTextConstant characters
    ReferenceOutOfRange,  // a row or column past the grid
    ArrayNotRectangular,  // rows of an array constant of different lengths
    UnknownFunction,      // a call the writing format cannot name
    WrongArgumentCount,   // a built-in function called with too few or too many arguments
    NotInFormat,          // something the writing format cannot hold (a structured or external reference)
    UnknownSheet,         // a sheet the workbook does not have
    UnknownName,          // a defined name the workbook does not have
    BadTokens,            // stored tokens that do not make an expression
};

// The message of a problem, as a warning shows it.
std::u16string_view ProblemText(TFormulaProblem problem);

// A problem and where in the text (or token bytes) it was found.
struct TFormulaOutcome {
    TFormulaProblem Problem = TFormulaProblem::None;
    size_t Position = 0;
    bool Ok() const { return Problem == TFormulaProblem::None; }
};

}  // namespace varnex::formula
