#include "calc/function_table.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "calc/text_fold.h"
#include "workbook/formula/formula_functions.h"

namespace varnex {

namespace {

struct TRegistry {
    std::unordered_map<std::u16string, TCalcFunction> ByName;
};

TRegistry& BuildRegistry(TRegistry& registry)
{
    TFunctionTable table;
    AddMathFunctions(table);
    AddLogicFunctions(table);
    AddStatisticsFunctions(table);
    AddTextFunctions(table);
    AddLookupFunctions(table);
    AddDateFunctions(table);
    AddInformationFunctions(table);
    AddFinancialFunctions(table);
    AddDistributionFunctions(table);
    AddStatisticalTestFunctions(table);
    AddDatabaseFunctions(table);
    AddEngineeringFunctions(table);
    AddCellInfoFunctions(table);
    AddPairedStatisticsFunctions(table);
    AddSampleShapeFunctions(table);
    AddMatrixFunctions(table);
    AddSubtotalFunctions(table);
    AddInvestmentFunctions(table);
    AddDynamicArrayFunctions(table);
    return registry;
}

TRegistry& Registry()
{
    static TRegistry registry;
    return registry;
}

const TRegistry& FilledRegistry()
{
    static const TRegistry& filled = BuildRegistry(Registry());
    return filled;
}

}  // namespace

void TFunctionTable::Add(const TCalcFunction& info) { Registry().ByName.emplace(std::u16string(info.Name), info); }

const TCalcFunction* FindFunction(std::u16string_view name)
{
    const TRegistry& registry = FilledRegistry();
    std::u16string upper = UpperCase(name);
    for (std::u16string_view prefix : {u"_XLFN.", u"_XLWS."})
        if (upper.starts_with(prefix)) upper.erase(0, prefix.size());
    auto it = registry.ByName.find(upper);
    return it == registry.ByName.end() ? nullptr : &it->second;
}

const TCalcFunction* FindFunction(const formula::TFormulaTree& tree, const formula::TNode& node)
{
    static const std::vector<const TCalcFunction*> byId = [] {
        std::vector<const TCalcFunction*> functions;
        for (const formula::TFunctionInfo& f : formula::Functions()) {
            if (functions.size() <= f.Id) functions.resize(f.Id + 1u, nullptr);
            functions[f.Id] = FindFunction(std::u16string(f.Name.begin(), f.Name.end()));
        }
        return functions;
    }();
    if (node.FunctionId < byId.size()) return byId[node.FunctionId];
    return FindFunction(tree.Text(node.Text));
}

bool TakesArray(const TCalcFunction& info, int index)
{
    if (info.ArrayArgs == kAllArrayArgs) return true;
    if (index < 31) return (info.ArrayArgs >> index) & 1u;
    return false;
}

}  // namespace varnex
