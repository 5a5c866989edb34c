// The built-in functions by name: how many arguments each takes, which take arrays, which are volatile.
#pragma once
#include <cstdint>
#include <string_view>

#include "calc/function_call.h"
#include "workbook/formula/formula_tree.h"

namespace varnex {

using TFunctionBody = TCalcValue (*)(TFunctionCall& call);

struct TCalcFunction {
    std::u16string_view Name;  // upper case, without the _xlfn. prefix
    TFunctionBody Body = nullptr;
    int MinArgs = 0;
    int MaxArgs = 0;
    // Bit i: operators inside argument i work element by element (the argument is taken as an array);
    // kAllArrayArgs: in every argument.
    uint32_t ArrayArgs = 0;
    bool Volatile = false;
};

constexpr uint32_t kAllArrayArgs = 0xFFFFFFFFu;
constexpr int kManyArgs = 255;

// The function of that name (letter case ignored, an _xlfn. or _xlws. prefix skipped), or nullptr.
const TCalcFunction* FindFunction(std::u16string_view name);
// The function a tree's function node calls, found by its built-in id when it has one.
const TCalcFunction* FindFunction(const formula::TFormulaTree& tree, const formula::TNode& node);
// True when argument `index` of the function is taken as an array.
bool TakesArray(const TCalcFunction& info, int index);

// Each family adds its functions to the table.
class TFunctionTable;
void AddMathFunctions(TFunctionTable& table);
void AddLogicFunctions(TFunctionTable& table);
void AddStatisticsFunctions(TFunctionTable& table);
void AddTextFunctions(TFunctionTable& table);
void AddLookupFunctions(TFunctionTable& table);
void AddDateFunctions(TFunctionTable& table);
void AddInformationFunctions(TFunctionTable& table);
void AddFinancialFunctions(TFunctionTable& table);
void AddDistributionFunctions(TFunctionTable& table);
void AddStatisticalTestFunctions(TFunctionTable& table);
void AddDatabaseFunctions(TFunctionTable& table);
void AddEngineeringFunctions(TFunctionTable& table);
void AddCellInfoFunctions(TFunctionTable& table);
void AddPairedStatisticsFunctions(TFunctionTable& table);
void AddSampleShapeFunctions(TFunctionTable& table);
void AddMatrixFunctions(TFunctionTable& table);
void AddSubtotalFunctions(TFunctionTable& table);
void AddInvestmentFunctions(TFunctionTable& table);
void AddDynamicArrayFunctions(TFunctionTable& table);

class TFunctionTable {
public:
    void Add(const TCalcFunction& info);
};

}  // namespace varnex
