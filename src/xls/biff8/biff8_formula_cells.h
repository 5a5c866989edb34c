#pragma once
// The formulas of every sheet compiled once before a save, and the EXTERNSHEET entries their 3-D
// references add after those of the defined names.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "workbook/workbook.h"
#include "xls/formula/biff8_formula_encoder.h"

namespace varnex::biff8 {

struct TFormulaCells {
    // By sheet, by formula index: the compiled expression, or nullopt when the cell is written as its cached
    // value (also for formulas no cell uses).
    std::vector<std::vector<std::optional<TEncodedFormula>>> Compiled;
    // EXTERNSHEET entries, first and last sheet: the sheets of the defined names first, in the order the
    // names refer to them, then the 3-D references of the formulas.
    std::vector<TSheetSpan> ExternSheets;
    // Hidden NAME records after those of the defined names, one per newer function the formulas call
    // ("_xlfn.IFERROR"): NAME number = defined names written + place here + 1.
    std::vector<std::u16string> FunctionNames;
    // By sheet, by place in the sheet's array formula ranges: the range's expression when it is written as one
    // array formula (a FORMULA of each cell pointing at the first, an ARRAY after the first); nullopt when the
    // range's cells are written as formulas of their own, as for a range the format cannot hold or whose cells
    // are not all formulas of the same text.
    std::vector<std::vector<std::optional<TEncodedFormula>>> Arrays;
    // Formula cells written as their cached value because BIFF8 cannot hold their formula.
    std::uint64_t SavedAsValues = 0;

    const TEncodedFormula* Find(int sheet, std::uint32_t formulaIndex) const
    {
        if (sheet < 0 || static_cast<std::size_t>(sheet) >= Compiled.size()) return nullptr;
        const auto& list = Compiled[static_cast<std::size_t>(sheet)];
        return formulaIndex < list.size() && list[formulaIndex] ? &*list[formulaIndex] : nullptr;
    }
    // The expression of array formula range number `arrayIndex` of the sheet, or nullptr.
    const TEncodedFormula* FindArray(int sheet, std::size_t arrayIndex) const
    {
        if (sheet < 0 || static_cast<std::size_t>(sheet) >= Arrays.size()) return nullptr;
        const auto& list = Arrays[static_cast<std::size_t>(sheet)];
        return arrayIndex < list.size() && list[arrayIndex] ? &*list[arrayIndex] : nullptr;
    }
    // The expression of the array formula that cell (row, col) of the sheet is written as part of, or nullptr.
    const TEncodedFormula* ArrayAt(int sheet, const TCellList& list, std::uint32_t row, std::uint16_t col) const;
};

TFormulaCells CompileFormulas(const TWorkbook& workbook);

}  // namespace varnex::biff8
