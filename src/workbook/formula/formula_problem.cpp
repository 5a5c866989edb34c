#include "workbook/formula/formula_problem.h"

namespace varnex::formula {

std::u16string_view ProblemText(TFormulaProblem problem)
{
    switch (problem) {
    case TFormulaProblem::None: return u"";
    case TFormulaProblem::Syntax: return u"The formula text is not a formula.";
    case TFormulaProblem::TooLong: return u"The formula is longer than 8,192 characters.";
    case TFormulaProblem::TooManyNodes: return u"The formula has more than 16,384 operands and operators.";
    case TFormulaProblem::TooManyArguments: return u"A function in the formula has more than 255 arguments.";
    case TFormulaProblem::TooDeeplyNested:
        return u"The formula nests functions past 64 levels or parentheses past 255 levels.";
    case TFormulaProblem::TextConstantTooLong: return u"A text in the formula is longer than 255 characters.";
    case TFormulaProblem::ReferenceOutOfRange: return u"The formula refers to a cell beyond the sheet.";
    case TFormulaProblem::ArrayNotRectangular: return u"The rows of an array in the formula differ in length.";
    case TFormulaProblem::UnknownFunction: return u"The formula calls a function the file format cannot name.";
    case TFormulaProblem::WrongArgumentCount:
        return u"The formula calls a function with the wrong number of arguments.";
    case TFormulaProblem::NotInFormat: return u"The file format cannot hold this formula.";
    case TFormulaProblem::UnknownSheet: return u"The formula refers to a sheet the workbook does not have.";
    case TFormulaProblem::UnknownName: return u"The formula uses a name the workbook does not define.";
    case TFormulaProblem::BadTokens: return u"The stored formula is damaged.";
    }
    return u"";
}

}  // namespace varnex::formula
