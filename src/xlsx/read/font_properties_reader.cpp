#include "xlsx/read/font_properties_reader.h"

#include <cmath>

namespace varnex {

namespace {

void SetStyle(TFlxFont& font, std::uint16_t flag, bool on)
{
    font.Style = static_cast<std::uint16_t>(on ? font.Style | flag : font.Style & ~flag);
}

std::uint16_t StyleFlag(std::u16string_view name)
{
    if (name == u"b") return TFlxFontStyles::Bold;
    if (name == u"i") return TFlxFontStyles::Italic;
    if (name == u"strike") return TFlxFontStyles::StrikeOut;
    if (name == u"outline") return TFlxFontStyles::Outline;
    if (name == u"shadow") return TFlxFontStyles::Shadow;
    if (name == u"condense") return TFlxFontStyles::Condense;
    if (name == u"extend") return TFlxFontStyles::Extend;
    return 0;
}

TFlxUnderline Underline(const std::u16string& value)
{
    if (value == u"double") return TFlxUnderline::Double;
    if (value == u"singleAccounting") return TFlxUnderline::SingleAccounting;
    if (value == u"doubleAccounting") return TFlxUnderline::DoubleAccounting;
    if (value == u"none") return TFlxUnderline::None;
    return TFlxUnderline::Single;
}

}  // namespace

void ReadFontProperties(TOpenXmlReader& reader, TFlxFont& font)
{
    const int depth = reader.Depth();
    while (reader.NextChild(depth)) {
        const std::u16string& name = reader.LocalName();
        if (const std::uint16_t flag = StyleFlag(name)) {
            SetStyle(font, flag, reader.GetBool(u"val", true));
        } else if (name == u"sz") {
            font.Size20 = static_cast<int>(std::nearbyint(reader.GetDouble(u"val", 10.0) * 20.0));
        } else if (name == u"color") {
            font.Color = reader.ReadColor(TAutomaticColor::DefaultForeground);
        } else if (name == u"name" || name == u"rFont") {
            font.Name = reader.GetString(u"val");
        } else if (name == u"family") {
            font.Family = static_cast<std::uint8_t>(reader.GetLenientInteger(u"val", 0, 14, 0).value_or(0));
        } else if (name == u"charset") {
            font.CharSet = static_cast<std::uint8_t>(reader.GetLenientInteger(u"val", 0, 255, 0).value_or(0));
        } else if (name == u"scheme") {
            const std::u16string scheme = reader.GetString(u"val");
            font.Scheme = scheme == u"minor"   ? TFontScheme::Minor
                          : scheme == u"major" ? TFontScheme::Major
                                               : TFontScheme::None;
        } else if (name == u"u") {
            font.Underline = Underline(reader.GetString(u"val"));
        } else if (name == u"vertAlign") {
            const std::u16string align = reader.GetString(u"val");
            SetStyle(font, TFlxFontStyles::Superscript, align == u"superscript");
            SetStyle(font, TFlxFontStyles::Subscript, align == u"subscript");
        }
    }
}

}  // namespace varnex
