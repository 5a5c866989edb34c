// What functions see of the workbook and the formula being computed.
#pragma once
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "calc/calc_value.h"

namespace varnex {

class TLookupCache;
class TWorkbook;

// A cell position: 0-based sheet, row and column.
struct TCellPosition {
    int Sheet = 0, Row = 0, Col = 0;
    bool operator==(const TCellPosition& o) const = default;
};

class TCalcContext {
public:
    virtual ~TCalcContext() = default;
    // Value of one cell: a constant, or a formula cell's computed value.
    virtual TCalcValue CellValue(const TCellPosition& cell) = 0;
    // Visits the cells of the area that hold a value, sheet by sheet and row by row; stops when visit
    // returns false. Returns false when stopped.
    template <class F>
    bool ForEachCell(const TCalcArea& area, F&& visit);
    // The part of an area that holds cells (whole columns and rows end where the sheet's cells end); an
    // area with FirstRow > LastRow when none.
    virtual TCalcArea UsedPart(const TCalcArea& area) = 0;
    virtual bool Date1904() const = 0;
    // Now as a serial of the workbook's date system.
    virtual double Now() = 0;
    // A uniformly distributed number in [0, 1).
    virtual double Random() = 0;
    virtual int SheetCount() const = 0;
    virtual int FindSheet(std::u16string_view name) const = 0;
    virtual std::u16string SheetName(int sheet) const = 0;
    // The cell whose formula is being computed.
    virtual TCellPosition FormulaCell() const = 0;
    // A reference written as text (A1 form, with an optional sheet), or #REF!.
    virtual TCalcValue ReferenceFromText(std::u16string_view text) = 0;
    // Caches of lookups into ranges, valid for one recalculation.
    virtual TLookupCache& LookupCache() = 0;
    // Counts work done; false once the recalculation's budget is spent.
    virtual bool Spend(uint64_t steps) = 0;
    // The workbook computed, for what functions read of cells beside their values (formats, column
    // widths); nullptr when there is none.
    virtual const TWorkbook* Workbook() const { return nullptr; }

protected:
    // Visits the stored cells of one row between two columns: calls visit(col, value) for each.
    virtual bool VisitRow(int sheet, int row, int firstCol, int lastCol,
                          bool (*visit)(void* state, const TCellPosition& cell, const TCalcValue& value),
                          void* state) = 0;
};

template <class F>
bool TCalcContext::ForEachCell(const TCalcArea& area, F&& visit)
{
    const TCalcArea used = UsedPart(area);
    using TVisit = std::remove_reference_t<F>;
    auto thunk = [](void* state, const TCellPosition& cell, const TCalcValue& value) -> bool {
        return (*static_cast<TVisit*>(state))(cell, value);
    };
    void* state = const_cast<void*>(static_cast<const void*>(&visit));
    for (int sheet = used.FirstSheet; sheet <= used.LastSheet; ++sheet)
        for (int row = used.FirstRow; row <= used.LastRow; ++row)
            if (!VisitRow(sheet, row, used.FirstCol, used.LastCol, thunk, state)) return false;
    return true;
}

}  // namespace varnex
