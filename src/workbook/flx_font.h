#pragma once
#include <cstdint>
#include <string>

#include "workbook/excel_color.h"

namespace varnex {

// Bit set of TFlxFont.Style.
namespace TFlxFontStyles {
constexpr uint16_t None = 0;
constexpr uint16_t Bold = 1 << 0;
constexpr uint16_t Italic = 1 << 1;
constexpr uint16_t StrikeOut = 1 << 2;
constexpr uint16_t Superscript = 1 << 3;
constexpr uint16_t Subscript = 1 << 4;
constexpr uint16_t Outline = 1 << 5;
constexpr uint16_t Shadow = 1 << 6;
constexpr uint16_t Condense = 1 << 7;
constexpr uint16_t Extend = 1 << 8;
}  // namespace TFlxFontStyles

enum class TFlxUnderline : uint8_t { None = 0, Single = 1, Double = 2, SingleAccounting = 3, DoubleAccounting = 4 };
enum class TFontScheme : uint8_t { None = 0, Minor = 1, Major = 2 };

struct TFlxFont {
    std::u16string Name = u"Arial";
    int Size20 = 200;
    TExcelColor Color = TExcelColor::Automatic(TAutomaticColor::DefaultForeground);
    uint16_t Style = TFlxFontStyles::None;
    TFlxUnderline Underline = TFlxUnderline::None;
    uint8_t Family = 0;
    uint8_t CharSet = 0;
    TFontScheme Scheme = TFontScheme::None;

    bool operator==(const TFlxFont& o) const = default;
    size_t Hash() const;
};

struct TFlxFontHash {
    size_t operator()(const TFlxFont& f) const { return f.Hash(); }
};

}  // namespace varnex
