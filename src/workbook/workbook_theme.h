#pragma once
// The workbook's theme: colour, font and format schemes in DrawingML terms.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "workbook/stored_fragments.h"

namespace varnex {

// A DrawingML element of the theme's main namespace (a colour with its transforms, a fill, a line):
// local name, attributes in file order, children.
struct TDrawingElement {
    std::u16string Name;
    std::vector<std::pair<std::u16string, std::u16string>> Attributes;
    std::vector<TDrawingElement> Children;

    const std::u16string* Attribute(std::u16string_view name) const;
    bool operator==(const TDrawingElement& o) const = default;
};

// Colour slots in model order.
namespace TThemeColorSlot {
constexpr int Background1 = 0, Text1 = 1, Background2 = 2, Text2 = 3, Accent1 = 4, Hyperlink = 10,
              FollowedHyperlink = 11, Count = 12;
}

struct TThemeColorScheme {
    std::u16string Name;
    // Each slot holds one colour element (srgbClr, sysClr, scrgbClr, hslClr, prstClr or schemeClr).
    std::array<TDrawingElement, TThemeColorSlot::Count> Colors;
    bool operator==(const TThemeColorScheme& o) const = default;
};

struct TThemeTextFont {
    std::u16string Typeface;
    std::u16string Panose;
    int PitchFamily = 0;
    int Charset = 0;
    bool HasCharset = false;  // 0 is a real character set, so an absent attribute is told apart
    bool operator==(const TThemeTextFont& o) const = default;
};

struct TThemeFontCollection {
    TThemeTextFont Latin, EastAsian, ComplexScript;
    std::vector<std::pair<std::u16string, std::u16string>> Scripts;  // script -> typeface
    bool operator==(const TThemeFontCollection& o) const = default;
};

struct TThemeFontScheme {
    std::u16string Name;
    TThemeFontCollection Major, Minor;
    bool operator==(const TThemeFontScheme& o) const = default;
};

struct TThemeFormatScheme {
    std::u16string Name;
    std::vector<TDrawingElement> FillStyles;
    std::vector<TDrawingElement> LineStyles;
    std::vector<TDrawingElement> BackgroundFillStyles;
    // The effect style list as read, whole; empty for the built-in list.
    std::u16string EffectStyles;
    bool operator==(const TThemeFormatScheme& o) const = default;
};

class TTheme {
public:
    std::u16string Name;
    int Version = 0;  // written as the workbook's defaultThemeVersion
    TThemeColorScheme ColorScheme;
    TThemeFontScheme FontScheme;
    TThemeFormatScheme FormatScheme;
    TStoredFragments Fragments;  // theme children after themeElements (object defaults, extra schemes)

    // The theme of a new workbook.
    static const TTheme& Default();
    bool operator==(const TTheme& o) const = default;
};

}  // namespace varnex
