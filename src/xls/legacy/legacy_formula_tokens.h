#pragma once
// Parsed expressions of BIFF2 to BIFF7 formulas rewritten in the BIFF8 token form, so that the one BIFF8
// decoder builds their formula trees.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace varnex::legacy {

// What the rewriting needs from the workbook being translated.
class TLegacyFormulaLinks {
public:
    virtual ~TLegacyFormulaLinks() = default;
    // The BIFF8 EXTERNSHEET entry for sheets first to last of this workbook; nullopt when no entry is left.
    virtual std::optional<std::uint16_t> SheetRange(std::uint16_t first, std::uint16_t last) = 0;
    // Where name `index` (1-based) of external list `list` (the 1-based EXTERNSHEET of the substream) goes in
    // BIFF8: an EXTERNSHEET entry and an external name number; nullopt unless it names an add-in function.
    struct TExternName {
        std::uint16_t Xti = 0;
        std::uint32_t Index = 0;
    };
    virtual std::optional<TExternName> AddInName(std::uint16_t list, std::uint16_t index) = 0;
    // How many NAME records the formulas may refer to so far.
    virtual std::size_t NameCount() const = 0;
    // An 8-bit text in the file's code page.
    virtual std::u16string Text(std::span<const std::uint8_t> bytes) const = 0;
};

struct TBiff8Expression {
    std::vector<std::uint8_t> Rgce;
    std::vector<std::uint8_t> Rgcb;
};

// Where the expression stands: shared formulas hold offsets in their relative references; the names of BIFF2 to
// BIFF4 refer to the one sheet with plain references, which become 3-D references to sheet 0 there.
enum class TExpressionPlace { Cell, Shared, Name };

// Largest rgce plus rgcb given: a FORMULA record (22 bytes before its expression) stays within one record.
constexpr std::size_t kMaxBiff8ExpressionSize = 8224 - 22;

// The BIFF8 form of an expression of BIFF version `biff` (2, 3, 4 or 5; BIFF7 writes BIFF5's tokens).
// nullopt when a token is unknown, has no BIFF8 form (external references, macro tokens), is cut short, or the
// result passes kMaxBiff8ExpressionSize. Reads nothing outside the two spans.
std::optional<TBiff8Expression> TranslateFormulaTokens(int biff, std::span<const std::uint8_t> rgce,
                                                       std::span<const std::uint8_t> rgcb, TExpressionPlace place,
                                                       TLegacyFormulaLinks& links);

}  // namespace varnex::legacy
