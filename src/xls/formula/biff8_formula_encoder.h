#pragma once
// Formula text ("=SUM(A1:B2)*2", as the .xlsx reader keeps it) compiled into a BIFF8 parsed expression: the
// tokens (rgce), the data of its array constants (rgcb) and where its 3-D references name sheets.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace varnex {

// What the encoder needs from the workbook being written.
class TBiff8FormulaBook {
public:
    virtual ~TBiff8FormulaBook() = default;
    // 0-based index of the sheet with this name (compared as sheet names are); -1 when there is none.
    virtual int SheetIndex(std::u16string_view name) const = 0;
    // 1-based NAME number of a defined name as a formula on sheet `hostSheet` (0-based) sees it, a name
    // local to that sheet before a workbook-wide one; 0 when the name gets no NAME record.
    virtual uint32_t DefinedNameIndex(std::u16string_view name, int hostSheet) const = 0;
    // 1-based NAME number of a hidden function name ("_xlfn.IFERROR") through which a formula calls a function
    // newer than the format; 0 when the book gives none (such formulas are then refused).
    virtual uint32_t FunctionNameIndex(std::u16string_view name) const
    {
        (void)name;
        return 0;
    }
};

namespace biff8 {

// A 3-D reference's sheets, 0-based; First == Last for one sheet.
struct TSheetSpan {
    int First = 0;
    int Last = 0;
    bool operator==(const TSheetSpan&) const = default;
};

struct TEncodedFormula {
    std::vector<uint8_t> Rgce;
    std::vector<uint8_t> Rgcb;
    // The formula calls a volatile function (it starts with PtgAttr semi).
    bool Volatile = false;
    // Each 3-D reference keeps a 16-bit EXTERNSHEET index at Offset of Rgce, written as 0 by the encoder;
    // the writer, which numbers the EXTERNSHEET entries, fills it in (SetExternSheetIndex).
    struct TSheetRef {
        size_t Offset = 0;
        TSheetSpan Sheets;
    };
    std::vector<TSheetRef> SheetRefs;

    void SetExternSheetIndex(const TSheetRef& ref, uint16_t ixti)
    {
        Rgce[ref.Offset] = uint8_t(ixti);
        Rgce[ref.Offset + 1] = uint8_t(ixti >> 8);
    }
};

// Largest rgce plus rgcb of a FORMULA record: the record's data limit less its fixed part.
constexpr size_t kMaxEncodedFormulaSize = 8224 - 22;

// Where an expression stands: a cell's own formula, or the formula of an array range (ARRAY record), whose
// value operands are evaluated as arrays and so take the array class.
enum class TFormulaKind : uint8_t { Cell, Array };

// The parsed expression of a formula on sheet `hostSheet`, a cell's or an array range's as `kind` says;
// nullopt when BIFF8 cannot hold it: a function the format does not know or called with a wrong argument
// count, a structured or external reference, a reference beyond 65,536 rows or 256 columns, an unknown sheet
// or name, a text constant longer than 255 characters, an expression past kMaxEncodedFormulaSize, or text
// that does not parse.
std::optional<TEncodedFormula> EncodeFormula(std::u16string_view text, int hostSheet, const TBiff8FormulaBook& book,
                                             TFormulaKind kind = TFormulaKind::Cell);

}  // namespace biff8
}  // namespace varnex
