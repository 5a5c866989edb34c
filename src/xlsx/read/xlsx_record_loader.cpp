#include "xlsx/read/xlsx_record_loader.h"

#include "xlsx/write/workbook_part.h"

#include <algorithm>

#include "base/errors.h"
#include "base/sheet_limits.h"
#include "xlsx/package/openxml_uris.h"
#include "xlsx/read/document_properties_reader.h"
#include "xlsx/read/kept_parts_reader.h"
#include "xlsx/read/styles_reader.h"
#include "xlsx/read/theme_reader.h"
#include "xlsx/read/worksheet_reader.h"

namespace varnex {

namespace {

constexpr std::u16string_view MacroMain = u"application/vnd.ms-excel.sheet.macroEnabled.main+xml";
constexpr std::u16string_view MacroTemplate = u"application/vnd.ms-excel.template.macroEnabled.main+xml";
constexpr std::u16string_view Template =
    u"application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml";

bool StartsWithZipSignature(TStream& stream)
{
    const std::int64_t start = stream.Position();
    std::uint8_t head[4] = {};
    const bool full = ReadFully(stream, head, sizeof head);
    stream.Seek(start);
    return full && head[0] == 0x50 && head[1] == 0x4B && head[2] == 0x03 && head[3] == 0x04;
}

}  // namespace

TXlsxRecordLoader::TXlsxRecordLoader(TOpenXmlReader& reader, int rowLimit)
    : R(reader), FWorkbook(std::make_unique<TWorkbook>()), FRowLimit(rowLimit)
{}

void TXlsxRecordLoader::Load()
{
    const std::u16string contentType = R.Package().ContentTypeOf(R.MainPart());
    FFormat = contentType == MacroMain || contentType == MacroTemplate ? TWorkbookFormat::Xlsm : TWorkbookFormat::Xlsx;
    FTemplate = contentType == Template || contentType == MacroTemplate;
    ReadThemePart();
    ReadWorkbookPart();
    ReadPropertyParts();
    ReadKeptParts(R, FWorkbook->Globals.KeptParts);
    ReadStylesPart();
    if (FSheets.empty()) throw TAdapterError(adapter_error::FileInvalid);
    if (FRowLimit >= 0) {
        // Only the strings the read rows use are needed: read the rows first.
        FStrings.SetOnDemand(true);
        ReadSheets();
        ReadSharedStringsPart();
        FStrings.ResolveDeferred(FWorkbook->Globals.SST);
    } else {
        ReadSharedStringsPart();
        ReadSheets();
    }
    FStrings.ReleaseHolds(FWorkbook->Globals.SST);
    AfterReading();
}

void TXlsxRecordLoader::ReadWorkbookPart()
{
    R.OpenPart(R.MainPart(), R.Ns().SpreadsheetMain);
    TWorkbookGlobals& g = FWorkbook->Globals;
    if (R.NextChild(0)) {
        while (R.NextChild(1)) {
            if (!R.IsMain()) continue;
            const std::u16string& name = R.LocalName();
            if (name == u"sheets") ReadSheetList();
            else if (name == u"workbookPr") ReadWorkbookPr();
            else if (name == u"bookViews") ReadBookViews();
            else if (name == u"definedNames") ReadDefinedNames();
            else if (name == u"calcPr") ReadCalcPr();
            else if (name == u"extLst") ReadExtensions(g.Fragments.Extensions);
        }
    }
    R.ClosePart();
}

void TXlsxRecordLoader::ReadSheetList()
{
    const int depth = R.Depth();
    while (R.NextChild(depth)) {
        if (R.LocalName() != u"sheet") continue;
        TSheetEntry entry;
        entry.Name = R.GetString(u"name");
        entry.RelationshipId = R.GetRelationshipId();
        const std::u16string state = R.GetString(u"state");
        entry.Visible = state == u"hidden"       ? TXlsSheetVisible::Hidden
                        : state == u"veryHidden" ? TXlsSheetVisible::VeryHidden
                                                 : TXlsSheetVisible::Visible;
        if (FSheets.size() >= static_cast<std::size_t>(kMaxSheetCount)) throw TAdapterError(adapter_error::FileInvalid);
        FSheets.push_back(std::move(entry));
    }
}

void TXlsxRecordLoader::ReadBookViews()
{
    const int depth = R.Depth();
    while (R.NextChild(depth)) {
        if (R.LocalName() != u"workbookView" || FHasWorkbookView) continue;
        FHasWorkbookView = true;
        FWorkbook->Globals.ActiveTab = R.GetInt(u"activeTab", 0);
        FWorkbook->Globals.FirstVisibleTab = R.GetInt(u"firstSheet", 0);
        const int viewDepth = R.Depth();
        while (R.NextChild(viewDepth)) R.KeepFragment(FWorkbook->Globals.Fragments.WorkbookView);
    }
}

void TXlsxRecordLoader::ReadWorkbookPr()
{
    TWorkbookGlobals& g = FWorkbook->Globals;
    g.Dates1904 = R.GetBool(u"date1904", false);
    g.Theme.Version = R.GetInt(u"defaultThemeVersion", 0);
}

void TXlsxRecordLoader::ReadExtensions(TStoredFragments& into)
{
    const int depth = R.Depth();
    while (R.NextChild(depth))
        if (R.LocalName() == u"ext") R.KeepFragment(into);
}

void TXlsxRecordLoader::ReadThemePart()
{
    // A theme relationship whose part is missing is skipped: the default theme stays.
    for (const TRelationship& rel : R.Package().RelationshipsOf(R.MainPart())) {
        if (rel.Type != R.Ns().ThemeRel || rel.External) continue;
        const std::u16string name = TPackageReader::ResolveTarget(R.MainPart(), rel.Target);
        if (R.Package().PartExists(name)) {
            R.OpenPart(name, R.Ns().DrawingMain);
            ReadTheme(R, FWorkbook->Globals.Theme);
            R.ClosePart();
        }
        return;
    }
}

void TXlsxRecordLoader::ReadDefinedNames()
{
    const int depth = R.Depth();
    while (R.NextChild(depth)) {
        if (R.LocalName() != u"definedName") continue;
        TNamedRange range;
        range.Name = xlsxw::DefinedNameFromText(R.GetString(u"name"));
        range.SheetIndex = std::max(R.GetInt(u"localSheetId", -1), -1) + 1;
        range.Hidden = R.GetBool(u"hidden", false);
        const std::u16string formula = R.ReadText();
        range.Formula = formula.empty() || formula[0] == '=' ? formula : u"=" + formula;
        FWorkbook->Globals.Names.push_back(std::move(range));
    }
}

void TXlsxRecordLoader::ReadCalcPr()
{
    TCalcOptions& calc = FWorkbook->Globals.CalcOptions;
    const std::u16string mode = R.GetString(u"calcMode");
    calc.Mode = mode == u"manual" ? 0 : mode == u"autoNoTable" ? 2 : 1;
    calc.A1References = R.GetString(u"refMode") != u"R1C1";
    calc.Iteration = R.GetBool(u"iterate", false);
    calc.Count = R.GetInt(u"iterateCount", 100);
    calc.Delta = R.GetDouble(u"iterateDelta", 0.001);
    calc.FullPrecision = R.GetBool(u"fullPrecision", true);
    calc.SaveRecalc = R.GetBool(u"calcOnSave", true);
    calc.FullCalcOnLoad = R.GetBool(u"fullCalcOnLoad", false);
}

void TXlsxRecordLoader::ReadPropertyParts()
{
    if (R.OpenRelatedPart(u"", ooxml::CorePropertiesRel, ooxml::CoreProperties)) ReadCoreProperties(R, FProps);
    if (R.OpenRelatedPart(u"", R.Ns().ExtendedPropertiesRel, R.Ns().ExtendedProperties))
        ReadExtendedProperties(R, FProps);
    if (R.OpenRelatedPart(u"", R.Ns().CustomPropertiesRel, R.Ns().CustomProperties)) ReadCustomProperties(R, FProps);
    R.ClosePart();
}

void TXlsxRecordLoader::ReadStylesPart()
{
    if (R.OpenRelatedPart(R.MainPart(), R.Ns().StylesRel, R.Ns().SpreadsheetMain)) ReadStyles(R, FWorkbook->Globals);
    R.ClosePart();
    EnsureDefaultStyles(FWorkbook->Globals);
}

void TXlsxRecordLoader::ReadSharedStringsPart()
{
    if (R.OpenRelatedPart(R.MainPart(), R.Ns().SharedStringsRel, R.Ns().SpreadsheetMain))
        FStrings.Read(R, FWorkbook->Globals.Fonts, FWorkbook->Globals.SST, &FWorkbook->Globals.Fragments.SharedStrings);
    R.ClosePart();
}

void TXlsxRecordLoader::ReadSheets()
{
    for (const TSheetEntry& entry : FSheets) {
        std::unique_ptr<TSheet> sheet;
        std::uint64_t strayCells = 0;
        if (!entry.RelationshipId.empty()) {
            const TRelationship& rel = R.Package().RelationshipById(R.MainPart(), entry.RelationshipId);
            if (!rel.External) {
                const std::u16string part = TPackageReader::ResolveTarget(R.MainPart(), rel.Target);
                std::vector<std::u16string> linkIds;
                R.OpenPart(part, R.Ns().SpreadsheetMain);
                sheet = ReadWorksheet(R, FWorkbook->Globals, FStrings, FRowLimit, &strayCells, &linkIds);
                R.ClosePart();
                if (std::any_of(linkIds.begin(), linkIds.end(), [](const auto& id) { return !id.empty(); }))
                    ResolveHyperlinkTargets(*sheet, linkIds, R.Package().RelationshipsOf(part));
            }
        }
        if (!sheet) sheet = std::make_unique<TWorkSheet>();
        // Cells left out are counted; a sheet they leave empty is named.
        FWorkbook->Notes.DroppedRecords += strayCells;
        if (strayCells > 0 && sheet->Cells.CellCount() == 0) FWorkbook->Notes.EmptySheets.push_back(entry.Name);
        const int index = FWorkbook->AddSheet(std::move(sheet), entry.Name);
        FWorkbook->Globals.Sheets[index].Visible = entry.Visible;
    }
}

void TXlsxRecordLoader::AfterReading()
{
    FWorkbook->Notes.LenientValues += R.LenientValues();
    TWorkbookGlobals& g = FWorkbook->Globals;
    if (g.ActiveTab < 0 || g.ActiveTab >= FWorkbook->SheetCount()) {
        g.ActiveTab = 0;
        for (int i = 0; i < FWorkbook->SheetCount(); ++i) FWorkbook->Sheet(i).Window.TabSelected = i == 0;
    }
}

std::optional<TXlsxReadResult> ReadXlsxPackage(TStream& stream, bool checkSignature, int rowLimit,
                                               const std::u16string& fileName)
{
    if (checkSignature && !StartsWithZipSignature(stream)) return std::nullopt;
    TOpenXmlReader reader(stream, fileName);
    reader.FindMainPart();
    TXlsxRecordLoader loader(reader, rowLimit);
    loader.Load();
    TXlsxReadResult result;
    result.Props = std::move(loader.FileProps());
    result.Workbook = loader.TakeWorkbook();
    result.Format = loader.Format();
    result.IsTemplate = loader.IsTemplate();
    result.StrictXml = reader.IsStrict();
    return result;
}

}  // namespace varnex
