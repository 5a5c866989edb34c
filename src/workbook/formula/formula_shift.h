#pragma once
// A formula moved to another cell: its relative references follow, as the cells of a shared formula's range
// read the formula of its first cell.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "workbook/formula/formula_tree.h"

namespace varnex::formula {

// Moves the relative parts of every reference of `tree` by `rows` and `cols` ("$" parts stay; whole
// columns move only sideways, whole rows only up and down). A reference with an end moved off the grid
// becomes #REF! with its sheets.
void ShiftReferences(TFormulaTree& tree, int64_t rows, int64_t cols);

// "=" and the text of `formula` with its references moved (ShiftReferences); nullopt when the text is not a
// formula the module reads.
std::optional<std::u16string> ShiftFormulaText(std::u16string_view formula, int64_t rows, int64_t cols);

}  // namespace varnex::formula
