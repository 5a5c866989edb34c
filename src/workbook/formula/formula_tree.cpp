#include "workbook/formula/formula_tree.h"

namespace varnex::formula {

TNodeIndex TFormulaTree::AddNode(TNode node, std::span<const TNodeIndex> children)
{
    if (FNodes.size() >= kMaxFormulaNodes) return kNoNode;
    node.FirstChild = uint32_t(FChildren.size());
    node.ChildCount = uint32_t(children.size());
    FChildren.insert(FChildren.end(), children.begin(), children.end());
    FNodes.push_back(node);
    FRoot = TNodeIndex(FNodes.size() - 1);
    return FRoot;
}

TTextIndex TFormulaTree::AddText(std::u16string text)
{
    FTexts.push_back(std::move(text));
    return TTextIndex(FTexts.size() - 1);
}

void TFormulaTree::Clear()
{
    FNodes.clear();
    FChildren.clear();
    FTexts.clear();
    FRoot = kNoNode;
}

}  // namespace varnex::formula
