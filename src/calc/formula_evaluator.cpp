#include "calc/formula_evaluator.h"

#include <algorithm>

#include "calc/function_table.h"
#include "calc/operators.h"
#include "workbook/formula/formula_functions.h"

namespace varnex {

namespace {

using formula::TNode;
using formula::TNodeIndex;
using formula::TNodeKind;
using formula::TOperator;

constexpr int kLastRow = 1048575;
constexpr int kLastCol = 16383;

// Whether a function in an array context is applied to each element of argument `index`: a parameter
// that takes a single value does, one that takes a reference or an array (SUM, INDEX, TRANSPOSE) takes
// the array whole; the branches of IF and CHOOSE go with their condition.
bool LiftsArgument(std::u16string_view name, int index)
{
    const formula::TFunctionInfo* info = formula::FunctionByName(name);
    if (!info) return true;
    if (info->Name == "IF" || info->Name == "CHOOSE" || info->Name == "IFERROR" || info->Name == "IFNA") return true;
    return info->ParamClass(static_cast<unsigned>(index)) == 'V';
}

// Whether child `childIndex` of a node is evaluated as an array: under an array, or where the function takes
// an array.
bool ChildInArrayContext(const TCalcFunction* function, uint32_t childIndex, bool parentArray)
{
    return parentArray || (function && TakesArray(*function, static_cast<int>(childIndex)));
}

}  // namespace

TCalcValue TFormulaEvaluator::EvaluateCell(const formula::TFormulaTree& tree, TEvaluationNotes& notes)
{
    TCalcValue v = Evaluate(tree, false, notes);
    if (v.Kind == TCalcKind::Reference) v = ImplicitIntersection(FContext, v, FContext.FormulaCell());
    if (v.Kind == TCalcKind::Array)
        v = v.Array->Values.empty() ? TCalcValue::MakeError(TCalcError::ErrValue) : v.Array->Values[0];
    if (v.IsEmpty()) v = TCalcValue::MakeNumber(0);
    return v;
}

TCalcValue TFormulaEvaluator::EvaluateArray(const formula::TFormulaTree& tree, TEvaluationNotes& notes)
{
    TCalcValue v = Evaluate(tree, true, notes);
    if (v.Kind == TCalcKind::Reference) v = Operand(v, true);
    if (v.IsEmpty()) v = TCalcValue::MakeNumber(0);
    return v;
}

TCalcValue TFormulaEvaluator::Evaluate(const formula::TFormulaTree& tree, bool arrayContext, TEvaluationNotes& notes)
{
    if (tree.Empty()) return TCalcValue::MakeError(TCalcError::ErrValue);
    // The outermost evaluation reuses the evaluator's buffers; a name's tree inside it gets its own.
    TScratch local;
    TScratch& scratch = FScratchInUse ? local : FScratch;
    const bool outermost = !FScratchInUse;
    FScratchInUse = true;
    TCalcValue result = Walk(tree, arrayContext, notes, scratch);
    if (outermost) FScratchInUse = false;
    return result;
}

TCalcValue TFormulaEvaluator::Walk(const formula::TFormulaTree& tree, bool arrayContext, TEvaluationNotes& notes,
                                   TScratch& scratch)
{
    std::vector<TCalcValue>& values = scratch.Values;
    values.clear();
    values.resize(tree.NodeCount());
    std::vector<TFrame>& stack = scratch.Stack;
    stack.clear();
    stack.push_back({tree.Root(), arrayContext, false, nullptr});
    std::vector<TCalcValue>& args = scratch.Args;
    while (!stack.empty()) {
        TFrame& frame = stack.back();
        const TNode& node = tree.Node(frame.Node);
        const auto children = tree.Children(node);
        if (!frame.Expanded) {
            frame.Expanded = true;
            const bool array = frame.ArrayContext;
            if (node.Kind == TNodeKind::Function) frame.Function = FindFunction(tree, node);
            const TCalcFunction* function = frame.Function;
            for (size_t i = children.size(); i-- > 0;)
                stack.push_back(
                    {children[i], ChildInArrayContext(function, static_cast<uint32_t>(i), array), false, nullptr});
            continue;
        }
        const TNodeIndex index = frame.Node;
        const bool array = frame.ArrayContext;
        const TCalcFunction* function = frame.Function;
        stack.pop_back();
        if (!FContext.Spend(1)) return TCalcValue::MakeError(TCalcError::ErrNum);
        args.clear();
        for (TNodeIndex child : children) args.push_back(std::move(values[child]));
        values[index] = node.Kind == TNodeKind::Function ? CallFunction(tree, node, function, args, array, notes)
                                                         : NodeValue(tree, node, args, array, notes);
    }
    return std::move(values[tree.Root()]);
}

TCalcValue TFormulaEvaluator::Operand(const TCalcValue& value, bool arrayContext)
{
    if (value.Kind != TCalcKind::Reference) return value;
    if (!arrayContext || (value.AreaCount() == 1 && value.Area.IsCell()))
        return ImplicitIntersection(FContext, value, FContext.FormulaCell());
    if (value.AreaCount() != 1 || value.Area.FirstSheet != value.Area.LastSheet)
        return TCalcValue::MakeError(TCalcError::ErrValue);
    const TCalcArea& a = value.Area;
    const uint64_t cells = static_cast<uint64_t>(a.Rows()) * static_cast<uint64_t>(a.Cols());
    if (cells > kMaxArrayCells || !FContext.Spend(cells)) return TCalcValue::MakeError(TCalcError::ErrNum);
    auto array = std::make_shared<TCalcArray>(a.Rows(), a.Cols());
    FContext.ForEachCell(a, [&](const TCellPosition& cell, const TCalcValue& v) {
        array->At(cell.Row - a.FirstRow, cell.Col - a.FirstCol) = v;
        return true;
    });
    return TCalcValue::MakeArray(array);
}

TCalcValue TFormulaEvaluator::Reference(const formula::TFormulaTree& tree, const TNode& node)
{
    if (node.Kind == TNodeKind::ReferenceError || node.Book != formula::kNoText)
        return TCalcValue::MakeError(TCalcError::ErrRef);
    TCalcArea area;
    const int own = FContext.FormulaCell().Sheet;
    area.FirstSheet = area.LastSheet = own;
    if (node.HasSheet()) {
        area.FirstSheet = FContext.FindSheet(tree.Text(node.FirstSheet));
        area.LastSheet =
            node.LastSheet == formula::kNoText ? area.FirstSheet : FContext.FindSheet(tree.Text(node.LastSheet));
        if (area.FirstSheet < 0 || area.LastSheet < 0) return TCalcValue::MakeError(TCalcError::ErrRef);
        if (area.FirstSheet > area.LastSheet) std::swap(area.FirstSheet, area.LastSheet);
    }
    const auto& first = node.First;
    const auto& last = node.Kind == TNodeKind::Cell ? node.First : node.Last;
    area.FirstRow = static_cast<int>(std::min(first.Row, last.Row));
    area.LastRow = static_cast<int>(std::max(first.Row, last.Row));
    area.FirstCol = static_cast<int>(std::min(first.Col, last.Col));
    area.LastCol = static_cast<int>(std::max(first.Col, last.Col));
    if (node.Kind == TNodeKind::WholeColumns) {
        area.FirstRow = 0;
        area.LastRow = kLastRow;
    } else if (node.Kind == TNodeKind::WholeRows) {
        area.FirstCol = 0;
        area.LastCol = kLastCol;
    }
    return TCalcValue::MakeReference(area);
}

TCalcValue TFormulaEvaluator::RangeOperator(const TNode& node, const TCalcValue& left, const TCalcValue& right)
{
    if (left.IsError()) return left;
    if (right.IsError()) return right;
    if (left.Kind != TCalcKind::Reference || right.Kind != TCalcKind::Reference)
        return TCalcValue::MakeError(TCalcError::ErrValue);
    if (node.Op == TOperator::Union) {
        TCalcValue out = left;
        auto more = std::make_shared<std::vector<TCalcArea>>();
        if (left.MoreAreas) *more = *left.MoreAreas;
        for (int i = 0; i < right.AreaCount(); ++i) more->push_back(right.AreaAt(i));
        if (more->size() > 1024) return TCalcValue::MakeError(TCalcError::ErrValue);
        out.MoreAreas = std::move(more);
        return out;
    }
    if (left.AreaCount() != 1 || right.AreaCount() != 1) return TCalcValue::MakeError(TCalcError::ErrValue);
    const TCalcArea& a = left.Area;
    const TCalcArea& b = right.Area;
    if (a.FirstSheet != b.FirstSheet || a.LastSheet != b.LastSheet) return TCalcValue::MakeError(TCalcError::ErrValue);
    TCalcArea out = a;
    if (node.Op == TOperator::Range) {
        out.FirstRow = std::min(a.FirstRow, b.FirstRow);
        out.FirstCol = std::min(a.FirstCol, b.FirstCol);
        out.LastRow = std::max(a.LastRow, b.LastRow);
        out.LastCol = std::max(a.LastCol, b.LastCol);
        return TCalcValue::MakeReference(out);
    }
    out.FirstRow = std::max(a.FirstRow, b.FirstRow);
    out.FirstCol = std::max(a.FirstCol, b.FirstCol);
    out.LastRow = std::min(a.LastRow, b.LastRow);
    out.LastCol = std::min(a.LastCol, b.LastCol);
    if (out.FirstRow > out.LastRow || out.FirstCol > out.LastCol) return TCalcValue::MakeError(TCalcError::ErrNull);
    return TCalcValue::MakeReference(out);
}

TCalcValue TFormulaEvaluator::CallFunction(const formula::TFormulaTree& tree, const TNode& node,
                                           const TCalcFunction* function, std::span<const TCalcValue> args,
                                           bool arrayContext, TEvaluationNotes& notes)
{
    if (!function) {
        notes.Unknown.emplace_back(tree.Text(node.Text));
        return TCalcValue::MakeError(TCalcError::ErrName);
    }
    if (function->Volatile) notes.Volatile = true;
    const int count = static_cast<int>(args.size());
    if (count < function->MinArgs || count > function->MaxArgs) return TCalcValue::MakeError(TCalcError::ErrValue);
    // In an array context a function of single values is applied to each element of an array argument.
    int rows = 0, cols = 0;
    std::vector<TCalcValue> lifted;
    std::vector<char> lifts;  // by argument: applied element by element
    if (arrayContext) {
        lifted.assign(args.begin(), args.end());
        lifts.assign(args.size(), 0);
        for (int i = 0; i < count; ++i) {
            if (TakesArray(*function, i) || !LiftsArgument(function->Name, i)) continue;
            lifts[i] = 1;
            const TCalcValue& a = args[i];
            if (a.Kind == TCalcKind::Reference && !a.Area.IsCell() && a.AreaCount() == 1) lifted[i] = Operand(a, true);
            if (lifted[i].Kind == TCalcKind::Array) {
                rows = std::max(rows, lifted[i].Array->Rows);
                cols = std::max(cols, lifted[i].Array->Cols);
            }
        }
    }
    if (rows == 0) {
        TFunctionCall call(FContext, args);
        return function->Body(call);
    }
    // Functions whose array parameters the table names take the rest as they are.
    if (!FContext.Spend(static_cast<uint64_t>(rows) * cols)) return TCalcValue::MakeError(TCalcError::ErrNum);
    auto out = std::make_shared<TCalcArray>(rows, cols);
    std::vector<TCalcValue> element(lifted.size());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            for (int i = 0; i < count; ++i) {
                const TCalcValue& a = lifted[i];
                if (a.Kind != TCalcKind::Array || !lifts[i]) {
                    element[i] = a;
                    continue;
                }
                const int ar = a.Array->Rows == 1 ? 0 : r, ac = a.Array->Cols == 1 ? 0 : c;
                element[i] = ar < a.Array->Rows && ac < a.Array->Cols ? a.Array->At(ar, ac)
                                                                      : TCalcValue::MakeError(TCalcError::ErrNA);
            }
            TFunctionCall call(FContext, element);
            out->At(r, c) = function->Body(call);
        }
    return TCalcValue::MakeArray(out);
}

TCalcValue TFormulaEvaluator::NodeValue(const formula::TFormulaTree& tree, const TNode& node,
                                        std::span<const TCalcValue> children, bool arrayContext,
                                        TEvaluationNotes& notes)
{
    const bool date1904 = FContext.Date1904();
    switch (node.Kind) {
    case TNodeKind::Number: return TCalcValue::MakeNumber(node.Number);
    case TNodeKind::Text: return TCalcValue::MakeText(std::u16string(tree.Text(node.Text)));
    case TNodeKind::Boolean: return TCalcValue::MakeBoolean(node.Boolean);
    case TNodeKind::Error: return TCalcValue::MakeError(node.Error);
    case TNodeKind::Missing: return {};
    case TNodeKind::Array: {
        auto array = std::make_shared<TCalcArray>(static_cast<int>(node.ArrayRows), static_cast<int>(node.ArrayCols));
        if (array->Values.size() != children.size()) return TCalcValue::MakeError(TCalcError::ErrValue);
        for (size_t i = 0; i < children.size(); ++i) array->Values[i] = children[i];
        return TCalcValue::MakeArray(array);
    }
    case TNodeKind::Cell:
    case TNodeKind::Area:
    case TNodeKind::WholeColumns:
    case TNodeKind::WholeRows:
    case TNodeKind::ReferenceError: return Reference(tree, node);
    case TNodeKind::Name: {
        if (FNameDepth >= kMaxNameDepth) return TCalcValue::MakeError(TCalcError::ErrName);
        const formula::TFormulaTree* named = FNames.DefinedName(tree.Text(node.Text), FContext.FormulaCell().Sheet);
        if (!named) return TCalcValue::MakeError(TCalcError::ErrName);
        // A name that reaches itself has no value, as one nested too deep; found at once, not by
        // expanding every path to the depth limit (two names reading each other twice double each level).
        for (int i = 0; i < FNameDepth; ++i)
            if (FNamesOpen[i] == named) return TCalcValue::MakeError(TCalcError::ErrName);
        if (!FContext.Spend(1)) return TCalcValue::MakeError(TCalcError::ErrNum);
        FNamesOpen[FNameDepth++] = named;
        TCalcValue v = Evaluate(*named, arrayContext, notes);
        --FNameDepth;
        return v;
    }
    case TNodeKind::StructuredReference: return TCalcValue::MakeError(TCalcError::ErrRef);
    case TNodeKind::Function: return CallFunction(tree, node, FindFunction(tree, node), children, arrayContext, notes);
    case TNodeKind::Paren: return children.empty() ? TCalcValue() : children[0];
    case TNodeKind::Unary:
    case TNodeKind::Percent: {
        const TCalcValue v = Operand(children[0], arrayContext);
        if (node.Kind == TNodeKind::Unary && node.Op == TOperator::Plus) return v;
        auto apply = [&](const TCalcValue& x) {
            return node.Kind == TNodeKind::Percent ? Percent(x, date1904) : Negate(x, date1904);
        };
        if (v.Kind != TCalcKind::Array) return apply(v);
        auto out = std::make_shared<TCalcArray>(v.Array->Rows, v.Array->Cols);
        for (size_t i = 0; i < out->Values.size(); ++i) out->Values[i] = apply(v.Array->Values[i]);
        return TCalcValue::MakeArray(out);
    }
    case TNodeKind::Binary: {
        if (node.Op == TOperator::Range || node.Op == TOperator::Union || node.Op == TOperator::Intersection)
            return RangeOperator(node, children[0], children[1]);
        const TCalcValue left = Operand(children[0], arrayContext), right = Operand(children[1], arrayContext);
        return ApplyOperatorToArrays(node.Op, left, right, date1904);
    }
    }
    return TCalcValue::MakeError(TCalcError::ErrValue);
}

}  // namespace varnex
