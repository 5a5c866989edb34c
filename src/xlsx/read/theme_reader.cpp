#include "xlsx/read/theme_reader.h"

#include <array>

namespace varnex {

namespace {

constexpr std::array<std::u16string_view, TThemeColorSlot::Count> SlotElements = {
    u"lt1",     u"dk1",     u"lt2",     u"dk2",     u"accent1", u"accent2",
    u"accent3", u"accent4", u"accent5", u"accent6", u"hlink",   u"folHlink"};

// An element of the theme's namespace with its attributes and children; children of other namespaces,
// and prefixed attributes (relationship references to parts that are not kept), are left out.
TDrawingElement ReadElement(TOpenXmlReader& r)
{
    TDrawingElement element;
    element.Name = r.LocalName();
    const TXmlReader& xml = r.Xml();
    for (std::size_t i = 0; i < xml.AttributeCount(); ++i) {
        const TXmlAtt& att = xml.Attribute(i);
        if (att.Prefix.empty() && att.LocalName != u"xmlns") element.Attributes.emplace_back(att.LocalName, att.Value);
    }
    const int depth = r.Depth();
    while (r.NextChild(depth))
        if (r.IsMain()) element.Children.push_back(ReadElement(r));
    return element;
}

std::vector<TDrawingElement> ReadList(TOpenXmlReader& r)
{
    std::vector<TDrawingElement> list;
    const int depth = r.Depth();
    while (r.NextChild(depth))
        if (r.IsMain()) list.push_back(ReadElement(r));
    return list;
}

void ReadColorScheme(TOpenXmlReader& r, TThemeColorScheme& scheme)
{
    scheme.Name = r.GetString(u"name");
    const int depth = r.Depth();
    while (r.NextChild(depth)) {
        if (!r.IsMain()) continue;
        for (std::size_t slot = 0; slot < SlotElements.size(); ++slot) {
            if (r.LocalName() != SlotElements[slot]) continue;
            const int slotDepth = r.Depth();
            bool first = true;
            while (r.NextChild(slotDepth)) {
                if (first && r.IsMain()) scheme.Colors[slot] = ReadElement(r);
                first = false;
            }
            break;
        }
    }
}

TThemeTextFont ReadTextFont(TOpenXmlReader& r)
{
    TThemeTextFont font;
    font.Typeface = r.GetString(u"typeface");
    font.Panose = r.GetString(u"panose");
    font.PitchFamily = r.GetInt(u"pitchFamily", 0);
    font.HasCharset = r.Attribute(u"charset") != nullptr;
    font.Charset = r.GetInt(u"charset", 0);
    return font;
}

void ReadFontCollection(TOpenXmlReader& r, TThemeFontCollection& fonts)
{
    fonts = {};
    const int depth = r.Depth();
    while (r.NextChild(depth)) {
        if (!r.IsMain()) continue;
        const std::u16string& name = r.LocalName();
        if (name == u"latin") fonts.Latin = ReadTextFont(r);
        else if (name == u"ea") fonts.EastAsian = ReadTextFont(r);
        else if (name == u"cs") fonts.ComplexScript = ReadTextFont(r);
        else if (name == u"font") fonts.Scripts.emplace_back(r.GetString(u"script"), r.GetString(u"typeface"));
    }
}

void ReadFontScheme(TOpenXmlReader& r, TThemeFontScheme& scheme)
{
    scheme.Name = r.GetString(u"name");
    const int depth = r.Depth();
    while (r.NextChild(depth)) {
        if (!r.IsMain()) continue;
        if (r.LocalName() == u"majorFont") ReadFontCollection(r, scheme.Major);
        else if (r.LocalName() == u"minorFont") ReadFontCollection(r, scheme.Minor);
    }
}

void ReadFormatScheme(TOpenXmlReader& r, TThemeFormatScheme& scheme)
{
    scheme.Name = r.GetString(u"name");
    const int depth = r.Depth();
    while (r.NextChild(depth)) {
        if (!r.IsMain()) continue;
        const std::u16string& name = r.LocalName();
        if (name == u"fillStyleLst") scheme.FillStyles = ReadList(r);
        else if (name == u"lnStyleLst") scheme.LineStyles = ReadList(r);
        else if (name == u"bgFillStyleLst") scheme.BackgroundFillStyles = ReadList(r);
        else if (name == u"effectStyleLst") scheme.EffectStyles = r.ReadOuterXml();
    }
}

void ReadThemeElements(TOpenXmlReader& r, TTheme& theme)
{
    const int depth = r.Depth();
    while (r.NextChild(depth)) {
        if (!r.IsMain()) continue;
        const std::u16string& name = r.LocalName();
        if (name == u"clrScheme") ReadColorScheme(r, theme.ColorScheme);
        else if (name == u"fontScheme") ReadFontScheme(r, theme.FontScheme);
        else if (name == u"fmtScheme") ReadFormatScheme(r, theme.FormatScheme);
    }
}

// A theme part without some piece still saves as a valid theme.
void FillGaps(TTheme& theme)
{
    const TTheme& d = TTheme::Default();
    for (std::size_t slot = 0; slot < theme.ColorScheme.Colors.size(); ++slot)
        if (theme.ColorScheme.Colors[slot].Name.empty()) theme.ColorScheme.Colors[slot] = d.ColorScheme.Colors[slot];
    TThemeFormatScheme& f = theme.FormatScheme;
    if (f.FillStyles.empty()) f.FillStyles = d.FormatScheme.FillStyles;
    if (f.LineStyles.empty()) f.LineStyles = d.FormatScheme.LineStyles;
    if (f.BackgroundFillStyles.empty()) f.BackgroundFillStyles = d.FormatScheme.BackgroundFillStyles;
}

}  // namespace

void ReadTheme(TOpenXmlReader& r, TTheme& theme)
{
    const int version = theme.Version;
    theme = TTheme::Default();
    theme.Version = version;
    if (!r.NextChild(0)) return;
    theme.Name = r.GetString(u"name");
    while (r.NextChild(1)) {
        if (r.IsMain() && r.LocalName() == u"themeElements") ReadThemeElements(r, theme);
        else r.KeepFragment(theme.Fragments);
    }
    FillGaps(theme);
}

}  // namespace varnex
