#include "cli/conversion_output.h"

#include "base/sheet_limits.h"
#include "facade/save_text_writer.h"
#include "facade/xls_file.h"
#include "io/save_target.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <stdexcept>

namespace tablinor::cli {
namespace {

varnex::TWorkbookFormat EngineFormat(const QString& extension)
{
    return extension == QLatin1String(".xls") ? varnex::TWorkbookFormat::Xls : varnex::TWorkbookFormat::Xlsx;
}

std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

struct TSheetSize {
    int Rows = 0;     // the last row that holds something, 1-based
    int Columns = 0;  // the last column that holds something, 1-based
};

TSheetSize SizeOf(const varnex::TSheet& sheet)
{
    TSheetSize size;
    for (std::uint32_t r = 0; r < sheet.Cells.RowCount(); ++r) {
        const varnex::TRow* row = sheet.Cells.Row(r);
        if (!row || (!row->HasRecord && row->Cells.empty())) continue;
        size.Rows = static_cast<int>(r) + 1;
        if (!row->Cells.empty()) size.Columns = std::max(size.Columns, row->Cells.back().Column + 1);
    }
    for (const varnex::TCellRange& merged : sheet.MergedCells) {
        size.Rows = std::max(size.Rows, merged.LastRow + 1);
        size.Columns = std::max(size.Columns, merged.LastCol + 1);
    }
    return size;
}

// An .xls sheet holds 65,536 rows and 256 columns: a larger one is named before anything is written.
void CheckFitsXls(const varnex::TXlsFile& workbook)
{
    const varnex::TWorkbook& book = workbook.Workbook();
    const QLocale numbers(QLocale::English);
    for (int i = 0; i < book.SheetCount(); ++i) {
        const TSheetSize size = SizeOf(book.Sheet(i));
        const QString sheet = QString::fromStdU16String(book.Globals.Sheets[static_cast<std::size_t>(i)].Name);
        const auto tooLarge = [&](int count, const char* what, int limit) {
            return std::runtime_error(
                QStringLiteral("sheet \"%1\" has %2 %3, but an .xls sheet holds at most %4; convert to .xlsx "
                               "instead (-o NAME.xlsx or --to xlsx)")
                    .arg(sheet, numbers.toString(count), QLatin1String(what), numbers.toString(limit))
                    .toStdString());
        };
        if (size.Rows > varnex::kXlsMaxRows) throw tooLarge(size.Rows, "rows", varnex::kXlsMaxRows);
        if (size.Columns > varnex::kXlsMaxColumns) throw tooLarge(size.Columns, "columns", varnex::kXlsMaxColumns);
    }
}

char16_t SeparatorOf(const TConversionOutput& output)
{
    return output.Extension == QLatin1String(".csv") ? output.Separator : u'\t';
}

void WriteSheet(const varnex::TXlsFile& workbook, int sheetIndex, const TConversionOutput& output, const QString& path)
{
    std::unique_ptr<varnex::TSaveTarget> target =
        path.isEmpty() ? std::make_unique<varnex::TSaveTarget>(output.StandardOutput, "standard output")
                       : std::make_unique<varnex::TSaveTarget>(LocalPath(path), true);
    varnex::WriteSheetValues(target->Stream(), workbook, sheetIndex, SeparatorOf(output));
    target->Commit();
}

void WriteText(const varnex::TXlsFile& workbook, const TConversionOutput& output, QStringList& files)
{
    if (!output.AllSheets) {
        WriteSheet(workbook, workbook.ActiveSheet() - 1, output, output.Path);
        if (!output.ToStandardOutput()) files << output.Path;
        return;
    }
    const varnex::TWorkbook& book = workbook.Workbook();
    QSet<QString> taken;
    for (int i = 0; i < book.SheetCount(); ++i) {
        const QString name = QString::fromStdU16String(book.Globals.Sheets[static_cast<std::size_t>(i)].Name);
        QString path = SheetFilePath(output.Path, name);
        // Two names that differ only in the characters replaced get the sheet's number as well.
        if (taken.contains(path)) path = SheetFilePath(output.Path, name + QStringLiteral("-%1").arg(i + 1));
        taken.insert(path);
        WriteSheet(workbook, i, output, path);
        files << path;
    }
}

}  // namespace

bool TConversionOutput::IsText() const
{
    return Extension == QLatin1String(".csv") || Extension == QLatin1String(".tsv") ||
           Extension == QLatin1String(".txt");
}

QString TConversionOutput::Name() const { return ToStandardOutput() ? QStringLiteral("standard output") : Path; }

QString OutputExtension(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix.isEmpty() ? QStringLiteral(".xlsx") : QLatin1Char('.') + suffix;
}

QString SheetFilePath(const QString& path, const QString& sheetName)
{
    QString sheet = sheetName;
    for (QChar& c : sheet)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20) c = QLatin1Char('_');
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    return path.left(path.size() - name.size()) + stem + QLatin1Char('-') + sheet + extension;
}

TOutputWritten WriteConversionOutput(varnex::TXlsFile& workbook, const TConversionOutput& output)
{
    TOutputWritten written;
    if (output.IsText()) {
        WriteText(workbook, output, written.Files);
        return written;
    }
    if (output.Extension == QLatin1String(".xls") || output.Extension == QLatin1String(".xlt")) CheckFitsXls(workbook);
    workbook.SetSaveTime(output.SaveTime);
    workbook.SetSaveThreads(output.SaveThreads);
    if (output.ToStandardOutput()) {
        varnex::TSaveTarget target(output.StandardOutput, "standard output");
        workbook.Save(target, EngineFormat(output.Extension));
    } else {
        // The extension picks the format, and whether the workbook is a template.
        workbook.Save(output.Path.toStdU16String());
        written.Files << output.Path;
    }
    written.FormulasSavedAsValues = workbook.FormulasSavedAsValues();
    return written;
}

}  // namespace tablinor::cli
