#include "xlsx/write/worksheet_part.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "base/errors.h"
#include "base/sheet_limits.h"
#include "workbook/formula/formula_address.h"
#include "xlsx/package/element_order.h"
#include "xlsx/write/stored_fragments_writer.h"

namespace varnex::xlsxw {

namespace {

constexpr int MaxColumns = kXlsxMaxColumns;

struct TSheetScan {
    bool HasCells = false;
    std::uint32_t FirstRow = 0, LastRow = 0;
    int FirstCol = 0, LastCol = 0;
    int MaxRowLevel = 0, MaxColLevel = 0;
};

TSheetScan Scan(const TSheet& sheet)
{
    TSheetScan s;
    s.FirstCol = MaxColumns;
    for (std::uint32_t r = 0; r < sheet.Cells.RowCount(); ++r) {
        const TRow* row = sheet.Cells.Row(r);
        if (!row || !row->HasRecord) continue;
        s.MaxRowLevel = std::max<int>(s.MaxRowLevel, row->Record.OutlineLevel);
        if (row->Cells.empty()) continue;
        if (!s.HasCells) s.FirstRow = r;
        s.HasCells = true;
        s.LastRow = r;
        s.FirstCol = std::min<int>(s.FirstCol, row->Cells.front().Column);
        s.LastCol = std::max<int>(s.LastCol, row->Cells.back().Column);
    }
    for (const TColInfo& c : sheet.Columns.Items())
        s.MaxColLevel = std::max(s.MaxColLevel, (c.Options & TColInfoOptions::OutlineLevelMask) >> 8);
    return s;
}

void WriteSheetPr(TXmlWriter& xml, const TSheet& sheet)
{
    xml.StartElement("sheetPr", true);
    xml.StartElement("outlinePr", true);
    xml.BoolAttribute("summaryBelow", sheet.Options.OutlineSummaryRowsBelow, true);
    xml.BoolAttribute("summaryRight", sheet.Options.OutlineSummaryColsRight, true);
    xml.EndElement();
    xml.StartElement("pageSetUpPr", true);
    xml.BoolAttribute("fitToPage", (sheet.Options.WsBool & TSheetOptions::kFitToPage) != 0, false);
    xml.EndElement();
    xml.EndElement();
}

void WriteDimension(TXmlWriter& xml, const TSheetScan& s)
{
    xml.StartElement("dimension", true);
    if (!s.HasCells) xml.AsciiAttribute("ref", "A1");
    else
        xml.AsciiAttribute(
            "ref", xmlfmt::RangeRef(static_cast<int>(s.FirstRow), s.FirstCol, static_cast<int>(s.LastRow), s.LastCol));
    xml.EndElement();
}

void WriteSheetViews(TXmlWriter& xml, const TSheet& sheet)
{
    const TWindowOptions& w = sheet.Window;
    xml.StartElement("sheetViews", true);
    xml.StartElement("sheetView", true);
    xml.BoolAttribute("showGridLines", w.ShowGridLines, true);
    xml.BoolAttribute("showRowColHeaders", w.ShowHeaders, true);
    xml.BoolAttribute("showZeros", w.ShowZeros, true);
    xml.BoolAttribute("tabSelected", w.TabSelected, false);
    xml.AsciiAttribute("topLeftCell", "A1");
    xml.IntAttribute("zoomScale", w.Zoom, 100);
    xml.AsciiAttribute("workbookViewId", "0");
    std::string paneName;
    std::string activeCell = "A1";
    if (w.FrozenPanes && (w.FrozenRows > 0 || w.FrozenCols > 0)) {
        paneName =
            w.FrozenRows > 0 && w.FrozenCols > 0 ? "bottomRight" : (w.FrozenRows > 0 ? "bottomLeft" : "topRight");
        activeCell = xmlfmt::CellRef(w.FrozenRows, w.FrozenCols);
        xml.StartElement("pane");
        xml.IntAttribute("xSplit", w.FrozenCols, 0);
        xml.IntAttribute("ySplit", w.FrozenRows, 0);
        xml.AsciiAttribute("topLeftCell", activeCell);
        xml.AsciiAttribute("activePane", paneName);
        xml.AsciiAttribute("state", "frozen");
        xml.EndElement();
    }
    xml.StartElement("selection");
    if (!paneName.empty()) xml.AsciiAttribute("pane", paneName);
    xml.AsciiAttribute("activeCell", activeCell);
    xml.AsciiAttribute("sqref", activeCell);
    xml.EndElement();
    WriteFragments(xml, sheet.Fragments.View);
    xml.EndElement();
    xml.EndElement();
}

void WriteSheetFormatPr(TXmlWriter& xml, const TSheet& sheet, const TSheetScan& s)
{
    xml.StartElement("sheetFormatPr", true);
    xml.DoubleAttribute("defaultColWidth", DefaultColumnWidth(sheet) / 256.0);
    xml.DoubleAttribute("defaultRowHeight", sheet.DefaultRowHeight / 20.0);
    xml.IntAttribute("outlineLevelRow", s.MaxRowLevel, 0);
    xml.IntAttribute("outlineLevelCol", s.MaxColLevel, 0);
    xml.EndElement();
}

void WriteCols(TXmlWriter& xml, const TSheet& sheet)
{
    const int defaultWidth = DefaultColumnWidth(sheet);
    xml.StartElement("cols", true);
    for (const TColInfo& c : sheet.Columns.Items()) {
        int first = c.FirstColumn + 1, last = std::min(c.LastColumn + 1, MaxColumns);
        if (last < first) continue;
        xml.StartElement("col");
        xml.IntAttribute("min", first);
        xml.IntAttribute("max", last);
        xml.DoubleAttribute("width", std::min(c.Width / 256.0, 255.0));
        if (c.FormatIndex > 0) xml.IntAttribute("style", c.FormatIndex);
        xml.BoolAttribute("hidden", (c.Options & TColInfoOptions::Hidden) != 0, false);
        // The model keeps no custom-width flag: a run whose width differs from the default was set.
        xml.BoolAttribute("customWidth", c.Width != defaultWidth, false);
        xml.IntAttribute("outlineLevel", (c.Options & TColInfoOptions::OutlineLevelMask) >> 8, 0);
        xml.BoolAttribute("collapsed", (c.Options & TColInfoOptions::Collapsed) != 0, false);
        xml.EndElement();
    }
    xml.EndElement();
}

// The error's text in ASCII, as the cell's <v> holds it.
std::string ErrorText(TFlxFormulaErrorValue e)
{
    const std::u16string_view text = formula::ErrorText(e);
    return std::string(text.begin(), text.end());
}

class TSheetDataWriter {
public:
    TSheetDataWriter(TXlsxWriteContext& ctx, const TSheet& sheet)
        : FCtx(ctx), FXml(ctx.W.Xml()), FSheet(sheet), FRowFragments(sheet.Fragments.Rows.begin())
    {}

    void Write()
    {
        FXml.StartElement("sheetData");
        for (std::uint32_t r = 0; r < FSheet.Cells.RowCount(); ++r) {
            const TRow* row = FSheet.Cells.Row(r);
            if (row && row->HasRecord) WriteRow(r, *row);
        }
        FXml.EndElement();
    }

private:
    void WriteRow(std::uint32_t r, const TRow& row)
    {
        char* end = std::to_chars(FRowDigits, FRowDigits + sizeof FRowDigits, r + 1).ptr;
        FRowDigitsLength = static_cast<std::size_t>(end - FRowDigits);
        const TRowRecord& rec = row.Record;
        FXml.StartElement("row", true);
        FXml.AsciiAttribute("r", std::string_view(FRowDigits, FRowDigitsLength));
        if (rec.FormatIndex > 0) FXml.IntAttribute("s", rec.FormatIndex);
        FXml.BoolAttribute("customFormat", rec.FormatIndex >= 0, false);
        const int height = std::min<int>(rec.Height, 8192);
        if (height != FSheet.DefaultRowHeight) FXml.DoubleAttribute("ht", height / 20.0);
        FXml.BoolAttribute("customHeight", rec.CustomHeight, false);
        FXml.BoolAttribute("hidden", rec.Hidden, false);
        FXml.IntAttribute("outlineLevel", rec.OutlineLevel, 0);
        FRow = r;
        for (const TCell& cell : row.Cells) WriteCell(cell);
        WriteRowFragments(r);
        FXml.EndElement();
    }

    void WriteCell(const TCell& cell)
    {
        char ref[16];
        std::string_view letters = Letters(cell.Column);
        std::copy(letters.begin(), letters.end(), ref);
        std::copy(FRowDigits, FRowDigits + FRowDigitsLength, ref + letters.size());
        FXml.StartElement("c", true);
        FXml.AsciiAttribute("r", std::string_view(ref, letters.size() + FRowDigitsLength));
        if (cell.FormatIndex != 0) FXml.IntAttribute("s", cell.FormatIndex);
        switch (cell.Kind) {
        case TCellKind::Blank: break;
        case TCellKind::String: {
            FXml.AsciiAttribute("t", "s");
            char digits[12];
            std::uint32_t index = cell.SSTIndex < FCtx.SstIndexes.size() ? FCtx.SstIndexes[cell.SSTIndex] : 0;
            Value(std::string_view(
                digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, index).ptr - digits)));
            break;
        }
        case TCellKind::Number:
            if (std::isfinite(cell.Number)) {
                Value(xmlfmt::CellNumber(cell.Number));
            } else {
                FXml.AsciiAttribute("t", "e");
                Value(ErrorText(TFlxFormulaErrorValue::ErrNum));
            }
            break;
        case TCellKind::Boolean:
            FXml.AsciiAttribute("t", "b");
            Value(cell.Boolean ? "1" : "0");
            break;
        case TCellKind::Error:
            FXml.AsciiAttribute("t", "e");
            Value(ErrorText(cell.Error));
            break;
        case TCellKind::Formula: {
            std::u16string_view f = FSheet.Cells.Formulas().Text(cell.FormulaIndex, FFormulaBuffer);
            if (!f.empty() && f.front() == u'=') f.remove_prefix(1);
            const TArrayFormulaRange* array =
                FSheet.Cells.ArrayFormulas().empty() ? nullptr : FSheet.Cells.ArrayFormulaAt(FRow, cell.Column);
            WriteFormulaResult(FSheet.Cells.FormulaResult(cell.FormulaIndex), f, array, cell.Column);
            break;
        }
        }
        FXml.EndElement();
    }

    // <f> with the cached result in <v>; the type attribute comes before both, so it is decided first. The
    // first cell of an array formula holds it with its range; the range's other cells hold their values only.
    void WriteFormulaResult(const TFormulaResult& result, std::u16string_view formula, const TArrayFormulaRange* array,
                            std::uint16_t col)
    {
        const bool finite = result.Kind != TFormulaResultKind::Number || std::isfinite(result.Number);
        switch (result.Kind) {
        case TFormulaResultKind::String: FXml.AsciiAttribute("t", "str"); break;
        case TFormulaResultKind::Boolean: FXml.AsciiAttribute("t", "b"); break;
        case TFormulaResultKind::Error: FXml.AsciiAttribute("t", "e"); break;
        case TFormulaResultKind::Number:
            if (!finite) FXml.AsciiAttribute("t", "e");
            break;
        case TFormulaResultKind::Empty: break;
        }
        if (!array || array->IsAnchor(FRow, col)) {
            FXml.StartElement("f");
            if (array) {
                FXml.AsciiAttribute("t", "array");
                std::u16string ref = formula::CellAddressText({array->FirstRow, array->FirstCol});
                if (array->LastRow != array->FirstRow || array->LastCol != array->FirstCol)
                    ref += u":" + formula::CellAddressText({array->LastRow, array->LastCol});
                FXml.Attribute("ref", ref);
            }
            FXml.Text(formula);
            FXml.EndElement();
        }
        switch (result.Kind) {
        case TFormulaResultKind::String:
            FXml.StartElement("v");
            FXml.Text(result.String);
            FXml.EndElement();
            break;
        case TFormulaResultKind::Boolean: Value(result.Boolean ? "1" : "0"); break;
        case TFormulaResultKind::Error: Value(ErrorText(result.Error)); break;
        case TFormulaResultKind::Number:
            Value(finite ? xmlfmt::CellNumber(result.Number) : ErrorText(TFlxFormulaErrorValue::ErrNum));
            break;
        case TFormulaResultKind::Empty: break;
        }
    }

    // Rows are written in order, so one iterator walks the side map of row fragments.
    void WriteRowFragments(std::uint32_t r)
    {
        const auto end = FSheet.Fragments.Rows.end();
        while (FRowFragments != end && FRowFragments->first < r) ++FRowFragments;
        if (FRowFragments != end && FRowFragments->first == r) WriteFragments(FXml, FRowFragments->second);
    }

    void Value(std::string_view text)
    {
        FXml.StartElement("v");
        FXml.AsciiText(text);
        FXml.EndElement();
    }

    std::string_view Letters(int column)
    {
        if (column >= static_cast<int>(FLetters.size())) FLetters.resize(static_cast<std::size_t>(column) + 1);
        std::string& s = FLetters[static_cast<std::size_t>(column)];
        if (s.empty()) s = xmlfmt::ColumnLetters(column);
        return s;
    }

    TXlsxWriteContext& FCtx;
    TXmlWriter& FXml;
    const TSheet& FSheet;
    std::uint32_t FRow = 0;  // of the row being written
    std::vector<std::string> FLetters;
    std::map<std::uint32_t, TStoredFragments>::const_iterator FRowFragments;
    char FRowDigits[12] = {};
    std::size_t FRowDigitsLength = 0;
    std::u16string FFormulaBuffer;  // a formula text kept in bytes, widened for writing
};

void WriteAutoFilter(TXmlWriter& xml, const TSheet& sheet)
{
    if (!sheet.AutoFilter) return;
    const TCellRange& r = *sheet.AutoFilter;
    xml.StartElement("autoFilter");
    xml.AsciiAttribute("ref", xmlfmt::RangeRef(r.FirstRow, r.FirstCol, r.LastRow, r.LastCol));
    xml.EndElement();
}

void WriteMergeCells(TXmlWriter& xml, const TSheet& sheet)
{
    xml.StartElement("mergeCells", true);
    for (const TCellRange& r : sheet.MergedCells) {
        xml.StartElement("mergeCell");
        xml.AsciiAttribute("ref", xmlfmt::RangeRef(r.FirstRow, r.FirstCol, r.LastRow, r.LastCol));
        xml.EndElement();
    }
    xml.EndElement();
}

// A link target as the relationship holds it: characters no URI may hold are written percent-encoded.
std::u16string RelationshipTarget(std::u16string_view target)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::u16string out;
    out.reserve(target.size());
    for (const char16_t c : target) {
        if (c < 0x20 || c == 0x7F) {
            out += u'%';
            out += static_cast<char16_t>(kHex[c >> 4]);
            out += static_cast<char16_t>(kHex[c & 0xF]);
        } else {
            out += c;
        }
    }
    return out;
}

// The links of the sheet; each one with a target reaches it through an external relationship of the
// sheet part, numbered from 1.
void WriteHyperlinks(TXlsxWriteContext& ctx, const TSheet& sheet, const std::u16string& sheetPart)
{
    TXmlWriter& xml = ctx.W.Xml();
    xml.StartElement("hyperlinks", true);
    int number = 0;
    for (const THyperlink& link : sheet.Hyperlinks) {
        const TCellRange& r = link.Range;
        xml.StartElement("hyperlink");
        xml.AsciiAttribute("ref", r.FirstRow == r.LastRow && r.FirstCol == r.LastCol
                                      ? xmlfmt::CellRef(r.FirstRow, r.FirstCol)
                                      : xmlfmt::RangeRef(r.FirstRow, r.FirstCol, r.LastRow, r.LastCol));
        if (!link.Target.empty()) {
            ctx.W.AddExternalRelationship(sheetPart, ctx.W.Ns().HyperlinkRel, RelationshipTarget(link.Target),
                                          ++number);
            xml.Attribute("r:id", ctx.W.RelationshipId(number));
        }
        if (!link.Location.empty()) xml.Attribute("location", link.Location);
        if (!link.Tooltip.empty()) xml.Attribute("tooltip", link.Tooltip);
        if (!link.Description.empty()) xml.Attribute("display", link.Description);
        xml.EndElement();
    }
    xml.EndElement();
}

void WritePrintOptions(TXmlWriter& xml, const TPageSetup& p)
{
    xml.StartElement("printOptions", true);
    xml.BoolAttribute("horizontalCentered", p.HCentered, false);
    xml.BoolAttribute("verticalCentered", p.VCentered, false);
    xml.BoolAttribute("headings", p.PrintHeaders, false);
    xml.BoolAttribute("gridLines", p.PrintGridLines, false);
    xml.EndElement();
}

void WritePageMargins(TXmlWriter& xml, const TPageSetup& p)
{
    const double margins[] = {p.LeftMargin,   p.RightMargin,        p.TopMargin,
                              p.BottomMargin, p.Setup.HeaderMargin, p.Setup.FooterMargin};
    for (double m : margins)
        if (m < 0) return;
    static const char* const names[] = {"left", "right", "top", "bottom", "header", "footer"};
    xml.StartElement("pageMargins");
    for (int i = 0; i < 6; ++i) xml.DoubleAttribute(names[i], margins[i]);
    xml.EndElement();
}

void WritePageSetup(TXmlWriter& xml, const TPageSetup& p)
{
    const TPrinterSetup& s = p.Setup;
    const bool printer = (s.Options & TPrinterSetup::kNoPrinterSettings) == 0;
    xml.StartElement("pageSetup", true);
    if (printer) {
        xml.IntAttribute("paperSize", s.PaperSize, 1);
        xml.IntAttribute("scale", s.Scale, 100);
    }
    // The schema types the first page number unsigned.
    if ((s.Options & 0x0080) && s.PageStart >= 0) xml.IntAttribute("firstPageNumber", s.PageStart);
    xml.IntAttribute("fitToWidth", s.FitWidth, 1);
    xml.IntAttribute("fitToHeight", s.FitHeight, 1);
    if (s.Options & 0x0001) xml.AsciiAttribute("pageOrder", "overThenDown");
    if (!printer) xml.AsciiAttribute("usePrinterDefaults", "0");
    xml.BoolAttribute("blackAndWhite", (s.Options & 0x0008) != 0, false);
    xml.BoolAttribute("draft", (s.Options & 0x0010) != 0, false);
    if (printer) xml.AsciiAttribute("orientation", (s.Options & TPrinterSetup::kPortrait) ? "portrait" : "landscape");
    xml.BoolAttribute("useFirstPageNumber", (s.Options & 0x0080) != 0 && s.PageStart >= 0, false);
    if (printer) {
        xml.IntAttribute("horizontalDpi", s.HorizontalResolution, 600);
        xml.IntAttribute("verticalDpi", s.VerticalResolution, 600);
        xml.IntAttribute("copies", s.Copies, 1);
    }
    xml.EndElement();
}

void WriteHeaderFooter(TXmlWriter& xml, const TPageSetup& p)
{
    xml.StartElement("headerFooter", true);
    if (!p.Header.empty()) xml.TextElement("oddHeader", p.Header, true);
    if (!p.Footer.empty()) xml.TextElement("oddFooter", p.Footer, true);
    xml.EndElement();
}

}  // namespace

int DefaultColumnWidth(const TSheet& sheet)
{
    if (sheet.StandardWidth) return *sheet.StandardWidth;
    int c = sheet.DefaultColWidth > 0 ? sheet.DefaultColWidth : 8;
    if (c == 8) return 2340;
    if (c == 10) return 2925;
    return static_cast<int>(std::nearbyint((c + 0.43) * 256 * 1.09));
}

void WriteWorksheetPart(TXlsxWriteContext& ctx, int sheetIndex)
{
    const TSheet& sheet = ctx.Wb.Sheet(sheetIndex);
    const std::u16string partName = ctx.W.NextPartName(u"/xl/worksheets/sheet");
    TXmlWriter& xml =
        ctx.W.StartXmlPart(partName, u"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");
    ctx.W.AddRelationshipTo(WorkbookPartName, ctx.W.Ns().WorksheetRel, sheetIndex + 1);
    ctx.W.StartDocument("worksheet", true);
    const TSheetScan scan = Scan(sheet);
    TRankedFragments fragments(xml, sheet.Fragments.Sheet);
    auto before = [&](std::string_view element) {
        fragments.Before(xmlorder::RankOfListed(xmlorder::TRoot::Worksheet, element));
    };
    before("sheetPr");
    WriteSheetPr(xml, sheet);
    before("dimension");
    WriteDimension(xml, scan);
    before("sheetViews");
    WriteSheetViews(xml, sheet);
    before("sheetFormatPr");
    WriteSheetFormatPr(xml, sheet, scan);
    before("cols");
    WriteCols(xml, sheet);
    before("sheetData");
    TSheetDataWriter(ctx, sheet).Write();
    before("autoFilter");
    WriteAutoFilter(xml, sheet);
    before("mergeCells");
    WriteMergeCells(xml, sheet);
    before("hyperlinks");
    WriteHyperlinks(ctx, sheet, partName);
    before("printOptions");
    WritePrintOptions(xml, sheet.PageSetup);
    before("pageMargins");
    WritePageMargins(xml, sheet.PageSetup);
    before("pageSetup");
    WritePageSetup(xml, sheet.PageSetup);
    before("headerFooter");
    WriteHeaderFooter(xml, sheet.PageSetup);
    before("extLst");
    WriteExtensionList(xml, sheet.Fragments.Extensions);
    fragments.Rest();
    ctx.W.EndDocument();
}

}  // namespace varnex::xlsxw
