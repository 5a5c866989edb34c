#pragma once
// Formula text to a syntax tree and back: the one grammar of the engine's formulas. Both directions are
// iterative, and the parser keeps to the bounds of formula_tree.h, so no text can make them recurse, run
// long or take memory beyond a small multiple of its length.
#include <string>
#include <string_view>

#include "workbook/formula/formula_problem.h"
#include "workbook/formula/formula_tree.h"

namespace varnex::formula {

// Parses "=SUM(A1:B2)*2" (the "=" is optional) into `tree`, which is cleared first. On a problem the tree
// is left empty. Function names are looked up in the built-in table (FunctionId) but unknown ones are kept;
// names, sheets and tables are not checked against any workbook.
TFormulaOutcome ParseFormula(std::u16string_view text, TFormulaTree& tree);

// "=" and the text of the tree: the parentheses it holds, plus those its shape needs (a tree built from
// tokens may have none). Empty for an empty tree.
std::u16string PrintFormula(const TFormulaTree& tree);

}  // namespace varnex::formula
