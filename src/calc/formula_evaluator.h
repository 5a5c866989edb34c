// Evaluates one formula's syntax tree over a workbook's cells, without recursion: an explicit stack walks
// the tree, children before the node that takes them.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "calc/calc_context.h"
#include "calc/calc_value.h"
#include "workbook/formula/formula_tree.h"

namespace varnex {

struct TCalcFunction;

// What evaluating one formula met besides its value.
struct TEvaluationNotes {
    bool Volatile = false;                // it called a volatile function
    std::vector<std::u16string> Unknown;  // functions it called that the engine does not have
};

// Resolves what the tree names outside itself: sheets and defined names.
class TNameResolver {
public:
    virtual ~TNameResolver() = default;
    // The tree of a defined name visible from `sheet` (its own names first, then the workbook's), or
    // nullptr when there is none.
    virtual const formula::TFormulaTree* DefinedName(std::u16string_view name, int sheet) = 0;
};

class TFormulaEvaluator {
public:
    TFormulaEvaluator(TCalcContext& context, TNameResolver& names) : FContext(context), FNames(names) {}

    // The value of the formula in `cell`: a reference becomes the value of the cell it meets by implicit
    // intersection, an array its first element, an empty cell 0.
    TCalcValue EvaluateCell(const formula::TFormulaTree& tree, TEvaluationNotes& notes);
    // The value of an array formula, evaluated as arrays throughout: an array, a single value or (from a
    // reference) the array of the referenced cells' values.
    TCalcValue EvaluateArray(const formula::TFormulaTree& tree, TEvaluationNotes& notes);
    // The value of a tree as it stands (references stay references): for defined names and INDIRECT.
    TCalcValue Evaluate(const formula::TFormulaTree& tree, bool arrayContext, TEvaluationNotes& notes);

    // Names may name names; past this depth a name gives #NAME?.
    static constexpr int kMaxNameDepth = 16;
    // Largest array a reference becomes inside an array operation.
    static constexpr uint64_t kMaxArrayCells = 4u << 20;

private:
    TCalcValue NodeValue(const formula::TFormulaTree& tree, const formula::TNode& node,
                         std::span<const TCalcValue> children, bool arrayContext, TEvaluationNotes& notes);
    TCalcValue Reference(const formula::TFormulaTree& tree, const formula::TNode& node);
    // Values and frames of one walk over a tree, kept between formulas so that each needs no allocation.
    struct TFrame {
        formula::TNodeIndex Node;
        bool ArrayContext;
        bool Expanded;
        const TCalcFunction* Function;  // of a function node, once expanded; nullptr when unknown
    };
    struct TScratch {
        std::vector<TCalcValue> Values;  // by node
        std::vector<TFrame> Stack;
        std::vector<TCalcValue> Args;
    };
    TCalcValue Walk(const formula::TFormulaTree& tree, bool arrayContext, TEvaluationNotes& notes, TScratch& scratch);
    TCalcValue CallFunction(const formula::TFormulaTree& tree, const formula::TNode& node,
                            const TCalcFunction* function, std::span<const TCalcValue> args, bool arrayContext,
                            TEvaluationNotes& notes);
    TCalcValue Operand(const TCalcValue& value, bool arrayContext);
    TCalcValue RangeOperator(const formula::TNode& node, const TCalcValue& left, const TCalcValue& right);

    TCalcContext& FContext;
    TNameResolver& FNames;
    int FNameDepth = 0;
    std::array<const formula::TFormulaTree*, kMaxNameDepth> FNamesOpen{};  // names being computed, outermost first
    TScratch FScratch;
    bool FScratchInUse = false;
};

}  // namespace varnex
