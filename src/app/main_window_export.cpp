#include "app/main_window_export.h"

#include "export/adv_grid_excel_export.h"

namespace tablinor {

void ExportComparisonGrid(const TComparisonGrid& grid, const QString& fileName)
{
    TAdvGridExcelExport exporter;
    exporter.SetAdvStringGrid(&grid);
    ApplyMainWindowExportSettings(exporter);
    exporter.Export(fileName);
}

void SetWorkbookProperties(const QString& /*fileName*/, const tyHeader& /*header*/)
{
}

TTitleRule ComparisonTitleRule()
{
    return {};
}

} // namespace tablinor
