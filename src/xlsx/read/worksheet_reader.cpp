#include "xlsx/read/worksheet_reader.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "base/errors.h"
#include "base/sheet_limits.h"
#include "workbook/formula/formula_address.h"
#include "xlsx/package/element_order.h"
#include "xlsx/read/cell_reference.h"

namespace varnex {

namespace {

constexpr std::int64_t MaxRows = kXlsxMaxRows;
constexpr int MaxColumns = kXlsxMaxColumns;

class TWorksheetReader {
public:
    TWorksheetReader(TOpenXmlReader& r, TWorkbookGlobals& g, TSharedStringIndex& strings, int rowLimit)
        : R(r), G(g), Strings(strings), Sheet(std::make_unique<TWorkSheet>()), FRowLimit(rowLimit)
    {}

    std::unique_ptr<TSheet> Read();
    std::uint64_t StrayCells() const { return FStrayCells; }

private:
    void ReadSheetPr();
    void ReadSheetViews();
    void ReadSheetView();
    void ReadSheetFormatPr();
    void ReadCols();
    void ReadSheetData();
    void ReadRow();
    void ReadCell(std::uint32_t row);
    void StoreValue(std::uint32_t row, std::uint16_t col, std::uint32_t xf, const std::u16string& type,
                    const std::u16string* value, bool hasInline, const TxSSTRecord& inlineText);
    void ReadMergeCells();
    void ReadHyperlinks();
    void ReadPrintOptions();
    void ReadPageMargins();
    void ReadPageSetup();
    void ReadHeaderFooter();
    void ReadExtensions();
    void KeepRowFragment(std::uint32_t row);

    TOpenXmlReader& R;
    TWorkbookGlobals& G;
    TSharedStringIndex& Strings;
    std::unique_ptr<TSheet> Sheet;
    std::int64_t FLastRow = 0;  // 1-based number of the previous row
    struct TSharedFormula {
        std::uint32_t Row;
        int Col;
        std::u16string Text;
    };
    std::unordered_map<std::int64_t, TSharedFormula> FSharedFormulas;  // by shared index (si)
    // Array formulas whose range has cells still to come: they take the anchor's text.
    struct TArrayFormula {
        TArrayFormulaRange Range;
        std::u16string Text;
    };
    std::vector<TArrayFormula> FOpenArrays;
    bool ArrayAnchor(std::uint32_t row, int col, const std::u16string& ref, const std::u16string& text);
    const std::u16string* ArrayMemberText(std::uint32_t row, int col);
    int FLastCol = -1;              // 0-based column of the previous cell of the row
    int FRowLimit;                  // rows read at most; -1 for all
    bool FStopped = false;          // a row beyond the limit was met: the rest of the part is skipped
    std::uint64_t FStrayCells = 0;  // cells in sheetData outside any row, left out

public:
    std::vector<std::u16string> LinkIds;  // relationship id of each hyperlink
};

std::unique_ptr<TSheet> TWorksheetReader::Read()
{
    if (!R.NextChild(0)) return std::move(Sheet);
    int rank = -1;
    while (!FStopped && R.NextChild(1)) {
        const std::u16string& name = R.LocalName();
        const bool main = R.IsMain();
        rank = main ? xmlorder::RankOf(xmlorder::TRoot::Worksheet, name, rank) : rank | 1;
        if (!main) R.KeepFragment(Sheet->Fragments.Sheet, rank);
        else if (name == u"sheetData") ReadSheetData();
        else if (name == u"sheetPr") ReadSheetPr();
        else if (name == u"sheetViews") ReadSheetViews();
        else if (name == u"sheetFormatPr") ReadSheetFormatPr();
        else if (name == u"cols") ReadCols();
        else if (name == u"mergeCells") ReadMergeCells();
        else if (name == u"hyperlinks") ReadHyperlinks();
        else if (name == u"printOptions") ReadPrintOptions();
        else if (name == u"pageMargins") ReadPageMargins();
        else if (name == u"pageSetup") ReadPageSetup();
        else if (name == u"headerFooter") ReadHeaderFooter();
        else if (name == u"extLst") ReadExtensions();
        else if (name != u"dimension") R.KeepFragment(Sheet->Fragments.Sheet, rank);
    }
    return std::move(Sheet);
}

void TWorksheetReader::ReadSheetPr()
{
    const int depth = R.Depth();
    while (R.NextChild(depth)) {
        if (R.LocalName() == u"outlinePr") {
            Sheet->Options.OutlineSummaryRowsBelow = R.GetBool(u"summaryBelow", true);
            Sheet->Options.OutlineSummaryColsRight = R.GetBool(u"summaryRight", true);
        }
    }
}

void TWorksheetReader::ReadSheetViews()
{
    const int depth = R.Depth();
    bool first = true;
    while (R.NextChild(depth)) {
        if (R.LocalName() != u"sheetView") continue;
        if (first) ReadSheetView();
        first = false;
    }
}

void TWorksheetReader::ReadExtensions()
{
    const int depth = R.Depth();
    while (R.NextChild(depth))
        if (R.LocalName() == u"ext") R.KeepFragment(Sheet->Fragments.Extensions);
}

void TWorksheetReader::ReadSheetView()
{
    TWindowOptions& w = Sheet->Window;
    w.ShowGridLines = R.GetBool(u"showGridLines", true);
    w.ShowHeaders = R.GetBool(u"showRowColHeaders", true);
    w.ShowZeros = R.GetBool(u"showZeros", true);
    w.TabSelected = R.GetBool(u"tabSelected", false);
    if (R.Attribute(u"zoomScale") != nullptr)
        w.Zoom = static_cast<std::uint16_t>(std::clamp(R.GetInt(u"zoomScale", 100), 10, 400));
    const int depth = R.Depth();
    while (R.NextChild(depth)) {
        if (R.LocalName() == u"selection") continue;
        if (R.LocalName() != u"pane") {
            R.KeepFragment(Sheet->Fragments.View);
            continue;
        }
        const std::u16string state = R.GetString(u"state");
        if (state == u"frozen" || state == u"frozenSplit") {
            w.FrozenPanes = true;
            w.FrozenCols = static_cast<int>(std::clamp(R.GetDouble(u"xSplit", 0), 0.0, double(MaxColumns)));
            w.FrozenRows = static_cast<int>(std::clamp(R.GetDouble(u"ySplit", 0), 0.0, double(MaxRows)));
        }
    }
}

void TWorksheetReader::ReadSheetFormatPr()
{
    if (R.Attribute(u"defaultRowHeight") != nullptr)
        Sheet->DefaultRowHeight =
            static_cast<std::uint16_t>(std::clamp(R.GetDouble(u"defaultRowHeight", 0) * 20, 0.0, 8192.0));
    const int base = R.GetInt(u"baseColWidth", 8);
    Sheet->DefaultColWidth = base > 0 && base <= 255 ? base : 8;
    if (R.Attribute(u"defaultColWidth") != nullptr)
        Sheet->StandardWidth = static_cast<int>(std::clamp(R.GetDouble(u"defaultColWidth", 0) * 256, 0.0, 65535.0));
}

void TWorksheetReader::ReadCols()
{
    const int depth = R.Depth();
    while (R.NextChild(depth)) {
        if (R.LocalName() != u"col") continue;
        const int min = R.GetInt(u"min", 0);
        const int max = std::min(R.GetInt(u"max", 0), MaxColumns);
        if (min < 1 || max < min) continue;
        TColInfo info;
        info.FirstColumn = min - 1;
        info.LastColumn = max - 1;
        info.Width = static_cast<int>(std::nearbyint(std::clamp(R.GetDouble(u"width", 8.43), 0.0, 255.0) * 256));
        // A column without style keeps the model's "no format" rather than format 0.
        info.FormatIndex = R.GetInt(u"style", kNoFormat);
        std::uint16_t options = 0;
        if (R.GetBool(u"hidden", false)) options |= TColInfoOptions::Hidden;
        options |= static_cast<std::uint16_t>((R.GetInt(u"outlineLevel", 0) & 7) << 8);
        if (R.GetBool(u"collapsed", false)) options |= TColInfoOptions::Collapsed;
        info.Options = options;
        Sheet->Columns.SetRange(info);
    }
}

void TWorksheetReader::ReadSheetData()
{
    const int depth = R.Depth();
    while (!FStopped && R.NextChild(depth)) {
        if (R.LocalName() == u"row") ReadRow();
        else if (R.LocalName() == u"c") ++FStrayCells;
    }
}

void TWorksheetReader::ReadRow()
{
    const std::int64_t number = R.GetInt64(u"r", FLastRow + 1);
    if (number < 1 || number > MaxRows) throw TAdapterError(adapter_error::InvalidRow, {ToU16(number - 1)});
    if (FRowLimit >= 0 && number > FRowLimit) {
        FStopped = true;
        return;
    }
    FLastRow = number;
    FLastCol = -1;
    const auto row = static_cast<std::uint32_t>(number - 1);
    TRow& entry = Sheet->Cells.EnsureRow(row, Sheet->DefaultRowHeight);
    TRowRecord& record = entry.Record;
    if (R.GetBool(u"customFormat", false)) record.FormatIndex = R.GetInt(u"s", 0);
    if (R.Attribute(u"ht") != nullptr)
        record.Height = static_cast<std::uint16_t>(std::nearbyint(std::clamp(R.GetDouble(u"ht", 0) * 20, 0.0, 8192.0)));
    record.CustomHeight = R.GetBool(u"customHeight", false);
    record.Hidden = R.GetBool(u"hidden", false);
    record.OutlineLevel = static_cast<std::uint8_t>(std::clamp(R.GetInt(u"outlineLevel", 0), 0, 7));
    const int depth = R.Depth();
    while (R.NextChild(depth)) {
        if (R.LocalName() == u"c") ReadCell(row);
        else KeepRowFragment(row);
    }
}

void TWorksheetReader::KeepRowFragment(std::uint32_t row)
{
    TStoredFragments kept;
    if (R.KeepFragment(kept)) {
        TStoredFragments& into = Sheet->Fragments.Rows[row];
        into.insert(into.end(), kept.begin(), kept.end());
    }
}

TFormulaResult FormulaResult(const std::u16string& type, const std::u16string& value);

void TWorksheetReader::ReadCell(std::uint32_t row)
{
    const std::u16string* ref = R.Attribute(u"r");
    int col;
    if (ref != nullptr && !ref->empty()) {
        col = ColumnOfReference(*ref);
        if (col < 0) throw TCoreError(core_error::InvalidCell, {*ref});
    } else {
        col = FLastCol + 1;
        if (col >= MaxColumns) throw TCoreError(core_error::InvalidCell, {u""});
    }
    FLastCol = col;
    const auto xf = static_cast<std::uint32_t>(std::max(R.GetInt(u"s", 0), 0));
    const std::u16string type = R.GetString(u"t");
    if (R.IsEmptyElement()) {
        Sheet->Cells.SetCell(row, TCell::MakeBlank(static_cast<std::uint16_t>(col), xf), Sheet->DefaultRowHeight,
                             G.SST);
        return;
    }
    std::u16string value;
    bool hasValue = false;
    bool hasInline = false;
    bool hasFormula = false;
    std::u16string formula;
    TxSSTRecord inlineText;
    const int depth = R.Depth();
    while (R.NextChild(depth)) {
        const std::u16string& name = R.LocalName();
        if (name == u"f") {
            const std::u16string kind = R.GetString(u"t");
            const bool shared = kind == u"shared";
            const std::u16string arrayRef = kind == u"array" ? R.GetString(u"ref") : std::u16string();
            const bool hasIndex = R.Attribute(u"si") != nullptr;
            const std::int64_t si = R.GetInt64(u"si", -1);
            formula = R.IsEmptyElement() ? std::u16string() : R.ReadText();
            hasFormula = true;
            if (shared && hasIndex) {
                if (!formula.empty()) {
                    FSharedFormulas[si] = TSharedFormula{row, col, formula};
                } else if (const auto it = FSharedFormulas.find(si); it != FSharedFormulas.end()) {
                    formula = ShiftFormulaReferences(it->second.Text, std::int64_t(row) - std::int64_t(it->second.Row),
                                                     col - it->second.Col);
                }
            }
            if (formula.empty()) hasFormula = false;
            else if (!arrayRef.empty()) ArrayAnchor(row, col, arrayRef, formula);
        } else if (name == u"v") {
            value = R.ReadText();
            hasValue = true;
        } else if (name == u"is") {
            inlineText = ReadRichText(R, G.Fonts);
            hasInline = true;
        }
    }
    if (!hasFormula) {
        if (const std::u16string* text = ArrayMemberText(row, col)) {
            formula = *text;
            hasFormula = true;
        }
    }
    if (hasFormula) {
        const std::uint32_t index =
            Sheet->Cells.Formulas().Add(u"=", formula, hasValue ? FormulaResult(type, value) : TFormulaResult());
        Sheet->Cells.SetCell(row, TCell::MakeFormula(static_cast<std::uint16_t>(col), xf, index),
                             Sheet->DefaultRowHeight, G.SST);
        return;
    }
    StoreValue(row, static_cast<std::uint16_t>(col), xf, type, hasValue ? &value : nullptr, hasInline, inlineText);
}

// The anchor of an array formula records its range; the other cells of the range come with their values
// only and take the anchor's text.
bool TWorksheetReader::ArrayAnchor(std::uint32_t row, int col, const std::u16string& ref, const std::u16string& text)
{
    const std::optional<formula::TCellRange> range = formula::ParseCellRange(ref);
    if (!range) return false;
    TArrayFormulaRange r;
    r.FirstRow = std::min(range->First.Row, range->Last.Row);
    r.LastRow = std::max(range->First.Row, range->Last.Row);
    r.FirstCol = static_cast<std::uint16_t>(std::min(range->First.Col, range->Last.Col));
    r.LastCol = static_cast<std::uint16_t>(std::max(range->First.Col, range->Last.Col));
    if (!r.IsAnchor(row, static_cast<std::uint16_t>(col)) || !Sheet->Cells.AddArrayFormula(r)) return false;
    if (r.LastRow > r.FirstRow || r.LastCol > r.FirstCol) FOpenArrays.push_back({r, text});
    return true;
}

const std::u16string* TWorksheetReader::ArrayMemberText(std::uint32_t row, int col)
{
    // Cells come row by row, so a range whose last row is behind is done.
    std::erase_if(FOpenArrays, [row](const TArrayFormula& a) { return a.Range.LastRow < row; });
    for (const TArrayFormula& a : FOpenArrays)
        if (a.Range.Contains(row, static_cast<std::uint16_t>(col))) return &a.Text;
    return nullptr;
}

TFlxFormulaErrorValue ErrorValue(const std::u16string& text)
{
    return formula::ErrorFromText(text).value_or(TFlxFormulaErrorValue::ErrNA);
}

bool BooleanValue(const std::u16string& text)
{
    if (text == u"1" || text == u"true" || text == u"on") return true;
    if (text == u"0" || text == u"false" || text == u"off") return false;
    throw TCoreError(core_error::InvalidCellValue, {text});
}

// The cached result of a formula cell from its <v> and type; a text result may be empty, a number may not.
TFormulaResult FormulaResult(const std::u16string& type, const std::u16string& value)
{
    if (type == u"str" || type == u"inlineStr") return TFormulaResult::FromString(value);
    if (value.empty()) return {};
    if (type == u"b") return TFormulaResult::FromBoolean(BooleanValue(value));
    if (type == u"e") return TFormulaResult::FromError(ErrorValue(value));
    if (type == u"n" || type.empty()) return TFormulaResult::FromNumber(ParseDouble(value));
    return {};
}

void TWorksheetReader::StoreValue(std::uint32_t row, std::uint16_t col, std::uint32_t xf, const std::u16string& type,
                                  const std::u16string* value, bool hasInline, const TxSSTRecord& inlineText)
{
    TCellList& cells = Sheet->Cells;
    const std::uint16_t height = Sheet->DefaultRowHeight;
    if (type == u"inlineStr") {
        const std::uint32_t slot = hasInline ? G.SST.Add(inlineText.Text, inlineText.Runs) : G.SST.Add(u"");
        cells.SetCell(row, TCell::MakeString(col, xf, slot), height, G.SST);
        return;
    }
    if (value == nullptr || value->empty()) {
        cells.SetCell(row, TCell::MakeBlank(col, xf), height, G.SST);
        return;
    }
    if (type == u"s" && Strings.OnDemand()) {
        Strings.Defer(cells, row, col, xf, ParseInteger64(*value), height, G.SST);
    } else if (type == u"s") {
        const std::uint32_t slot = Strings.Reference(ParseInteger64(*value), G.SST);
        cells.SetCell(row, TCell::MakeString(col, xf, slot), height, G.SST);
    } else if (type == u"str") {
        cells.SetCell(row, TCell::MakeString(col, xf, G.SST.Add(*value)), height, G.SST);
    } else if (type == u"b") {
        cells.SetCell(row, TCell::MakeBoolean(col, xf, BooleanValue(*value)), height, G.SST);
    } else if (type == u"e") {
        cells.SetCell(row, TCell::MakeError(col, xf, ErrorValue(*value)), height, G.SST);
    } else if (type == u"d") {
        const std::optional<double> serial = ParseIsoDateTime(*value, G.Dates1904);
        if (!serial) throw TCoreError(core_error::InvalidCellValue, {*value});
        cells.SetCell(row, TCell::MakeNumber(col, xf, *serial), height, G.SST);
    } else {
        cells.SetCell(row, TCell::MakeNumber(col, xf, ParseDouble(*value)), height, G.SST);
    }
}

void TWorksheetReader::ReadMergeCells()
{
    const int depth = R.Depth();
    while (R.NextChild(depth)) {
        if (R.LocalName() != u"mergeCell") continue;
        if (const std::optional<TCellRange> range = ParseRange(R.GetString(u"ref")))
            Sheet->MergedCells.push_back(*range);
    }
}

void TWorksheetReader::ReadHyperlinks()
{
    const int depth = R.Depth();
    while (R.NextChild(depth)) {
        if (R.LocalName() != u"hyperlink") continue;
        const std::optional<TCellRange> range = ParseRange(R.GetString(u"ref"));
        if (!range) continue;
        THyperlink link;
        link.Range = *range;
        link.Location = R.GetString(u"location");
        link.Description = R.GetString(u"display");
        link.Tooltip = R.GetString(u"tooltip");
        Sheet->Hyperlinks.push_back(std::move(link));
        LinkIds.push_back(R.GetRelationshipId());
    }
}

void TWorksheetReader::ReadPrintOptions()
{
    TPageSetup& p = Sheet->PageSetup;
    p.HCentered = R.GetLenientBool(u"horizontalCentered", false);
    p.VCentered = R.GetLenientBool(u"verticalCentered", false);
    p.PrintHeaders = R.GetLenientBool(u"headings", false);
    p.PrintGridLines = R.GetLenientBool(u"gridLines", false);
}

void TWorksheetReader::ReadPageMargins()
{
    TPageSetup& p = Sheet->PageSetup;
    auto margin = [&](std::u16string_view name, double& field) { field = R.GetLenientDouble(name, 0).value_or(0); };
    margin(u"left", p.LeftMargin);
    margin(u"right", p.RightMargin);
    margin(u"top", p.TopMargin);
    margin(u"bottom", p.BottomMargin);
    margin(u"header", p.Setup.HeaderMargin);
    margin(u"footer", p.Setup.FooterMargin);
}

void TWorksheetReader::ReadPageSetup()
{
    TPrinterSetup& s = Sheet->PageSetup.Setup;
    // With printer settings (always written with an orientation), absent attributes are the values
    // the writer leaves out; without them the record keeps its own defaults.
    if (R.Attribute(u"orientation") != nullptr) {
        s.PaperSize = 1;
        s.Scale = 100;
        s.HorizontalResolution = s.VerticalResolution = 600;
        s.Copies = 1;
    }
    // The schema types these xsd:unsignedInt; the model holds 16 bits of each.
    auto u16 = [&](std::u16string_view name, std::uint16_t& field) {
        if (const auto value = R.GetLenientInteger(name, 0, 65535, field)) field = static_cast<std::uint16_t>(*value);
    };
    u16(u"paperSize", s.PaperSize);
    u16(u"scale", s.Scale);
    u16(u"fitToWidth", s.FitWidth);
    u16(u"fitToHeight", s.FitHeight);
    u16(u"horizontalDpi", s.HorizontalResolution);
    u16(u"verticalDpi", s.VerticalResolution);
    u16(u"copies", s.Copies);
    if (const auto start = R.GetLenientInteger(u"firstPageNumber", -32768, 32767, 1))
        s.PageStart = static_cast<std::int16_t>(*start);
    const std::u16string orientation = R.GetString(u"orientation");
    if (orientation == u"landscape")
        s.Options =
            static_cast<std::uint16_t>(s.Options & ~(TPrinterSetup::kPortrait | TPrinterSetup::kNoPrinterSettings));
    else if (orientation == u"portrait")
        s.Options =
            static_cast<std::uint16_t>((s.Options | TPrinterSetup::kPortrait) & ~TPrinterSetup::kNoPrinterSettings);
}

void TWorksheetReader::ReadHeaderFooter()
{
    const int depth = R.Depth();
    while (R.NextChild(depth)) {
        if (R.LocalName() == u"oddHeader") Sheet->PageSetup.Header = R.ReadText();
        else if (R.LocalName() == u"oddFooter") Sheet->PageSetup.Footer = R.ReadText();
    }
}

}  // namespace

std::unique_ptr<TSheet> ReadWorksheet(TOpenXmlReader& reader, TWorkbookGlobals& globals, TSharedStringIndex& strings,
                                      int rowLimit, std::uint64_t* strayCells, std::vector<std::u16string>* linkIds)
{
    const int level = reader.CompatibilityLevel();
    reader.SetCompatibilityLevel(3);
    TWorksheetReader sheetReader(reader, globals, strings, rowLimit);
    std::unique_ptr<TSheet> sheet = sheetReader.Read();
    reader.SetCompatibilityLevel(level);
    if (strayCells != nullptr) *strayCells = sheetReader.StrayCells();
    if (linkIds != nullptr) *linkIds = std::move(sheetReader.LinkIds);
    return sheet;
}

void ResolveHyperlinkTargets(TSheet& sheet, const std::vector<std::u16string>& linkIds,
                             const std::vector<TRelationship>& relationships)
{
    for (std::size_t i = 0; i < linkIds.size() && i < sheet.Hyperlinks.size(); ++i) {
        if (linkIds[i].empty()) continue;
        // The last one wins, as in a dictionary keyed by id; a link whose relationship is missing keeps
        // its place only.
        const auto it = std::find_if(relationships.rbegin(), relationships.rend(),
                                     [&](const TRelationship& r) { return r.Id == linkIds[i]; });
        if (it == relationships.rend()) continue;
        THyperlink& link = sheet.Hyperlinks[i];
        link.Target = it->Target;
        link.Kind = HyperlinkKindOf(link.Target);
    }
}

}  // namespace varnex
