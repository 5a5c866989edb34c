#pragma once
// The syntax tree of one formula: nodes in a flat arena, children by index, texts in a pool. Nothing in it
// owns another node, so destroying or walking a tree of any shape never recurses.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/cell_value.h"

namespace varnex::formula {

using TNodeIndex = uint32_t;
using TTextIndex = uint32_t;
constexpr TNodeIndex kNoNode = UINT32_MAX;
constexpr TTextIndex kNoText = UINT32_MAX;

// Bounds of the module. A formula past any of them is refused with its own problem (formula_problem.h).
constexpr size_t kMaxFormulaLength = 8192;  // characters after the "="
constexpr size_t kMaxFormulaNodes = 16384;
constexpr size_t kMaxFunctionArguments = 255;
constexpr size_t kMaxFunctionNesting = 64;  // function calls inside function calls
constexpr size_t kMaxParenNesting = 255;    // parentheses inside parentheses
constexpr size_t kMaxTextConstant = 255;    // characters of a "text" constant
constexpr uint32_t kMaxRows = 1048576;      // the larger grid; a format with a smaller one checks on writing
constexpr uint32_t kMaxColumns = 16384;

enum class TNodeKind : uint8_t {
    Number,               // Number
    Text,                 // Text: the constant without its quotes
    Boolean,              // Boolean
    Error,                // Error: #DIV/0! and the others
    Missing,              // an argument left out: SUM(1,,2)
    Array,                // {1,2;3,4}: ArrayRows x ArrayCols children, row by row, each Number/Text/Boolean/Error
    Cell,                 // A1, $A$1, Sheet1!A1: First
    Area,                 // A1:B2: First and Last
    WholeColumns,         // A:C, $A:$C: the columns of First and Last (rows unused)
    WholeRows,            // 1:3: the rows of First and Last (columns unused)
    ReferenceError,       // Sheet1!#REF!: a reference that was deleted, with its sheets when it had any
    Name,                 // a defined name: Text
    StructuredReference,  // Table1[Column]: Text is the whole reference; no binary format holds it
    Function,             // Text is the name as written (with "_xlfn." when it had it); children are the arguments
    Unary,                // Op: Plus or Minus, one child
    Percent,              // one child
    Binary,               // Op: arithmetic, comparison, Range, Union or Intersection; two children
    Paren,                // parentheses the text had, one child
};

enum class TOperator : uint8_t {
    None,
    Plus,  // unary
    Minus,
    Add,
    Subtract,
    Multiply,
    Divide,
    Power,
    Concat,
    Less,
    LessEqual,
    Equal,
    GreaterEqual,
    Greater,
    NotEqual,
    Range,         // ":"
    Union,         // ","
    Intersection,  // " "
};

// One end of a reference: 0-based, as the cell it means (never an offset), with the "$" flags.
struct TCellAddress {
    uint32_t Row = 0;
    uint32_t Col = 0;
    bool RowAbsolute = false;
    bool ColAbsolute = false;
    bool operator==(const TCellAddress&) const = default;
};

// Function id of the built-in table (formula_functions.h) for functions it does not know.
constexpr uint16_t kNoFunctionId = UINT16_MAX;

struct TNode {
    TNodeKind Kind = TNodeKind::Number;
    TOperator Op = TOperator::None;
    bool Boolean = false;
    TFlxFormulaErrorValue Error = TFlxFormulaErrorValue::ErrNull;
    uint16_t FunctionId = kNoFunctionId;  // Function: its id in the built-in table (formula_functions.h)
    double Number = 0;
    TTextIndex Text = kNoText;
    // References: the sheets (FirstSheet == LastSheet for one, both kNoText on the formula's own sheet) and
    // the other workbook ("[1]") when there is one.
    TTextIndex Book = kNoText;
    TTextIndex FirstSheet = kNoText;
    TTextIndex LastSheet = kNoText;
    TCellAddress First;
    TCellAddress Last;
    uint32_t ArrayRows = 0;
    uint32_t ArrayCols = 0;
    // Children: ChildCount entries of the tree's child list from FirstChild.
    uint32_t FirstChild = 0;
    uint32_t ChildCount = 0;

    bool IsReference() const
    {
        return Kind == TNodeKind::Cell || Kind == TNodeKind::Area || Kind == TNodeKind::WholeColumns ||
               Kind == TNodeKind::WholeRows || Kind == TNodeKind::ReferenceError;
    }
    bool HasSheet() const { return FirstSheet != kNoText; }
};

// A tree is built bottom-up: children first, then the node that takes them (AddNode with their indices).
// The last node added is the root unless SetRoot says otherwise.
class TFormulaTree {
public:
    TNodeIndex Root() const { return FRoot; }
    bool Empty() const { return FRoot == kNoNode; }
    size_t NodeCount() const { return FNodes.size(); }
    const TNode& Node(TNodeIndex index) const { return FNodes[index]; }
    // A node to change in place (its kind, operator, values, sheets or addresses; not its children).
    TNode& MutableNode(TNodeIndex index) { return FNodes[index]; }
    std::span<const TNodeIndex> Children(const TNode& node) const
    {
        return std::span<const TNodeIndex>(FChildren).subspan(node.FirstChild, node.ChildCount);
    }
    TNodeIndex Child(const TNode& node, uint32_t i) const { return FChildren[node.FirstChild + i]; }
    std::u16string_view Text(TTextIndex index) const
    {
        return index == kNoText ? std::u16string_view() : std::u16string_view(FTexts[index]);
    }

    // Adds a node with the given children (already in the tree) and makes it the root; kNoNode when the
    // tree already holds kMaxFormulaNodes nodes.
    TNodeIndex AddNode(TNode node, std::span<const TNodeIndex> children = {});
    TTextIndex AddText(std::u16string text);
    void SetRoot(TNodeIndex index) { FRoot = index; }
    void Clear();

private:
    std::vector<TNode> FNodes;
    std::vector<TNodeIndex> FChildren;
    std::vector<std::u16string> FTexts;
    TNodeIndex FRoot = kNoNode;
};

}  // namespace varnex::formula
