#include "workbook/formula/formula_shift.h"

#include "workbook/formula/formula_text.h"

namespace varnex::formula {

namespace {

// One coordinate moved when it is relative; false when it leaves [0, limit).
bool Move(uint32_t& at, bool absolute, int64_t by, uint32_t limit)
{
    if (absolute) return true;
    const int64_t moved = int64_t(at) + by;
    if (moved < 0 || moved >= int64_t(limit)) return false;
    at = uint32_t(moved);
    return true;
}

bool MoveCell(TCellAddress& cell, int64_t rows, int64_t cols, bool moveRow, bool moveCol)
{
    return (!moveRow || Move(cell.Row, cell.RowAbsolute, rows, kMaxRows)) &&
           (!moveCol || Move(cell.Col, cell.ColAbsolute, cols, kMaxColumns));
}

}  // namespace

void ShiftReferences(TFormulaTree& tree, int64_t rows, int64_t cols)
{
    for (TNodeIndex i = 0; i < tree.NodeCount(); ++i) {
        TNode& node = tree.MutableNode(i);
        const bool moveRow = node.Kind != TNodeKind::WholeColumns;
        const bool moveCol = node.Kind != TNodeKind::WholeRows;
        switch (node.Kind) {
        case TNodeKind::Cell:
        case TNodeKind::Area:
        case TNodeKind::WholeColumns:
        case TNodeKind::WholeRows:
            if (!MoveCell(node.First, rows, cols, moveRow, moveCol) ||
                !MoveCell(node.Last, rows, cols, moveRow, moveCol))
                node.Kind = TNodeKind::ReferenceError;
            break;
        default: break;
        }
    }
}

std::optional<std::u16string> ShiftFormulaText(std::u16string_view formula, int64_t rows, int64_t cols)
{
    TFormulaTree tree;
    if (!ParseFormula(formula, tree).Ok()) return std::nullopt;
    ShiftReferences(tree, rows, cols);
    return PrintFormula(tree);
}

}  // namespace varnex::formula
