#include "export/cell_writer.h"

#include "workbook/html/html_parser.h"

#include <QDateTime>
#include <QLocale>

namespace tablinor {
namespace {

using varnex::TCellType;
using varnex::TCellValue;

constexpr qint64 kMsecsPerDay = 24LL * 60 * 60 * 1000;

double SerialOf(const QDateTime& value)
{
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), value.timeSpec());
    return static_cast<double>(epoch.msecsTo(value)) / kMsecsPerDay;
}

std::optional<double> ReadDateTime(const QString& text, const QString& dateFormat, const QString& timeFormat)
{
    const QString patterns[] = {dateFormat, timeFormat, dateFormat + QLatin1Char(' ') + timeFormat};
    for (const QString& pattern : patterns) {
        if (pattern.trimmed().isEmpty()) continue;
        const QDateTime value = QDateTime::fromString(text, pattern);
        if (value.isValid()) return SerialOf(value);
        const QTime time = QTime::fromString(text, pattern);
        if (time.isValid()) return time.msecsSinceStartOfDay() / static_cast<double>(kMsecsPerDay);
    }
    return std::nullopt;
}

void ApplyFloatFormat(const TExportableGrid& grid, int gridCol, int gridRow, varnex::TFlxFormat& format)
{
    if (!grid.HasSpreadsheetFloatFormat()) return;
    const QString floatFormat = grid.FloatFormat(gridCol, gridRow);
    if (!floatFormat.isEmpty()) format.Format = floatFormat.toStdU16String();
}

}  // namespace

TCellValue ConvertedValue(const QString& text, const QString& dateFormat, const QString& timeFormat)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    double number = QLocale::system().toDouble(trimmed, &ok);
    if (!ok) number = QLocale::c().toDouble(trimmed, &ok);
    if (ok) return TCellValue::FromNumber(number);
    if (trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return TCellValue::FromBoolean(true);
    if (trimmed.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return TCellValue::FromBoolean(false);
    if (const auto serial = ReadDateTime(trimmed, dateFormat, timeFormat)) return TCellValue::FromDateTime(*serial);
    return TCellValue::FromString(varnex::TRichString(text.toStdU16String()));
}

namespace {

// What is written is the value's text: a handler may have replaced it.
void StoreText(const TCellWriteContext& context, const varnex::TRichString& value, TCellExportType type, bool plain,
               const QString& dateFormat, const QString& timeFormat, int xf, int row, int col,
               varnex::TXlsFile& workbook)
{
    const std::u16string& text = value.Text;
    switch (type) {
    case TCellExportType::AsFormula: workbook.SetCellValue(row, col, TCellValue::FromFormula(text), xf); break;
    case TCellExportType::AsHtml: workbook.SetCellFromHtml(row, col, text, xf); break;
    case TCellExportType::AsString:
        // Grid texts are inline markup even without tags: "&amp;" shows as "&" on screen and must in the sheet.
        if (!plain && !context.Options.RawHTML && QStringView(text).contains(u'&'))
            workbook.SetCellValue(row, col, varnex::TRichString(varnex::DecodeHtmlReferences(text)), xf);
        else workbook.SetCellValue(row, col, value, xf);
        break;
    case TCellExportType::Automatic:
        workbook.SetCellValue(row, col, ConvertedValue(QString::fromStdU16String(text), dateFormat, timeFormat), xf);
        break;
    }
}

}  // namespace

void WriteCell(const TCellWriteContext& context, const QString& text, const varnex::TFlxFormat& format, int row,
               int col, int gridCol, int gridRow, varnex::TXlsFile& workbook)
{
    TExportCellEventArgs args;
    args.GridCol = gridCol;
    args.GridRow = gridRow;
    args.XlsCol = col;
    args.XlsRow = row;
    args.Value = TCellValue::FromString(varnex::TRichString(text.toStdU16String()));
    args.Format = format;
    ApplyFloatFormat(context.Grid, gridCol, gridRow, args.Format);
    args.DateFormat = context.DateFormat;
    args.TimeFormat = context.TimeFormat;
    args.ExportType = ExportType(text, context.Options);
    if (context.OnExportCell) context.OnExportCell(context.Grid, args);

    const int xf = workbook.AddFormat(args.Format);
    if (args.Value.Kind != TCellType::String) workbook.SetCellValue(row, col, args.Value, xf);
    else
        StoreText(context, args.Value.String, args.ExportType, false, args.DateFormat, args.TimeFormat, xf, row, col,
                  workbook);
}

bool CellsWriteAsMapped(const TCellWriteContext& context)
{
    return !context.OnExportCell && !context.Grid.HasSpreadsheetFloatFormat();
}

void WriteCellText(const TCellWriteContext& context, QStringView text, bool plain, int xf, int row, int col,
                   varnex::TXlsFile& workbook)
{
    varnex::TRichString& value = context.Scratch;
    value.Text.assign(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
    value.Runs.clear();
    const TCellExportType type = plain ? PlainExportType(text, context.Options) : ExportType(text, context.Options);
    StoreText(context, value, type, plain, context.DateFormat, context.TimeFormat, xf, row, col, workbook);
}

}  // namespace tablinor
