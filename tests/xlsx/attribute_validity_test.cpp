// Every attribute the writer emits in the styles and worksheet parts, checked against its schema type and range,
// for a workbook whose model holds values the other format allows but this one does not.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>

#include "facade/xls_file.h"
#include "xlsx_package_support.h"
#include "xlsx_test_support.h"

using namespace varnex;
using namespace varnex::testing;

namespace {

enum class TType { UnsignedInt, Int, Bool, Double, Text };

struct TRule {
    TType Type;
    long long Min = 0, Max = 0;  // an inclusive range when Max > Min
};

// (element, attribute) -> schema type, for the attributes of the parts below.
const std::map<std::string, TRule>& Rules()
{
    static const std::map<std::string, TRule> rules = {
        {"family/val", {TType::Int, 0, 14}},
        {"charset/val", {TType::Int, 0, 255}},
        {"sz/val", {TType::Double}},
        {"name/val", {TType::Text}},
        {"rFont/val", {TType::Text}},
        {"scheme/val", {TType::Text}},
        {"u/val", {TType::Text}},
        {"vertAlign/val", {TType::Text}},
        {"b/val", {TType::Bool}},
        {"i/val", {TType::Bool}},
        {"color/rgb", {TType::Text}},
        {"color/theme", {TType::UnsignedInt}},
        {"color/indexed", {TType::UnsignedInt}},
        {"color/tint", {TType::Double, -1, 1}},
        {"color/auto", {TType::Bool}},
        {"fgColor/rgb", {TType::Text}},
        {"fgColor/indexed", {TType::UnsignedInt}},
        {"fgColor/theme", {TType::UnsignedInt}},
        {"bgColor/indexed", {TType::UnsignedInt}},
        {"bgColor/rgb", {TType::Text}},
        {"patternFill/patternType", {TType::Text}},
        {"numFmts/count", {TType::UnsignedInt}},
        {"numFmt/numFmtId", {TType::UnsignedInt}},
        {"numFmt/formatCode", {TType::Text}},
        {"fonts/count", {TType::UnsignedInt}},
        {"fills/count", {TType::UnsignedInt}},
        {"borders/count", {TType::UnsignedInt}},
        {"cellStyleXfs/count", {TType::UnsignedInt}},
        {"cellXfs/count", {TType::UnsignedInt}},
        {"cellStyles/count", {TType::UnsignedInt}},
        {"dxfs/count", {TType::UnsignedInt}},
        {"tableStyles/count", {TType::UnsignedInt}},
        {"tableStyles/defaultTableStyle", {TType::Text}},
        {"tableStyles/defaultPivotStyle", {TType::Text}},
        {"xf/numFmtId", {TType::UnsignedInt}},
        {"xf/fontId", {TType::UnsignedInt}},
        {"xf/fillId", {TType::UnsignedInt}},
        {"xf/borderId", {TType::UnsignedInt}},
        {"xf/xfId", {TType::UnsignedInt}},
        {"xf/applyNumberFormat", {TType::Bool}},
        {"xf/applyFont", {TType::Bool}},
        {"xf/applyFill", {TType::Bool}},
        {"xf/applyBorder", {TType::Bool}},
        {"xf/applyAlignment", {TType::Bool}},
        {"xf/applyProtection", {TType::Bool}},
        {"cellStyle/name", {TType::Text}},
        {"cellStyle/xfId", {TType::UnsignedInt}},
        {"cellStyle/builtinId", {TType::UnsignedInt}},
        {"pageMargins/left", {TType::Double}},
        {"pageMargins/right", {TType::Double}},
        {"pageMargins/top", {TType::Double}},
        {"pageMargins/bottom", {TType::Double}},
        {"pageMargins/header", {TType::Double}},
        {"pageMargins/footer", {TType::Double}},
        {"pageSetup/paperSize", {TType::UnsignedInt}},
        {"pageSetup/scale", {TType::UnsignedInt}},
        {"pageSetup/firstPageNumber", {TType::UnsignedInt}},
        {"pageSetup/fitToWidth", {TType::UnsignedInt}},
        {"pageSetup/fitToHeight", {TType::UnsignedInt}},
        {"pageSetup/horizontalDpi", {TType::UnsignedInt}},
        {"pageSetup/verticalDpi", {TType::UnsignedInt}},
        {"pageSetup/copies", {TType::UnsignedInt}},
        {"pageSetup/orientation", {TType::Text}},
        {"pageSetup/useFirstPageNumber", {TType::Bool}},
        {"pageSetup/usePrinterDefaults", {TType::Bool}},
        {"pageSetup/blackAndWhite", {TType::Bool}},
        {"pageSetup/draft", {TType::Bool}},
        {"pageSetup/pageOrder", {TType::Text}},
        {"sheetFormatPr/defaultRowHeight", {TType::Double}},
        {"sheetFormatPr/baseColWidth", {TType::UnsignedInt}},
        {"sheetFormatPr/defaultColWidth", {TType::Double}},
        {"sheetView/workbookViewId", {TType::UnsignedInt}},
        {"sheetView/tabSelected", {TType::Bool}},
        {"sheetView/topLeftCell", {TType::Text}},
        {"selection/activeCell", {TType::Text}},
        {"selection/sqref", {TType::Text}},
        {"dimension/ref", {TType::Text}},
        {"row/r", {TType::UnsignedInt, 1, 1048576}},
        {"row/spans", {TType::Text}},
        {"c/r", {TType::Text}},
        {"c/s", {TType::UnsignedInt}},
        {"c/t", {TType::Text}},
        {"sheetPr/filterMode", {TType::Bool}},
        {"pageSetUpPr/fitToPage", {TType::Bool}},
        {"outlinePr/summaryBelow", {TType::Bool}},
        {"outlinePr/summaryRight", {TType::Bool}},
        {"printOptions/gridLines", {TType::Bool}},
        {"printOptions/headings", {TType::Bool}},
        {"printOptions/horizontalCentered", {TType::Bool}},
        {"printOptions/verticalCentered", {TType::Bool}},
        {"alignment/horizontal", {TType::Text}},
        {"alignment/vertical", {TType::Text}},
        {"alignment/wrapText", {TType::Bool}},
        {"alignment/indent", {TType::UnsignedInt, 0, 250}},
        {"alignment/textRotation", {TType::UnsignedInt, 0, 255}},
        {"protection/locked", {TType::Bool}},
        {"protection/hidden", {TType::Bool}},
    };
    return rules;
}

bool Valid(const TRule& rule, const std::string& value)
{
    static const std::regex unsignedInt("[0-9]+"), signedInt("-?[0-9]+"), boolean("0|1|true|false"),
        decimal("-?[0-9]+(\\.[0-9]+)?([eE][-+]?[0-9]+)?");
    const bool ranged = rule.Max > rule.Min;
    switch (rule.Type) {
    case TType::Text: return true;
    case TType::Bool: return std::regex_match(value, boolean);
    case TType::Double:
        return std::regex_match(value, decimal) &&
               (!ranged || (std::stod(value) >= rule.Min && std::stod(value) <= rule.Max));
    case TType::UnsignedInt:
        if (!std::regex_match(value, unsignedInt) || std::stoull(value) > 4294967295ull) return false;
        return !ranged || (std::stoll(value) >= rule.Min && std::stoll(value) <= rule.Max);
    case TType::Int:
        if (!std::regex_match(value, signedInt)) return false;
        return !ranged || (std::stoll(value) >= rule.Min && std::stoll(value) <= rule.Max);
    }
    return false;
}

// Each attribute of the part's elements that has no rule, or whose value breaks its rule.
std::vector<std::string> Faults(const std::string& xml)
{
    std::vector<std::string> faults;
    static const std::regex element("<([A-Za-z:]+)((\\s+[A-Za-z:]+=\"[^\"]*\")*)\\s*/?>"),
        attribute("([A-Za-z:]+)=\"([^\"]*)\"");
    for (auto e = std::sregex_iterator(xml.begin(), xml.end(), element); e != std::sregex_iterator(); ++e) {
        const std::string name = (*e)[1];
        const std::string atts = (*e)[2];
        for (auto a = std::sregex_iterator(atts.begin(), atts.end(), attribute); a != std::sregex_iterator(); ++a) {
            const std::string att = (*a)[1];
            if (att.find(':') != std::string::npos || att == "xmlns") continue;  // namespaces and foreign attributes
            if (name == "worksheet" || name == "styleSheet") continue;
            const auto rule = Rules().find(name + "/" + att);
            if (rule == Rules().end()) faults.push_back("no rule for " + name + "/" + att);
            else if (!Valid(rule->second, (*a)[2]))
                faults.push_back(name + "/" + att + "=\"" + std::string((*a)[2]) + "\"");
        }
    }
    return faults;
}

}  // namespace

TEST(AttributeValidity, EveryEmittedAttributeFitsItsType)
{
    TXlsFile file(1, true);
    // Values an .xls may hold that the .xlsx schema does not take as they are.
    TFlxFont font = file.Workbook().Globals.Fonts.ByIndex(0).Font;
    font.Family = 0x20;
    font.CharSet = 255;
    file.Workbook().Globals.Fonts.AddFont(font);
    font.Family = 0x70;
    file.Workbook().Globals.Fonts.AddFont(font);
    TPrinterSetup& setup = file.Workbook().Sheet(0).PageSetup.Setup;
    setup.Options = static_cast<std::uint16_t>(setup.Options & ~TPrinterSetup::kNoPrinterSettings) | 0x0080;
    setup.PageStart = -3;
    setup.HorizontalResolution = 65535;
    setup.VerticalResolution = 0;
    setup.Scale = 0;
    file.SetCellValue(1, 1, TCellValue::FromString(TRichString(u"text")));
    file.SetCellValue(2, 2, TCellValue::FromNumber(-1.5));
    const TSavedPackage package = SaveToMemory(file);
    for (const std::u16string part : {u"xl/styles.xml", u"xl/worksheets/sheet1.xml"}) {
        const std::vector<std::string> faults = Faults(package[part]);
        EXPECT_TRUE(faults.empty()) << ToUtf8(part) << ": " << ::testing::PrintToString(faults);
    }
}
