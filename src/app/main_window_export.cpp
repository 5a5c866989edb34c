#include "app/main_window_export.h"

#include "export/adv_grid_excel_export.h"
#include "export/document_properties_step.h"
#include "facade/xls_file.h"
#include "report/format_locale.h"
#include "report/title_rule.h"

namespace tablinor {

void ExportComparisonGrid(const TComparisonGrid& grid, const QString& fileName, const tyConfig& config)
{
    TAdvGridExcelExport exporter;
    exporter.SetAdvStringGrid(&grid);
    ApplyMainWindowExportSettings(exporter);
    ApplyWorkbookChoices(exporter, config, fileName);
    exporter.Export(fileName);
}

void SetWorkbookProperties(const QString& fileName, const tyHeader& header) { SetDocumentProperties(fileName, header); }

void WriteComparisonWorkbook(const TComparisonGrid& grid, const QString& fileName, const tyHeader& header,
                             const tyConfig& config)
{
    TAdvGridExcelExport exporter;
    exporter.SetAdvStringGrid(&grid);
    ApplyMainWindowExportSettings(exporter);
    ApplyWorkbookChoices(exporter, config, fileName);
    varnex::TXlsFile workbook(1, true);
    exporter.ExportSheet(workbook);
    if (TakesDocumentProperties(fileName)) SetDocumentProperties(workbook, header);
    workbook.Save(fileName.toStdU16String());
}

TTitleRule ComparisonTitleRule() { return TitlesFromDataFile(FormatLocaleFrom()); }

}  // namespace tablinor
