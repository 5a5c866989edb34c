// A workbook built cell by cell for the calculation tests: "=..." texts are formulas without results.
#pragma once
#include <string>
#include <string_view>
#include <variant>

#include "calc/calc_engine.h"
#include "workbook/formula/formula_address.h"
#include "workbook/workbook.h"

namespace varnex::testing {

using TInput = std::variant<double, bool, std::u16string, TFlxFormulaErrorValue>;

class TCalcTestBook {
public:
    explicit TCalcTestBook(int sheets = 1)
    {
        for (int i = 0; i < sheets; ++i) AddSheet(u"Sheet" + std::u16string(1, static_cast<char16_t>(u'1' + i)));
    }
    int AddSheet(const std::u16string& name) { return Book.AddSheet(std::make_unique<TWorkSheet>(), name); }

    void Set(int sheet, std::u16string_view address, const TInput& value)
    {
        const auto cell = *formula::ParseCellAddress(address);
        TCellList& cells = Book.Sheet(sheet).Cells;
        TSST& sst = Book.Globals.SST;
        const uint16_t col = static_cast<uint16_t>(cell.Col);
        if (auto* n = std::get_if<double>(&value)) cells.SetCell(cell.Row, TCell::MakeNumber(col, 0, *n), 255, sst);
        else if (auto* b = std::get_if<bool>(&value)) cells.SetCell(cell.Row, TCell::MakeBoolean(col, 0, *b), 255, sst);
        else if (auto* e = std::get_if<TFlxFormulaErrorValue>(&value))
            cells.SetCell(cell.Row, TCell::MakeError(col, 0, *e), 255, sst);
        else {
            const std::u16string& text = std::get<std::u16string>(value);
            if (text.starts_with(u"=")) cells.SetFormulaCell(cell.Row, col, 0, text, {}, 255, sst);
            else cells.SetCell(cell.Row, TCell::MakeString(col, 0, sst.Add(text)), 255, sst);
        }
    }
    void Set(std::u16string_view address, const TInput& value) { Set(0, address, value); }
    // An array formula as the readers store it: every cell of the range holds the text, the range is
    // recorded.
    bool SetArrayFormula(std::u16string_view range, const std::u16string& text)
    {
        const formula::TCellRange r = *formula::ParseCellRange(range);
        TCellList& cells = Book.Sheet(0).Cells;
        if (!cells.AddArrayFormula(
                {r.First.Row, r.Last.Row, static_cast<uint16_t>(r.First.Col), static_cast<uint16_t>(r.Last.Col)}))
            return false;
        for (uint32_t row = r.First.Row; row <= r.Last.Row; ++row)
            for (uint32_t col = r.First.Col; col <= r.Last.Col; ++col)
                cells.SetFormulaCell(row, static_cast<uint16_t>(col), 0, text, {}, 255, Book.Globals.SST);
        return true;
    }

    TRecalcRequest Request(bool all = false) const
    {
        TRecalcRequest request;
        request.All = all;
        request.Clock = [] { return 46000.75; };  // 2025-12-09 18:00
        request.RandomSeed = 7;
        request.Budget = Budget;
        return request;
    }
    TRecalcSummary Recalculate(bool all = false) { return TCalcEngine(Book).Recalculate(Request(all)); }

    TFormulaResult Result(int sheet, std::u16string_view address) const
    {
        const auto cell = *formula::ParseCellAddress(address);
        const TCellList& cells = Book.Sheet(sheet).Cells;
        const TCell* c = cells.Find(cell.Row, static_cast<uint16_t>(cell.Col));
        if (!c || c->Kind != TCellKind::Formula) return {};
        return cells.FormulaResult(c->FormulaIndex);
    }
    TFormulaResult Result(std::u16string_view address) const { return Result(0, address); }

    TWorkbook Book;
    uint64_t Budget = 4'000'000'000ull;
};

}  // namespace varnex::testing
