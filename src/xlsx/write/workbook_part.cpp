#include "xlsx/write/workbook_part.h"

#include "base/ascii.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "xlsx/write/stored_fragments_writer.h"

namespace varnex::xlsxw {

namespace {

const char16_t* WorkbookContentType(const TXlsxSaveOptions& o)
{
    if (o.MacroEnabled)
        return o.Template ? u"application/vnd.ms-excel.template.macroEnabled.main+xml"
                          : u"application/vnd.ms-excel.sheet.macroEnabled.main+xml";
    return o.Template ? u"application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml"
                      : u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
}

void WriteFileVersion(TXmlWriter& xml)
{
    xml.StartElement("fileVersion", true);
    xml.AsciiAttribute("appName", "xl");
    xml.AsciiAttribute("rupBuild", "4506");
    xml.AsciiAttribute("lastEdited", "4");
    xml.AsciiAttribute("lowestEdited", "4");
    xml.EndElement();
}

void WriteWorkbookPr(TXmlWriter& xml, const TWorkbookGlobals& g)
{
    xml.StartElement("workbookPr");
    xml.BoolAttribute("date1904", g.Dates1904, false);
    xml.IntAttribute("defaultThemeVersion", g.Theme.Version, 0);
    xml.EndElement();
}

void WriteBookViews(TXmlWriter& xml, const TWorkbookGlobals& g)
{
    xml.StartElement("bookViews", true);
    xml.StartElement("workbookView", true);
    if (g.ActiveTab > 0) xml.IntAttribute("activeTab", g.ActiveTab);
    if (g.FirstVisibleTab > 0) xml.IntAttribute("firstSheet", g.FirstVisibleTab);
    xml.IntAttribute("xWindow", 480);
    xml.IntAttribute("yWindow", 135);
    xml.IntAttribute("windowWidth", 19980);
    xml.IntAttribute("windowHeight", 12660);
    WriteFragments(xml, g.Fragments.WorkbookView);
    xml.EndElement();
    xml.EndElement();
}

void WriteSheets(TXlsxWriteContext& ctx)
{
    TXmlWriter& xml = ctx.W.Xml();
    xml.StartElement("sheets", true);
    for (int i = 0; i < ctx.SheetCount(); ++i) {
        const TBoundSheetRecord& sheet = ctx.G.Sheets[static_cast<std::size_t>(i)];
        xml.StartElement("sheet");
        xml.Attribute("name", sheet.Name);
        xml.IntAttribute("sheetId", i + 1);
        xml.AsciiAttribute("r:id", ctx.W.RelationshipIdUtf8(i + 1));
        if (sheet.Visible == TXlsSheetVisible::Hidden) xml.AsciiAttribute("state", "hidden");
        if (sheet.Visible == TXlsSheetVisible::VeryHidden) xml.AsciiAttribute("state", "veryHidden");
        xml.EndElement();
    }
    xml.EndElement();
}

bool IsFilterDatabase(const std::u16string& name) { return name.size() == 1 && name[0] == 13; }

// A filter database name goes with the filter of its sheet; the filters of a workbook read in are not
// kept, so their names would name nothing.
bool NamesAFilter(const TWorkbook& wb, const TNamedRange& n)
{
    return n.SheetIndex > 0 && n.SheetIndex <= wb.SheetCount() && wb.Sheet(n.SheetIndex - 1).AutoFilter.has_value();
}

void WriteDefinedNames(TXmlWriter& xml, const TWorkbook& wb, const TWorkbookGlobals& g)
{
    xml.StartElement("definedNames", true);
    for (const TNamedRange& n : g.Names) {
        std::u16string_view formula = n.Formula;
        if (!formula.empty() && formula.front() == u'=') formula.remove_prefix(1);
        if (formula.empty() || (IsFilterDatabase(n.Name) && !NamesAFilter(wb, n))) continue;
        xml.StartElement("definedName");
        xml.Attribute("name", DefinedNameText(n.Name));
        xml.BoolAttribute("hidden", n.Hidden, false);
        if (n.SheetIndex > 0) xml.IntAttribute("localSheetId", n.SheetIndex - 1);
        xml.Text(formula);
        xml.EndElement();
    }
    xml.EndElement();
}

void WriteCalcPr(TXmlWriter& xml, const TCalcOptions& c)
{
    xml.StartElement("calcPr", true);
    if (c.Mode == 0) xml.AsciiAttribute("calcMode", "manual");
    if (c.Mode == 2) xml.AsciiAttribute("calcMode", "autoNoTable");
    if (!c.A1References) xml.AsciiAttribute("refMode", "R1C1");
    xml.BoolAttribute("iterate", c.Iteration, false);
    xml.IntAttribute("iterateCount", c.Count, 100);
    if (c.Delta != 0.001) xml.DoubleAttribute("iterateDelta", c.Delta);
    xml.BoolAttribute("fullPrecision", c.FullPrecision, true);
    xml.BoolAttribute("calcOnSave", c.SaveRecalc, true);
    xml.EndElement();
}

}  // namespace

namespace {

const char16_t* const kBuiltinNames[] = {u"_xlnm.Consolidate_Area", u"_xlnm.Auto_Open",      u"_xlnm.Auto_Close",
                                         u"_xlnm.Extract",          u"_xlnm.Database",       u"_xlnm.Criteria",
                                         u"_xlnm.Print_Area",       u"_xlnm.Print_Titles",   u"_xlnm.Recorder",
                                         u"_xlnm.Data_Form",        u"_xlnm.Auto_Activate",  u"_xlnm.Auto_Deactivate",
                                         u"_xlnm.Sheet_Title",      u"_xlnm._FilterDatabase"};

}  // namespace

std::u16string DefinedNameText(const std::u16string& name)
{
    if (name.size() == 1 && name[0] <= 13) return kBuiltinNames[name[0]];
    return name;
}

std::u16string DefinedNameFromText(const std::u16string& text)
{
    for (char16_t code = 0; code < std::size(kBuiltinNames); ++code) {
        const std::u16string_view builtin = kBuiltinNames[code];
        if (builtin.size() == text.size() &&
            std::equal(text.begin(), text.end(), builtin.begin(),
                       [](char16_t a, char16_t b) { return AsciiLower(a) == AsciiLower(b); }))
            return std::u16string(1, code);
    }
    return text;
}

void WriteWorkbookPart(TXlsxWriteContext& ctx)
{
    TXmlWriter& xml = ctx.W.StartXmlPart(WorkbookPartName, WorkbookContentType(ctx.Options));
    ctx.W.AddRelationshipTo(u"", ctx.W.Ns().OfficeDocumentRel, 1);
    ctx.W.StartDocument("workbook", true);
    if (ctx.Options.StrictXml) xml.AsciiAttribute("conformance", "strict");
    WriteFileVersion(xml);
    WriteWorkbookPr(xml, ctx.G);
    WriteBookViews(xml, ctx.G);
    WriteSheets(ctx);
    WriteDefinedNames(xml, ctx.Wb, ctx.G);
    WriteCalcPr(xml, ctx.G.CalcOptions);
    WriteExtensionList(xml, ctx.G.Fragments.Extensions);
    ctx.W.EndDocument();
}

}  // namespace varnex::xlsxw
