#include "cli/report_conversion.h"

#include "export/adv_grid_excel_export.h"
#include "export/document_properties_step.h"
#include "export/workbook_replacement.h"
#include "facade/xls_file.h"
#include "grid/comparison_grid.h"
#include "report/format_locale.h"
#include "report/report_header.h"
#include "report/report_loader.h"
#include "report/title_rule.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <memory>
#include <stdexcept>

namespace tablinor::cli {
namespace {

TReportProgress LoadProgress(TProgressReporter& progress)
{
    TReportProgress result;
    result.RowRead = [&progress](int row) { progress.RowsRead(row); };
    return result;
}

constexpr int kRowsPerTrim = 65536;

// Freed blocks stay with the allocator, which serves them to the workbook only when they fit; the
// pages of rows let go are given back to the system instead.
void ReturnFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void CheckPaths(const QString& reportPath, const QFileInfo& target)
{
    const QFileInfo report(reportPath);
    if (!report.exists()) throw std::runtime_error("No such file");
    if (!report.isFile()) throw std::runtime_error("Not a file");
    if (target.exists() && target.canonicalFilePath() == report.canonicalFilePath())
        throw std::runtime_error("The workbook would replace the report itself; name another output with -o");
}

}  // namespace

QString DefaultWorkbookPath(const QString& reportPath)
{
    const QFileInfo info(reportPath);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString folder = reportPath.left(reportPath.size() - name.size());
    return folder + base + QLatin1String(".xlsx");
}

int ConvertReport(const QString& reportPath, const QString& workbookPath, const tyConfig& config,
                  TProgressReporter& progress, TConvertTimings& timings, bool endsProcess)
{
    const QFileInfo target(workbookPath);
    CheckPaths(reportPath, target);
    QElapsedTimer clock;
    clock.start();

    auto gridMemory = std::make_unique<TComparisonGrid>();
    TComparisonGrid& grid = *gridMemory;
    TComparisonGrid titles;
    tyHeader header;
    bool loading = false;
    grid.SetOnGetCellBorder(ComparisonBorderRule(loading));
    LoadReport(reportPath, config, {grid, titles, header, &loading}, LoadProgress(progress),
               TitlesFromDataFile(FormatLocaleFrom()));
    timings.ParseMs = clock.restart();

    TAdvGridExcelExport exporter;
    exporter.SetAdvStringGrid(&grid);
    ApplyMainWindowExportSettings(exporter);
    ApplyWorkbookChoices(exporter, config, workbookPath);
    exporter.OnProgress = [&progress](const TExportProgress& p) { progress.RowsExported(p.RowOffset, p.RowCount); };
    // Nothing reads a row again once it is written: its texts go as the workbook's grow, so the
    // report is not held twice.
    exporter.OnRowExported = [&grid](int row) {
        grid.ReleaseRow(row);
        if (row % kRowsPerTrim == 0) ReturnFreedMemory();
    };
    auto workbookMemory = std::make_unique<varnex::TXlsFile>(1, true);
    varnex::TXlsFile& workbook = *workbookMemory;
    const int sheets = exporter.ExportSheet(workbook);
    timings.ExportMs = clock.restart();

    // The properties go into the exported workbook before its one save: re-reading the saved file
    // to add them, as the desktop program does, gives the same parts at twice the cost.
    // An .xls carries them too: its property sets hold the same title, author and comments.
    if (TakesDocumentProperties(target.fileName()) ||
        target.suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0)
        SetDocumentProperties(workbook, header);
    timings.PropertiesMs = clock.restart();

    progress.Step(QStringLiteral("saving"));
    TWorkbookReplacement replacement(target.absoluteFilePath());
    workbook.Save(replacement.Path().toStdU16String());
    timings.SaveMs = clock.restart();
    replacement.Commit();
    if (endsProcess) {
        // Freeing a large grid and workbook block by block takes a twentieth of the whole conversion;
        // the system takes the memory back at once.
        (void)gridMemory.release();
        (void)workbookMemory.release();
    }
    return sheets;
}

}  // namespace tablinor::cli
