#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "workbook/cell_row_pool.h"
#include "workbook/cell_value.h"
#include "workbook/formula_store.h"

namespace varnex {

class TSST;

enum class TCellKind : uint8_t { Blank = 0, Number = 1, String = 2, Boolean = 3, Error = 4, Formula = 5 };

// One stored cell, 16 bytes. The value field in use depends on Kind.
struct TCell {
    union {
        double Number;                // Number
        uint32_t SSTIndex;            // String: slot in the shared string table
        bool Boolean;                 // Boolean
        TFlxFormulaErrorValue Error;  // Error
        uint32_t FormulaIndex;        // Formula: index into the sheet's formula texts
    };
    uint32_t FormatIndex = 0;  // cell format index
    uint16_t Column = 0;       // 0-based
    TCellKind Kind = TCellKind::Blank;
    uint8_t Flags = 0;  // kCellIsRK

    static constexpr uint8_t kCellIsRK = 1;  // number fits the 30-bit compact encoding

    TCell() : Number(0) {}
    static TCell MakeBlank(uint16_t col, uint32_t xf);
    static TCell MakeNumber(uint16_t col, uint32_t xf, double value);
    static TCell MakeString(uint16_t col, uint32_t xf, uint32_t sstSlot);
    static TCell MakeBoolean(uint16_t col, uint32_t xf, bool value);
    static TCell MakeError(uint16_t col, uint32_t xf, TFlxFormulaErrorValue value);
    static TCell MakeFormula(uint16_t col, uint32_t xf, uint32_t formulaIndex);
};
static_assert(sizeof(TCell) == 16, "cells must stay compact");

// True when a double has an exact 30-bit compact (RK) encoding.
bool IsRKNumber(double value);

constexpr int kNoFormat = -1;

// Process-wide cell limits: 1,048,576 rows and 16,384 columns, or the BIFF8 limits 65,536 and 256.
void SetBiff8CellLimits(bool on);
uint32_t MaxRowIndex();  // highest 0-based row
uint32_t MaxColIndex();  // highest 0-based column

// A row's cells, sorted by column.
using TCellArray = std::vector<TCell, TCellAllocator>;

struct TRowRecord {
    uint16_t Height = 255;  // twips
    bool CustomHeight = false;
    bool Hidden = false;
    uint8_t OutlineLevel = 0;  // 0..7
    int32_t FormatIndex = kNoFormat;
};

struct TRow {
    TRowRecord Record;
    bool HasRecord = false;  // the row was touched (height, format, outline, hidden or a cell)
    TCellArray Cells;        // sorted by Column
};

// A formula entered for a range of cells at once: every cell of the range is a formula cell with the same
// text, evaluated once as an array whose elements the cells show; the first cell is the anchor.
struct TArrayFormulaRange {
    uint32_t FirstRow = 0, LastRow = 0;
    uint16_t FirstCol = 0, LastCol = 0;
    bool Contains(uint32_t row, uint16_t col) const
    {
        return row >= FirstRow && row <= LastRow && col >= FirstCol && col <= LastCol;
    }
    bool IsAnchor(uint32_t row, uint16_t col) const { return row == FirstRow && col == FirstCol; }
    bool operator==(const TArrayFormulaRange& o) const = default;
};

// Dense array of rows indexed by 0-based row number; each row's cells sorted by column.
class TCellList {
public:
    TCellList() = default;
    TCellList(TCellList&& other) noexcept;
    // The rows go before the pool their cells live in.
    TCellList& operator=(TCellList&& other) noexcept;
    ~TCellList() { FRowBlocks.clear(); }

    // Number of row entries (highest touched row + 1).
    uint32_t RowCount() const { return FRowCount; }
    const TRow* Row(uint32_t row) const { return row < FRowCount ? &RowAt(row) : nullptr; }
    // Creates the row (and the rows below it) when needed; a new row gets defaultHeight.
    // A row beyond the limits fails with adapter_error::InvalidRow, a column with adapter_error::InvalidColumn
    // (SetCell).
    TRow& EnsureRow(uint32_t row, uint16_t defaultHeight);
    // Position of the cell in the row's list, or -(insertion position) - 1.
    static int FindInRow(const TCellArray& cells, uint16_t col);
    const TCell* Find(uint32_t row, uint16_t col) const;
    // Stores a cell (replacing one in place); releases the string of a replaced string cell.
    void SetCell(uint32_t row, const TCell& cell, uint16_t defaultHeight, TSST& sst);
    // Removes a cell; releases its string. No-op when absent.
    void RemoveCell(uint32_t row, uint16_t col, TSST& sst);
    uint64_t CellCount() const;
    // Formula texts that formula cells point into, with their cached results.
    TFormulaStore& Formulas() { return FFormulas; }
    const TFormulaStore& Formulas() const { return FFormulas; }
    // Adds a formula text with its cached result; returns the index a formula cell points to.
    uint32_t AddFormula(std::u16string_view text, const TFormulaResult& result = {})
    {
        return FFormulas.Add(text, result);
    }
    // Cached result of formula number `index` (Empty when none was stored).
    TFormulaResult FormulaResult(uint32_t index) const { return FFormulas.Result(index); }
    // Replaces the result of formula number `index` (a recalculation's); the index must exist.
    void SetFormulaResult(uint32_t index, const TFormulaResult& result) { FFormulas.SetResult(index, result); }
    // Stores a formula cell; an empty text (a formula that could not be read) stores the cached result as a
    // plain value instead.
    void SetFormulaCell(uint32_t row, uint16_t col, uint32_t xf, std::u16string_view text, const TFormulaResult& result,
                        uint16_t defaultHeight, TSST& sst);
    // The ranges of array formulas, in the order they were read.
    const std::vector<TArrayFormulaRange>& ArrayFormulas() const { return FArrayFormulas; }
    // Records an array formula's range; false (nothing recorded) when it overlaps one recorded before or
    // the sheet holds kMaxArrayFormulas already, so that finding a cell's range stays cheap.
    bool AddArrayFormula(const TArrayFormulaRange& range);
    static constexpr size_t kMaxArrayFormulas = 1024;
    // The array formula range holding a cell, or nullptr.
    const TArrayFormulaRange* ArrayFormulaAt(uint32_t row, uint16_t col) const;
    void Clear(TSST& sst);

private:
    // Rows live in fixed blocks, so a growing sheet never moves its rows nor holds two copies.
    static constexpr uint32_t kRowBlockShift = 12;
    static constexpr uint32_t kRowBlockSize = 1u << kRowBlockShift;
    TRow& RowAt(uint32_t row) { return FRowBlocks[row >> kRowBlockShift][row & (kRowBlockSize - 1)]; }
    const TRow& RowAt(uint32_t row) const { return FRowBlocks[row >> kRowBlockShift][row & (kRowBlockSize - 1)]; }

    std::unique_ptr<TCellRowPool> FPool = std::make_unique<TCellRowPool>();
    std::vector<std::unique_ptr<TRow[]>> FRowBlocks;
    uint32_t FRowCount = 0;
    TFormulaStore FFormulas;
    std::vector<TArrayFormulaRange> FArrayFormulas;
    uint32_t FLastRowSize = 0;  // capacity hint for the next new row
};

}  // namespace varnex
