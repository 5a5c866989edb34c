#pragma once
// BIFF8 parsed expressions (rgce, with the rgcb of array constants) turned into formula text in the form
// the .xlsx reader keeps: "=" followed by an A1-style expression.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace varnex {

// What the decoder needs from the workbook being read.
class TBiff8FormulaNames {
public:
    virtual ~TBiff8FormulaNames() = default;
    // Sheet part of a 3-D reference for an EXTERNSHEET index, quoted when needed ("Sheet1", "'My Sheet'",
    // "Sheet1:Sheet3"); empty when it cannot be resolved (the reference is then written as #REF!).
    virtual std::u16string ExternSheetText(uint16_t ixti) const = 0;
    // Text of defined name number `index` (1-based, as in PtgName); empty when unknown.
    virtual std::u16string DefinedNameText(uint32_t index) const = 0;
    // Text of external name `index` (1-based) of the workbook named by EXTERNSHEET entry `ixti`: an add-in
    // function's name ("EDATE") or a name of another workbook; empty when unknown.
    virtual std::u16string ExternNameText(uint16_t ixti, uint32_t index) const = 0;
};

namespace biff8 {

// Where a formula stands: PtgRefN and PtgAreaN are relative to it.
struct TFormulaHost {
    uint16_t Row = 0;
    uint16_t Col = 0;
    // A shared formula's expression: its 3-D references with relative parts hold offsets from the host too.
    bool Shared = false;
};

// Longest formula text the decoder gives, the spreadsheet's own limit; a longer one is not understood.
constexpr size_t kMaxFormulaTextLength = 8192;

// "=..." text of a parsed expression; nullopt when a token is not understood, the expression is malformed,
// a name or sheet it needs cannot be resolved, or the text would pass kMaxFormulaTextLength. `names` may be null (then
// 3-D references give #REF! and names are not understood). Never throws for bad bytes and never reads outside the two
// spans.
std::optional<std::u16string> DecodeFormula(std::span<const uint8_t> rgce, std::span<const uint8_t> rgcb,
                                            TFormulaHost host, const TBiff8FormulaNames* names);

// The anchor cell of a formula that is only a PtgExp (shared formula or array) or PtgTbl (data table).
struct TFormulaAnchor {
    uint16_t Row = 0;
    uint16_t Col = 0;
    bool Table = false;  // PtgTbl
};
std::optional<TFormulaAnchor> FormulaAnchor(std::span<const uint8_t> rgce);

// Pieces of formula text shared with the encoder.
// "A", "Z", "AA", ... for a 0-based column.
std::u16string ColumnText(uint32_t col);
// "A1", "$A1", "A$1", "$A$1".
std::u16string CellReferenceText(uint32_t row, uint32_t col, bool rowRelative, bool colRelative);
// A sheet name as a reference prefix shows it: quoted ('My Sheet', 'It''s') when it is not a plain name.
std::u16string QuoteSheetName(std::u16string_view name);
// "Sheet1" or "Sheet1:Sheet3" for a range of sheets, quoted as a whole when either part needs it.
std::u16string SheetRangeText(std::u16string_view first, std::u16string_view last);
// "#DIV/0!" and the others for a BIFF error code; empty for an unknown code.
std::u16string_view BiffErrorText(uint8_t code);
// A number constant as a formula shows it ("1.5", "1E+20"); empty for NaN and infinities.
std::u16string NumberText(double value);

}  // namespace biff8
}  // namespace varnex
