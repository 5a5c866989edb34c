#include "calc/function_table.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "calc/text_fold.h"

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

bool TakesArray(const TCalcFunction& info, int index)
{
    if (info.ArrayArgs == kAllArrayArgs) return true;
    if (index < 31) return (info.ArrayArgs >> index) & 1u;
    return false;
}

}  // namespace varnex
