#include <gtest/gtest.h>

#include <memory>

#include "base/errors.h"
#include "facade/format_io.h"
#include "facade/xls_file.h"
#include "xlsx_loader_package.h"
#include "xlsx_package_support.h"

using namespace varnex;
using namespace varnex::testing;

namespace {

const std::string A = "http://schemas.openxmlformats.org/drawingml/2006/main";

const std::string EffectContent =
    "\r\n\t\t\t\t<a:effectStyle><a:effectLst/></a:effectStyle>\r\n\t\t\t\t<a:effectStyle><a:effectLst/></a:effectStyle>"
    "<a:effectStyle><a:effectLst><a:outerShdw blurRad=\"1\"><a:srgbClr "
    "val=\"000000\"/></a:outerShdw></a:effectLst></a:effectStyle>\r\n\t\t\t";

std::string ThemeXml()
{
    return "<?xml version=\"1.0\"?>\r\n<a:theme xmlns:a=\"" + A +
           "\" name=\"Custom &amp; Co\"><a:themeElements>"
           "<a:clrScheme name=\"Mine\">"
           "<a:dk1><a:sysClr val=\"windowText\" lastClr=\"111111\"/></a:dk1>"
           "<a:lt1><a:sysClr val=\"window\" lastClr=\"EEEEEE\"/></a:lt1>"
           "<a:dk2><a:scrgbClr r=\"1000\" g=\"2000\" b=\"3000\"/></a:dk2>"
           "<a:lt2><a:hslClr hue=\"60000\" sat=\"50000\" lum=\"40000\"/></a:lt2>"
           "<a:accent1><a:srgbClr val=\"112233\"><a:lumMod val=\"75000\"/><a:alpha "
           "val=\"50000\"/></a:srgbClr></a:accent1>"
           "<a:accent2><a:prstClr val=\"coral\"/></a:accent2>"
           "<a:accent3><a:sysClr val=\"btnFace\" lastClr=\"F0F0F0\"/></a:accent3>"
           "<a:accent4><a:srgbClr val=\"444444\"/></a:accent4><a:accent5><a:srgbClr val=\"555555\"/></a:accent5>"
           "<a:accent6><a:srgbClr val=\"666666\"/></a:accent6><a:hlink><a:srgbClr val=\"0563C1\"/></a:hlink>"
           "<a:folHlink><a:srgbClr val=\"954F72\"/></a:folHlink></a:clrScheme>"
           "<a:fontScheme name=\"Fonts\"><a:majorFont><a:latin typeface=\"Calibri Light\" "
           "panose=\"020F0302020204030204\"/>"
           "<a:ea typeface=\"\"/><a:cs typeface=\"\"/><a:font script=\"Jpan\" typeface=\"游ゴシック "
           "Light\"/></a:majorFont>"
           "<a:minorFont><a:latin typeface=\"Arial\" pitchFamily=\"34\" charset=\"0\"/><a:ea typeface=\"\"/><a:cs "
           "typeface=\"\"/>"
           "</a:minorFont></a:fontScheme>"
           "<a:fmtScheme name=\"Formats\"><a:fillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
           "<a:pattFill prst=\"pct5\"><a:fgClr><a:schemeClr val=\"phClr\"/></a:fgClr><a:bgClr><a:srgbClr "
           "val=\"FFFFFF\"/></a:bgClr></a:pattFill>"
           "<a:noFill/></a:fillStyleLst>"
           "<a:lnStyleLst><a:ln w=\"6350\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill><a:miter "
           "lim=\"800000\"/></a:ln></a:lnStyleLst>"
           "\r\n\t\t\t<a:effectStyleLst>" +
           EffectContent +
           "</a:effectStyleLst>\r\n"
           "<a:bgFillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:bgFillStyleLst></a:fmtScheme>"
           "</a:themeElements><a:objectDefaults><a:lnDef><a:spPr/></a:lnDef></a:objectDefaults><a:extraClrSchemeLst/></"
           "a:theme>";
}

TMiniPackage WithTheme(const std::string& target, bool withPart)
{
    const std::string rels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    TMiniPackage p;
    p.Extra.push_back({"xl/_rels/workbook.xml.rels",
                       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "<Relationship Id=\"rId1\" Type=\"" +
                           rels +
                           "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                           "<Relationship Id=\"rId3\" Type=\"" +
                           rels + "theme\" Target=\"" + target + "\"/></Relationships>"});
    if (withPart) p.Extra.push_back({"xl/theme/custom.xml", ThemeXml()});
    p.WorkbookInner = "<workbookPr defaultThemeVersion=\"164011\"/>" + p.WorkbookInner;
    return p;
}

std::unique_ptr<TXlsFile> Load(const std::vector<std::uint8_t>& bytes)
{
    auto file = std::make_unique<TXlsFile>();
    TMemoryStream in(bytes);
    varnex::ReadPackage(*file, in, true, u"book.xlsx");
    return file;
}

}  // namespace

TEST(XlsxKeepTheme, ReadsTheThemeIntoTheModel)
{
    const std::unique_ptr<TXlsFile> file = Load(WithTheme("theme/custom.xml", true).Bytes());
    const TTheme& theme = file->Workbook().Globals.Theme;
    EXPECT_EQ(theme.Name, u"Custom & Co");
    EXPECT_EQ(theme.Version, 164011);
    EXPECT_EQ(theme.ColorScheme.Name, u"Mine");
    const TDrawingElement& accent1 = theme.ColorScheme.Colors[TThemeColorSlot::Accent1];
    EXPECT_EQ(accent1.Name, u"srgbClr");
    ASSERT_EQ(accent1.Children.size(), 2u);
    EXPECT_EQ(accent1.Children[0].Name, u"lumMod");
    EXPECT_EQ(*accent1.Children[0].Attribute(u"val"), u"75000");
    EXPECT_EQ(theme.ColorScheme.Colors[TThemeColorSlot::Text2].Name, u"scrgbClr");
    EXPECT_EQ(theme.ColorScheme.Colors[TThemeColorSlot::Background2].Name, u"hslClr");
    EXPECT_EQ(theme.FontScheme.Major.Latin.Panose, u"020F0302020204030204");
    EXPECT_EQ(theme.FontScheme.Minor.Latin.PitchFamily, 34);
    EXPECT_TRUE(theme.FontScheme.Minor.Latin.HasCharset);
    ASSERT_EQ(theme.FontScheme.Major.Scripts.size(), 1u);
    EXPECT_EQ(theme.FontScheme.Major.Scripts[0].second, u"游ゴシック Light");
    EXPECT_EQ(theme.FontScheme.Minor.Scripts.size(), 0u);
    EXPECT_EQ(theme.FormatScheme.FillStyles.size(), 3u);
    EXPECT_EQ(theme.FormatScheme.LineStyles.size(), 1u);
    EXPECT_EQ(theme.Fragments.size(), 2u);
}

TEST(XlsxKeepTheme, WritesTheModelsTheme)
{
    const std::unique_ptr<TXlsFile> file = Load(WithTheme("theme/custom.xml", true).Bytes());
    const TSavedPackage saved = SaveToMemory(*file);
    const std::string theme = Body(saved[u"xl/theme/theme1.xml"]);
    const std::string expected[] = {
        "<a:theme xmlns:a=\"" + A + "\" name=\"Custom &amp; Co\"><a:themeElements><a:clrScheme name=\"Mine\">",
        // A system colour's last value is the machine's; other attributes as read.
        "<a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\" /></a:dk1><a:lt1><a:sysClr val=\"window\" "
        "lastClr=\"FFFFFF\" /></a:lt1>",
        "<a:dk2><a:scrgbClr r=\"1000\" g=\"2000\" b=\"3000\" /></a:dk2><a:lt2><a:hslClr hue=\"60000\" sat=\"50000\" "
        "lum=\"40000\" /></a:lt2>",
        "<a:accent1><a:srgbClr val=\"112233\"><a:lumMod val=\"75000\" /><a:alpha val=\"50000\" "
        "/></a:srgbClr></a:accent1>",
        "<a:accent2><a:prstClr val=\"coral\" /></a:accent2><a:accent3><a:sysClr val=\"btnFace\" lastClr=\"F0F0F0\" "
        "/></a:accent3>",
        "<a:fontScheme name=\"Fonts\"><a:majorFont><a:latin typeface=\"Calibri Light\" panose=\"020F0302020204030204\" "
        "/>"
        "<a:ea typeface=\"\" /><a:cs typeface=\"\" /><a:font script=\"Jpan\" typeface=\"游ゴシック Light\" "
        "/></a:majorFont>"
        "<a:minorFont><a:latin typeface=\"Arial\" pitchFamily=\"34\" charset=\"0\" /><a:ea typeface=\"\" /><a:cs "
        "typeface=\"\" /></a:minorFont>",
        "<a:pattFill prst=\"pct5\"><a:fgClr><a:schemeClr val=\"phClr\" /></a:fgClr><a:bgClr><a:srgbClr val=\"FFFFFF\" "
        "/></a:bgClr></a:pattFill><a:noFill />",
        "<a:lnStyleLst><a:ln w=\"6350\"><a:solidFill><a:schemeClr val=\"phClr\" /></a:solidFill><a:miter "
        "lim=\"800000\" /></a:ln></a:lnStyleLst>"
        "<a:effectStyleLst xmlns:a=\"" +
            A + "\">" + EffectContent + "</a:effectStyleLst><a:bgFillStyleLst>",
        "</a:themeElements><a:objectDefaults xmlns:a=\"" + A +
            "\"><a:lnDef><a:spPr/></a:lnDef></a:objectDefaults>"
            "<a:extraClrSchemeLst xmlns:a=\"" +
            A + "\" /></a:theme>",
    };
    for (const std::string& piece : expected)
        EXPECT_NE(theme.find(piece), std::string::npos) << piece << "\nin\n" << theme;
    EXPECT_NE(Body(saved[u"xl/workbook.xml"]).find("<workbookPr defaultThemeVersion=\"164011\" />"), std::string::npos);
    // The theme read from that save is the same theme.
    const std::unique_ptr<TXlsFile> again = Load([&] {
        TMemoryStream out;
        WriteXlsxPackage(out, *file, FixedOptions());
        return out.Bytes();
    }());
    TTheme expectedTheme = file->Workbook().Globals.Theme;
    expectedTheme.ColorScheme.Colors[TThemeColorSlot::Text1].Attributes[1].second = u"000000";
    expectedTheme.ColorScheme.Colors[TThemeColorSlot::Background1].Attributes[1].second = u"FFFFFF";
    EXPECT_EQ(again->Workbook().Globals.Theme, expectedTheme);
}

// A package without a theme, or whose theme relationship names a missing part, keeps the default theme.
TEST(XlsxKeepTheme, WithoutAThemePartTheDefaultThemeStays)
{
    TMiniPackage plain;
    for (const TMiniPackage& p : {plain, WithTheme("theme/missing.xml", false)}) {
        const std::unique_ptr<TXlsFile> file = Load(p.Bytes());
        TTheme expected = TTheme::Default();
        expected.Version = file->Workbook().Globals.Theme.Version;
        EXPECT_EQ(file->Workbook().Globals.Theme, expected);
    }
}
