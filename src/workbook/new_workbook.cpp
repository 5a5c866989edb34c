#include "workbook/new_workbook.h"

#include "workbook/style_list.h"

namespace varnex {

namespace {

void AddTemplateFonts(TFontRecordList& fonts)
{
    TFontRecord arial;  // Arial 10, automatic colour, read from a file: never reused
    arial.Reusable = false;
    for (int i = 0; i < 4; ++i) fonts.Append(arial);
}

void AddTemplateNumberFormats(TFormatRecordList& formats)
{
    formats.Set(5, u"#,##0\\ \"\u20AC\";\\-#,##0\\ \"\u20AC\"");
    formats.Set(6, u"#,##0\\ \"\u20AC\";[Red]\\-#,##0\\ \"\u20AC\"");
    formats.Set(7, u"#,##0.00\\ \"\u20AC\";\\-#,##0.00\\ \"\u20AC\"");
    formats.Set(8, u"#,##0.00\\ \"\u20AC\";[Red]\\-#,##0.00\\ \"\u20AC\"");
    formats.Set(41, u"_-* #,##0\\ _\u20AC_-;\\-* #,##0\\ _\u20AC_-;_-* \"-\"\\ _\u20AC_-;_-@_-");
    formats.Set(42, u"_-* #,##0\\ \"\u20AC\"_-;\\-* #,##0\\ \"\u20AC\"_-;_-* \"-\"\\ \"\u20AC\"_-;_-@_-");
    formats.Set(43, u"_-* #,##0.00\\ _\u20AC_-;\\-* #,##0.00\\ _\u20AC_-;_-* \"-\"??\\ _\u20AC_-;_-@_-");
    formats.Set(44, u"_-* #,##0.00\\ \"\u20AC\"_-;\\-* #,##0.00\\ \"\u20AC\"_-;_-* \"-\"??\\ \"\u20AC\"_-;_-@_-");
}

// Linked-style flags are the inverse of the six attribute bits of the stored records.
TLinkedStyle LinkedFromAttributes(uint8_t attributeByte)
{
    TLinkedStyle l;
    l.LinkedNumericFormat = !(attributeByte & 0x04);
    l.LinkedFont = !(attributeByte & 0x08);
    l.LinkedAlignment = !(attributeByte & 0x10);
    l.LinkedBorder = !(attributeByte & 0x20);
    l.LinkedFill = !(attributeByte & 0x40);
    l.LinkedProtection = !(attributeByte & 0x80);
    return l;
}

TXFRecord StyleXF(int font, int numberFormat, uint8_t attributeByte)
{
    TXFRecord xf;
    xf.FontIndex = font;
    xf.FormatId = numberFormat;
    xf.Parent = kStyleParent;
    xf.IsStyle = true;
    xf.Locked = true;
    xf.VAlignment = TVFlxAlignment::Bottom;
    xf.LinkedStyle = LinkedFromAttributes(attributeByte);
    return xf;
}

void AddTemplateFormats(TWorkbookGlobals& g)
{
    g.Borders.FindOrAdd(TFlxBorders{});
    g.Fills.FindOrAdd(TFlxFillPattern{});
    g.StyleXFs.Append(StyleXF(0, 0, 0x00));
    for (int i = 1; i <= 14; ++i) g.StyleXFs.Append(StyleXF(i <= 2 ? 1 : (i <= 4 ? 2 : 0), 0, 0xF4));
    for (int format : {43, 41, 44, 42, 9}) g.StyleXFs.Append(StyleXF(1, format, 0xF8));

    TXFRecord cell = StyleXF(0, 0, 0x00);
    cell.IsStyle = false;
    cell.Parent = 0;
    g.CellXFs.Append(cell);
}

void AddTemplateStyles(TStyleRecordList& styles)
{
    struct TNamed {
        const char16_t* Name;
        int Builtin;
        int XF;
    };
    const TNamed named[] = {{u"Normal", TBuiltInStyle::Normal, 0},           {u"Comma", TBuiltInStyle::Comma, 15},
                            {u"Comma [0]", TBuiltInStyle::Comma0, 16},       {u"Currency", TBuiltInStyle::Currency, 17},
                            {u"Currency [0]", TBuiltInStyle::Currency0, 18}, {u"Percent", TBuiltInStyle::Percent, 19}};
    for (const auto& n : named) styles.Add(TStyleRecord{n.Name, n.XF, n.Builtin, 0xFF, false});
    for (int i = 1; i <= 14; ++i) {
        int k = (i - 1) / 2 + 1;
        int builtin = (i % 2 == 1) ? TBuiltInStyle::RowLevel : TBuiltInStyle::ColLevel;
        styles.Add(TStyleRecord{LevelStyleName(i), i, builtin, k - 1, true});
    }
}

}  // namespace

std::unique_ptr<TSheet> MakeTemplateSheet()
{
    auto sheet = std::make_unique<TWorkSheet>();
    sheet->DefaultRowHeight = 255;
    sheet->DefaultColWidth = 10;
    sheet->Window.Options = TWindowOptions::kNewSheet;
    sheet->Window.ShowGridLines = true;
    sheet->Window.TabSelected = true;
    sheet->Options.WsBool = TSheetOptions::kNewSheet;
    return sheet;
}

void BuildEmptyWorkbook(TWorkbook& workbook, TExcelFileFormat /*fileFormat: all templates hold the same globals*/)
{
    workbook.Clear();
    TWorkbookGlobals& g = workbook.Globals;
    AddTemplateFonts(g.Fonts);
    AddTemplateNumberFormats(g.NumberFormats);
    AddTemplateFormats(g);
    AddTemplateStyles(g.Styles);
    g.Country = 34;
    g.WindowsCountry = 34;
    g.ContainerProperties = {{static_cast<int>(TPropertyId::Author), u""},
                             {static_cast<int>(TPropertyId::LastSavedBy), u""}};
    workbook.AddSheet(MakeTemplateSheet(), u"Sheet1");
}

}  // namespace varnex
