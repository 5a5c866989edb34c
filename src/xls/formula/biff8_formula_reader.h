#pragma once
// Formula cells of a BIFF8 worksheet: FORMULA with the STRING, SHRFMLA, ARRAY and TABLE records that belong
// to it, turned into finished cells (formula text and cached result).
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "workbook/cell_value.h"
#include "xls/formula/biff8_formula_decoder.h"

namespace varnex {

// A finished formula cell: the text as the .xlsx reader keeps it ("=SUM(A1:B2)*2"), or empty text when the
// formula could not be read (the cell then keeps only its cached result), plus the cached result.
// XF is the record's BIFF XF number, not yet mapped to a cell format.
struct TBiff8FormulaCell {
    uint16_t Row = 0;
    uint16_t Col = 0;
    uint16_t XF = 0;
    std::u16string Text;
    TFormulaResult Result;
    // The first cell of an array formula carries the range the formula was entered for (the other cells of
    // the range carry the same text).
    bool ArrayAnchor = false;
    uint16_t ArrayLastRow = 0, ArrayLastCol = 0;
};

// One per worksheet substream. Feed it the formula records in stream order; call Flush before handling any
// other record and at the end of the sheet. Cells come out through `emit`, in the order of their FORMULA.
// Once the texts emitted reach kTextCharsPerByte characters per record byte fed (plus kTextCharsAllowance),
// further cells come out without text, with their cached result only.
class TBiff8FormulaReader {
public:
    static constexpr uint64_t kTextCharsPerByte = 64;
    static constexpr uint64_t kTextCharsAllowance = 1u << 20;

    TBiff8FormulaReader(const TBiff8FormulaNames& names, std::function<void(TBiff8FormulaCell&&)> emit);

    // FORMULA record data (CONTINUEs appended). Emits the previous pending cell first.
    // A record shorter than its fixed part (22 bytes) fails with adapter error 4.
    void Formula(std::span<const uint8_t> data);
    // STRING record data: the cached text of the pending formula (8- or 16-bit characters in one piece).
    // A text longer than the data fails with adapter error 14.
    void String(std::span<const uint8_t> data);
    // The cached text of the pending formula, for a STRING the caller decoded itself (8/16-bit switches
    // at CONTINUE boundaries).
    void StringText(std::u16string text);
    void SharedFormula(std::span<const uint8_t> data);  // SHRFMLA
    void Array(std::span<const uint8_t> data);          // ARRAY
    void Table(std::span<const uint8_t> data);          // TABLE
    // A FORMULA is waiting for the records that may follow it; STRING, SHRFMLA, ARRAY and TABLE are
    // misplaced when this is false.
    bool HasPending() const { return FPending.has_value(); }
    // Emits the pending cell, if any.
    void Flush();

private:
    struct TRange {
        uint16_t FirstRow = 0, LastRow = 0, FirstCol = 0, LastCol = 0;
        bool Contains(uint16_t row, uint16_t col) const
        {
            return row >= FirstRow && row <= LastRow && col >= FirstCol && col <= LastCol;
        }
    };
    struct TShared {
        TRange Range;
        std::vector<uint8_t> Rgce, Rgcb;
    };
    struct TFixedText {
        TRange Range;
        std::u16string Text;  // empty when the formula could not be read
    };
    struct TPending {
        TBiff8FormulaCell Cell;
        std::vector<uint8_t> Rgce, Rgcb;
        bool AwaitsString = false;
    };
    static uint32_t Key(uint16_t row, uint16_t col) { return (uint32_t(row) << 16) | col; }
    // The keys a SHRFMLA, ARRAY or TABLE is found under: its first cell and the pending cell's anchor.
    std::vector<uint32_t> AnchorKeys(const TRange& range) const;
    std::u16string Resolve(TPending& p) const;

    const TBiff8FormulaNames& FNames;
    std::function<void(TBiff8FormulaCell&&)> FEmit;
    // Record bytes fed and text characters emitted: shared and array formulas repeat one text in many
    // cells, so the texts are capped by a multiple of the bytes that really came in.
    uint64_t FBytesIn = 0;
    uint64_t FCharsOut = 0;
    std::optional<TPending> FPending;
    std::map<uint32_t, TShared> FShared;
    std::map<uint32_t, TFixedText> FArrays;
    std::map<uint32_t, TFixedText> FTables;
};

}  // namespace varnex
