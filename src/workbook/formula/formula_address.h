#pragma once
// The pieces of formula text every reader and writer of the engine shares: A1 cell addresses, sheet names
// as a reference prefix shows them, error values and number constants.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "workbook/cell_value.h"
#include "workbook/formula/formula_tree.h"

namespace varnex::formula {

// "A", "Z", "AA", ... for a 0-based column.
std::u16string ColumnText(uint32_t col);
// The same letters written to `out`, which holds kMaxColumnLetters characters; their count. For writers of
// 8-bit text.
constexpr size_t kMaxColumnLetters = 7;  // enough for any 32-bit column
size_t ColumnLetters(uint32_t col, char* out);
// "A1", "$A1", "A$1", "$A$1".
std::u16string CellAddressText(const TCellAddress& cell);
// A cell address "A1" to "$XFD$1048576"; nullopt for anything else (a column past XFD or a row past
// 1,048,576 included).
std::optional<TCellAddress> ParseCellAddress(std::u16string_view text);
// 0-based column of "A" to "XFD"; nullopt otherwise.
std::optional<uint32_t> ParseColumn(std::u16string_view letters);

// A cell range as "A1:B2" or "A1" shows it: both ends, the same for one cell.
struct TCellRange {
    TCellAddress First;
    TCellAddress Last;
};
// "A1" or "A1:B2" (either order of ends is kept as written); nullopt otherwise.
std::optional<TCellRange> ParseCellRange(std::u16string_view text);

// Whether a sheet name must be quoted in a reference: anything but letters, digits, "_" and ".", a name
// that does not start with a letter or "_", or one that reads as a cell (A1, R1C1).
bool SheetNameNeedsQuotes(std::u16string_view name);
// A sheet name as a reference prefix shows it: Sheet1, 'My Sheet', 'It''s'.
std::u16string QuoteSheetName(std::u16string_view name);
// "Sheet1" or "Sheet1:Sheet3" for a range of sheets, quoted as a whole when either part needs it.
std::u16string SheetRangeText(std::u16string_view first, std::u16string_view last);

// "#DIV/0!" and the others; ErrorFromText is case-insensitive and takes the whole text.
std::u16string_view ErrorText(TFlxFormulaErrorValue error);
std::optional<TFlxFormulaErrorValue> ErrorFromText(std::u16string_view text);
// The error code of a BIFF error byte; nullopt for an unknown code.
std::optional<TFlxFormulaErrorValue> ErrorFromCode(uint8_t code);

// A number constant as a formula shows it ("1.5", "1E+20"); empty for NaN and infinities.
std::u16string NumberText(double value);

}  // namespace varnex::formula
