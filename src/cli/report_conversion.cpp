#include "cli/report_conversion.h"

#include "export/adv_grid_excel_export.h"
#include "export/document_properties_step.h"
#include "facade/xls_file.h"
#include "grid/comparison_grid.h"
#include "report/format_locale.h"
#include "report/report_header.h"
#include "report/report_loader.h"
#include "report/title_rule.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <memory>

namespace tablinor::cli {
namespace {

// The share of the report parsed: the bytes left at the first data row are the whole.
TReportProgress LoadProgress(TProgressReporter& progress)
{
    TReportProgress result;
    auto whole = std::make_shared<qsizetype>(0);
    result.BytesLeft = [&progress, whole](qsizetype left) {
        if (*whole == 0) *whole = std::max<qsizetype>(left, 1);
        progress.Share(QStringLiteral("reading"), *whole - left, *whole);
    };
    result.RowRead = [](int) {};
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

TOutputWritten ConvertReport(const QString& reportPath, const TConversionOutput& output, const tyConfig& config,
                             TProgressReporter& progress, TConvertTimings& timings, bool endsProcess)
{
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
    // The extension alone decides the sheet limits, also for standard output.
    ApplyWorkbookChoices(exporter, config, QStringLiteral("output") + output.Extension);
    exporter.OnProgress = [&progress](const TExportProgress& p) {
        progress.Share(QStringLiteral("exporting"), p.RowOffset, p.RowCount);
    };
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
    if (TakesDocumentProperties(QLatin1Char('x') + output.Extension) || output.Extension == QLatin1String(".xls"))
        SetDocumentProperties(workbook, header);
    timings.PropertiesMs = clock.restart();

    progress.Step(QStringLiteral("saving"));
    TOutputWritten written = WriteConversionOutput(workbook, output);
    written.Sheets = sheets;
    timings.SaveMs = clock.restart();
    if (endsProcess) {
        // Freeing a large grid and workbook block by block takes a twentieth of the whole conversion;
        // the system takes the memory back at once.
        (void)gridMemory.release();
        (void)workbookMemory.release();
    }
    return written;
}

}  // namespace tablinor::cli
