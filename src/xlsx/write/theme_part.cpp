#include "xlsx/write/theme_part.h"

#include <cstdio>
#include <vector>

namespace varnex::xlsxw {

namespace {

struct TTransform {
    const char* Name;
    int Value;
};

std::string Hex6(std::uint32_t rgb)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%06X", rgb & 0xFFFFFF);
    return buf;
}

void Empty(TXmlWriter& xml, std::string_view name, std::initializer_list<std::pair<const char*, std::string>> attributes)
{
    xml.StartElement(name);
    for (const auto& [n, v] : attributes) xml.AsciiAttribute(n, v);
    xml.EndElement();
}

void SchemeColor(TXmlWriter& xml, std::initializer_list<TTransform> transforms)
{
    xml.StartElement("a:schemeClr");
    xml.AsciiAttribute("val", "phClr");
    for (const TTransform& t : transforms) Empty(xml, t.Name, {{"val", std::to_string(t.Value)}});
    xml.EndElement();
}

void SolidFill(TXmlWriter& xml, std::initializer_list<TTransform> transforms = {})
{
    xml.StartElement("a:solidFill");
    SchemeColor(xml, transforms);
    xml.EndElement();
}

struct TStop {
    int Position;
    std::initializer_list<TTransform> Transforms;
};

void GradientStops(TXmlWriter& xml, std::initializer_list<TStop> stops)
{
    xml.StartElement("a:gsLst");
    for (const TStop& s : stops) {
        xml.StartElement("a:gs");
        xml.IntAttribute("pos", s.Position);
        SchemeColor(xml, s.Transforms);
        xml.EndElement();
    }
    xml.EndElement();
}

void LinearGradient(TXmlWriter& xml, std::initializer_list<TStop> stops, bool scaled)
{
    xml.StartElement("a:gradFill");
    xml.AsciiAttribute("rotWithShape", "1");
    GradientStops(xml, stops);
    Empty(xml, "a:lin", {{"ang", "16200000"}, {"scaled", scaled ? "1" : "0"}});
    xml.EndElement();
}

void PathGradient(TXmlWriter& xml, std::initializer_list<TStop> stops, int l, int t, int r, int b)
{
    xml.StartElement("a:gradFill");
    xml.AsciiAttribute("rotWithShape", "1");
    GradientStops(xml, stops);
    xml.StartElement("a:path");
    xml.AsciiAttribute("path", "circle");
    Empty(xml, "a:fillToRect", {{"l", std::to_string(l)}, {"t", std::to_string(t)}, {"r", std::to_string(r)}, {"b", std::to_string(b)}});
    xml.EndElement();
    xml.EndElement();
}

void Line(TXmlWriter& xml, int width, std::initializer_list<TTransform> transforms)
{
    xml.StartElement("a:ln");
    xml.IntAttribute("w", width);
    xml.AsciiAttribute("cap", "flat");
    xml.AsciiAttribute("cmpd", "sng");
    xml.AsciiAttribute("algn", "ctr");
    SolidFill(xml, transforms);
    Empty(xml, "a:prstDash", {{"val", "solid"}});
    xml.EndElement();
}

void ColorScheme(TXmlWriter& xml, std::uint32_t windowColor, std::uint32_t windowTextColor)
{
    xml.StartElement("a:clrScheme");
    xml.AsciiAttribute("name", "Office");
    auto system = [&](std::string_view slot, const char* value, std::uint32_t last) {
        xml.StartElement(slot);
        Empty(xml, "a:sysClr", {{"val", value}, {"lastClr", Hex6(last)}});
        xml.EndElement();
    };
    auto rgb = [&](std::string_view slot, const char* value) {
        xml.StartElement(slot);
        Empty(xml, "a:srgbClr", {{"val", value}});
        xml.EndElement();
    };
    system("a:dk1", "windowText", windowTextColor);
    system("a:lt1", "window", windowColor);
    rgb("a:dk2", "1F497D");
    rgb("a:lt2", "EEECE1");
    rgb("a:accent1", "4F81BD");
    rgb("a:accent2", "C0504D");
    rgb("a:accent3", "9BBB59");
    rgb("a:accent4", "8064A2");
    rgb("a:accent5", "4BACC6");
    rgb("a:accent6", "F79646");
    rgb("a:hlink", "0000FF");
    rgb("a:folHlink", "800080");
    xml.EndElement();
}

void FontCollection(TXmlWriter& xml, std::string_view element, const char16_t* latin, bool major)
{
    struct TScript {
        const char* Script;
        const char16_t* Major;
        const char16_t* Minor;
    };
    static const TScript scripts[] = {
        {"Jpan", u"ＭＳ Ｐゴシック", nullptr}, {"Hang", u"맑은 고딕", nullptr}, {"Hans", u"宋体", nullptr},
        {"Hant", u"新細明體", nullptr}, {"Arab", u"Times New Roman", u"Arial"}, {"Hebr", u"Times New Roman", u"Arial"},
        {"Thai", u"Tahoma", nullptr}, {"Ethi", u"Nyala", nullptr}, {"Beng", u"Vrinda", nullptr},
        {"Gujr", u"Shruti", nullptr}, {"Khmr", u"MoolBoran", u"DaunPenh"}, {"Knda", u"Tunga", nullptr},
        {"Guru", u"Raavi", nullptr}, {"Cans", u"Euphemia", nullptr}, {"Cher", u"Plantagenet Cherokee", nullptr},
        {"Yiii", u"Microsoft Yi Baiti", nullptr}, {"Tibt", u"Microsoft Himalaya", nullptr}, {"Thaa", u"MV Boli", nullptr},
        {"Deva", u"Mangal", nullptr}, {"Telu", u"Gautami", nullptr}, {"Taml", u"Latha", nullptr},
        {"Syrc", u"Estrangelo Edessa", nullptr}, {"Orya", u"Kalinga", nullptr}, {"Mlym", u"Kartika", nullptr},
        {"Laoo", u"DokChampa", nullptr}, {"Sinh", u"Iskoola Pota", nullptr}, {"Mong", u"Mongolian Baiti", nullptr},
        {"Viet", u"Times New Roman", u"Arial"}, {"Uigh", u"Microsoft Uighur", nullptr}, {"Geor", u"Sylfaen", nullptr}};
    xml.StartElement(element);
    xml.StartElement("a:latin");
    xml.Attribute("typeface", latin);
    xml.EndElement();
    for (std::string_view empty : {"a:ea", "a:cs"}) Empty(xml, empty, {{"typeface", ""}});
    for (const TScript& s : scripts) {
        xml.StartElement("a:font");
        xml.AsciiAttribute("script", s.Script);
        xml.Attribute("typeface", !major && s.Minor ? s.Minor : s.Major);
        xml.EndElement();
    }
    xml.EndElement();
}

void FormatScheme(TXmlWriter& xml)
{
    xml.StartElement("a:fmtScheme");
    xml.AsciiAttribute("name", "Office");
    xml.StartElement("a:fillStyleLst");
    SolidFill(xml);
    LinearGradient(xml, {{0, {{"a:tint", 50000}, {"a:satMod", 300000}}}, {35000, {{"a:tint", 37000}, {"a:satMod", 300000}}},
                         {100000, {{"a:tint", 15000}, {"a:satMod", 350000}}}}, true);
    LinearGradient(xml, {{0, {{"a:shade", 51000}, {"a:satMod", 130000}}}, {80000, {{"a:shade", 93000}, {"a:satMod", 130000}}},
                         {100000, {{"a:shade", 94000}, {"a:satMod", 135000}}}}, false);
    xml.EndElement();
    xml.StartElement("a:lnStyleLst");
    Line(xml, 9525, {{"a:shade", 95000}, {"a:satMod", 105000}});
    Line(xml, 25400, {});
    Line(xml, 38100, {});
    xml.EndElement();
    xml.Raw(DefaultEffectStyleBlock());
    xml.StartElement("a:bgFillStyleLst");
    SolidFill(xml);
    PathGradient(xml, {{0, {{"a:tint", 40000}, {"a:satMod", 350000}}}, {40000, {{"a:tint", 45000}, {"a:shade", 99000}, {"a:satMod", 350000}}},
                       {100000, {{"a:shade", 20000}, {"a:satMod", 255000}}}}, 50000, -80000, 50000, 180000);
    PathGradient(xml, {{0, {{"a:tint", 80000}, {"a:satMod", 300000}}}, {100000, {{"a:shade", 30000}, {"a:satMod", 200000}}}},
                 50000, 50000, 50000, 50000);
    xml.EndElement();
    xml.EndElement();
}

}  // namespace

std::string DefaultEffectStyleBlock()
{
    std::string out;
    auto line = [&](int tabs, const std::string& text) { out += std::string(static_cast<std::size_t>(tabs), '\t') + text + "\r\n"; };
    auto shadow = [&](const char* dist, const char* alpha) {
        line(5, "<a:effectLst>");
        line(6, std::string("<a:outerShdw blurRad=\"40000\" dist=\"") + dist + "\" dir=\"5400000\" rotWithShape=\"0\">");
        line(7, "<a:srgbClr val=\"000000\">");
        line(8, std::string("<a:alpha val=\"") + alpha + "\"/>");
        line(7, "</a:srgbClr>");
        line(6, "</a:outerShdw>");
        line(5, "</a:effectLst>");
    };
    line(3, "<a:effectStyleLst>");
    line(4, "<a:effectStyle>");
    shadow("20000", "38000");
    line(4, "</a:effectStyle>");
    line(4, "<a:effectStyle>");
    shadow("23000", "35000");
    line(4, "</a:effectStyle>");
    line(4, "<a:effectStyle>");
    shadow("23000", "35000");
    line(5, "<a:scene3d>");
    line(6, "<a:camera prst=\"orthographicFront\">");
    line(7, "<a:rot lat=\"0\" lon=\"0\" rev=\"0\"/>");
    line(6, "</a:camera>");
    line(6, "<a:lightRig rig=\"threePt\" dir=\"t\">");
    line(7, "<a:rot lat=\"0\" lon=\"0\" rev=\"1200000\"/>");
    line(6, "</a:lightRig>");
    line(5, "</a:scene3d>");
    line(5, "<a:sp3d>");
    line(6, "<a:bevelT w=\"63500\" h=\"25400\"/>");
    line(5, "</a:sp3d>");
    line(4, "</a:effectStyle>");
    line(3, "</a:effectStyleLst>");
    return out;
}

void WriteDefaultTheme(TXmlWriter& xml, std::uint32_t windowColor, std::uint32_t windowTextColor)
{
    xml.WriteDeclaration();
    xml.StartElement("a:theme");
    xml.AsciiAttribute("xmlns:a", "http://schemas.openxmlformats.org/drawingml/2006/main");
    xml.AsciiAttribute("name", "Office Theme");
    xml.StartElement("a:themeElements");
    ColorScheme(xml, windowColor, windowTextColor);
    xml.StartElement("a:fontScheme");
    xml.AsciiAttribute("name", "Office");
    FontCollection(xml, "a:majorFont", u"Cambria", true);
    FontCollection(xml, "a:minorFont", u"Calibri", false);
    xml.EndElement();
    FormatScheme(xml);
    xml.EndElement();
    xml.EndDocument();
}

void WriteThemePart(TXlsxWriteContext& ctx)
{
    TXmlWriter& xml = ctx.W.StartXmlPart(u"/xl/theme/theme1.xml", u"application/vnd.openxmlformats-officedocument.theme+xml");
    ctx.W.AddRelationshipTo(WorkbookPartName, ctx.W.Ns().ThemeRel, ctx.SheetCount() + 3);
    WriteDefaultTheme(xml, ctx.Options.WindowColor, ctx.Options.WindowTextColor);
}

}  // namespace varnex::xlsxw
