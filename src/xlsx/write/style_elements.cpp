#include "xlsx/write/style_elements.h"

#include "base/errors.h"

#include <cstdio>

namespace varnex::xlsxw {

namespace {

std::string Hex(std::uint32_t value, int digits)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*X", digits, value);
    return buf;
}

const char* UnderlineName(TFlxUnderline u)
{
    switch (u) {
    case TFlxUnderline::Double: return "double";
    case TFlxUnderline::SingleAccounting: return "singleAccounting";
    case TFlxUnderline::DoubleAccounting: return "doubleAccounting";
    default: return nullptr;
    }
}

const char* PatternName(TFlxPatternStyle p)
{
    static const char* const names[] = {"none",           "solid",           "mediumGray",    "darkGray",  "lightGray",
                                        "darkHorizontal", "darkVertical",    "darkDown",      "darkUp",    "darkGrid",
                                        "darkTrellis",    "lightHorizontal", "lightVertical", "lightDown", "lightUp",
                                        "lightGrid",      "lightTrellis",    "gray125",       "gray0625"};
    int v = static_cast<int>(p);
    return v >= 1 && v <= 19 ? names[v - 1] : "none";
}

const char* BorderStyleName(TFlxBorderStyle s)
{
    static const char* const names[] = {
        "thin",    "medium",        "dashed",     "dotted",           "thick",       "double", "hair", "mediumDashed",
        "dashDot", "mediumDashDot", "dashDotDot", "mediumDashDotDot", "slantDashDot"};
    int v = static_cast<int>(s);
    return v >= 1 && v <= 13 ? names[v - 1] : nullptr;
}

void WriteSide(TXmlWriter& xml, std::string_view name, const TFlxOneBorder& side)
{
    xml.StartElement(name);
    if (const char* style = BorderStyleName(side.Style)) {
        xml.AsciiAttribute("style", style);
        WriteColor(xml, "color", side.Color);
    }
    xml.EndElement();
}

}  // namespace

int XlsxFontFamily(std::uint8_t family)
{
    if (family <= 14) return family;
    // An .xls FONT record's family byte keeps the family in its high half (0x20 is family 2).
    const int high = family >> 4;
    return high <= 5 ? high : 0;
}

void WriteColorAttributes(TXmlWriter& xml, const TExcelColor& color)
{
    if (color.Tint != 0) xml.DoubleAttribute("tint", color.Tint);
    switch (color.ColorType) {
    case TColorType::RGB:
        xml.AsciiAttribute("rgb", color.RGB <= 0xFFFFFF ? "FF" + Hex(color.RGB, 6) : Hex(color.RGB, 8));
        break;
    case TColorType::Theme: xml.IntAttribute("theme", color.Theme); break;
    case TColorType::Indexed: xml.IntAttribute("indexed", color.Index + 7); break;
    case TColorType::Automatic: xml.AsciiAttribute("auto", "1"); break;
    }
}

void WriteColor(TXmlWriter& xml, std::string_view name, const TExcelColor& color)
{
    xml.StartElement(name);
    WriteColorAttributes(xml, color);
    xml.EndElement();
}

void WriteFontChildren(TXmlWriter& xml, const TFlxFont& font, bool runProperties)
{
    auto flag = [&](std::uint16_t bit, std::string_view name) {
        if (font.Style & bit) {
            xml.StartElement(name);
            xml.EndElement();
        }
    };
    flag(TFlxFontStyles::Bold, "b");
    flag(TFlxFontStyles::Italic, "i");
    flag(TFlxFontStyles::StrikeOut, "strike");
    flag(TFlxFontStyles::Condense, "condense");
    flag(TFlxFontStyles::Extend, "extend");
    flag(TFlxFontStyles::Outline, "outline");
    flag(TFlxFontStyles::Shadow, "shadow");
    if (font.Underline != TFlxUnderline::None) {
        xml.StartElement("u");
        if (const char* kind = UnderlineName(font.Underline)) xml.AsciiAttribute("val", kind);
        xml.EndElement();
    }
    if (font.Style & (TFlxFontStyles::Subscript | TFlxFontStyles::Superscript)) {
        xml.StartElement("vertAlign");
        xml.AsciiAttribute("val", (font.Style & TFlxFontStyles::Subscript) ? "subscript" : "superscript");
        xml.EndElement();
    }
    xml.StartElement("sz");
    xml.DoubleAttribute("val", font.Size20 / 20.0);
    xml.EndElement();
    WriteColor(xml, "color", font.Color);
    xml.StartElement(runProperties ? "rFont" : "name");
    xml.Attribute("val", font.Name);
    xml.EndElement();
    if (const int family = XlsxFontFamily(font.Family); family != 0) {
        xml.StartElement("family");
        xml.IntAttribute("val", family);
        xml.EndElement();
    }
    if (font.CharSet != 0) {
        xml.StartElement("charset");
        xml.IntAttribute("val", font.CharSet);
        xml.EndElement();
    }
    if (font.Scheme != TFontScheme::None) {
        xml.StartElement("scheme");
        xml.AsciiAttribute("val", font.Scheme == TFontScheme::Minor ? "minor" : "major");
        xml.EndElement();
    }
}

void WriteFill(TXmlWriter& xml, const TFlxFillPattern& fill)
{
    xml.StartElement("fill");
    if (fill.Pattern == TFlxPatternStyle::Gradient && fill.Gradient) {
        xml.StartElement("gradientFill");
        xml.AsciiAttribute("type", "linear");
        xml.DoubleAttribute("degree", fill.Gradient->Angle);
        for (const TGradientStop& stop : fill.Gradient->Stops) {
            xml.StartElement("stop");
            xml.DoubleAttribute("position", stop.Position);
            WriteColor(xml, "color", stop.Color);
            xml.EndElement();
        }
        xml.EndElement();
    } else {
        xml.StartElement("patternFill");
        xml.AsciiAttribute("patternType", PatternName(fill.Pattern));
        if (!(fill.FgColor == TExcelColor::Automatic(TAutomaticColor::Foreground)))
            WriteColor(xml, "fgColor", fill.FgColor);
        if (!(fill.BgColor == TExcelColor::Automatic(TAutomaticColor::Background)))
            WriteColor(xml, "bgColor", fill.BgColor);
        xml.EndElement();
    }
    xml.EndElement();
}

void WriteBorder(TXmlWriter& xml, const TFlxBorders& border)
{
    xml.StartElement("border");
    if (border.DiagonalStyle == TFlxDiagonalBorder::DiagDown || border.DiagonalStyle == TFlxDiagonalBorder::Both)
        xml.AsciiAttribute("diagonalDown", "1");
    if (border.DiagonalStyle == TFlxDiagonalBorder::DiagUp || border.DiagonalStyle == TFlxDiagonalBorder::Both)
        xml.AsciiAttribute("diagonalUp", "1");
    WriteSide(xml, "left", border.Left);
    WriteSide(xml, "right", border.Right);
    WriteSide(xml, "top", border.Top);
    WriteSide(xml, "bottom", border.Bottom);
    WriteSide(xml, "diagonal", border.Diagonal);
    xml.EndElement();
}

void WriteXf(TXmlWriter& xml, const TXFRecord& xf, int fontId, int fillId, bool isStyle,
             const TStoredFragments* fragments)
{
    xml.StartElement("xf");
    const TLinkedStyle& l = xf.LinkedStyle;
    const std::pair<const char*, bool> groups[] = {{"applyNumberFormat", l.LinkedNumericFormat},
                                                   {"applyFont", l.LinkedFont},
                                                   {"applyFill", l.LinkedFill},
                                                   {"applyBorder", l.LinkedBorder},
                                                   {"applyAlignment", l.LinkedAlignment},
                                                   {"applyProtection", l.LinkedProtection}};
    for (const auto& [name, linked] : groups) {
        if (linked) continue;
        xml.AsciiAttribute(name, isStyle ? "0" : "1");
    }
    xml.IntAttribute("fontId", fontId);
    xml.IntAttribute("numFmtId", xf.FormatId);
    xml.IntAttribute("fillId", fillId);
    xml.IntAttribute("borderId", xf.BorderIndex);
    if (!isStyle) xml.IntAttribute("xfId", xf.Parent);

    xml.StartElement("alignment", true);
    static const char* const horizontal[] = {nullptr, "left",    "center",           "right",
                                             "fill",  "justify", "centerContinuous", "distributed"};
    int h = static_cast<int>(xf.HAlignment);
    if (h >= 1 && h <= 7) xml.AsciiAttribute("horizontal", horizontal[h]);
    static const char* const vertical[] = {"top", "center", nullptr, "justify", "distributed"};
    int v = static_cast<int>(xf.VAlignment);
    if (v >= 0 && v <= 4 && vertical[v]) xml.AsciiAttribute("vertical", vertical[v]);
    xml.IntAttribute("textRotation", xf.Rotation, 0);
    xml.BoolAttribute("wrapText", xf.WrapText, false);
    xml.IntAttribute("indent", xf.Indent, 0);
    xml.BoolAttribute("shrinkToFit", xf.ShrinkToFit, false);
    xml.IntAttribute("readingOrder", static_cast<int>(xf.ReadingOrder), 0);
    xml.EndElement();

    xml.StartElement("protection", true);
    xml.BoolAttribute("hidden", xf.Hidden, false);
    xml.BoolAttribute("locked", xf.Locked, true);
    xml.EndElement();
    if (fragments != nullptr)
        for (const TFutureStorageRecord& f : *fragments) xml.Raw(ToUtf8(f.Xml));
    xml.EndElement();
}

}  // namespace varnex::xlsxw
