#pragma once

#include "export/cell_hyperlink.h"
#include "export/comparison_grid_source.h"
#include "export/export_cell_event_args.h"
#include "export/export_options.h"
#include "export/exportable_grid.h"
#include "export/location_options.h"
#include "facade/xls_file.h"

#include <QPoint>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tablinor {

class TComparisonGrid;

// Raised when the exporter is asked to export without a grid.
class TExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TExportProgress {
    int SheetNumber = 1;
    int SheetCount = 1;
    int RowCount = 0;   // rows to export minus one
    int RowOffset = 0;  // current row, counted from the first exported row
};

struct TExportComment {
    int GridCol = 0;
    int GridRow = 0;
    int XlsCol = 0;
    int XlsRow = 0;
    QString Text;
};

// Copies a grid, cell by cell, into a new one-sheet workbook and saves it.
class TAdvGridExcelExport {
public:
    TAdvGridExcelExport();

    // The comparison grid to export; the exporter reads it through TComparisonGridSource.
    void SetAdvStringGrid(const TComparisonGrid* grid);
    const TComparisonGrid* AdvStringGrid() const { return FComparisonGrid; }
    // Any other grid; replaces the comparison grid.
    void SetGrid(TExportableGrid* grid);
    TExportableGrid* Grid() const { return FGrid; }

    TExportOptions& ExportOptions() { return FExportOptions; }
    const TExportOptions& ExportOptions() const { return FExportOptions; }
    TLocationOptions& LocationOptions() { return FLocationOptions; }
    const TLocationOptions& LocationOptions() const { return FLocationOptions; }

    QString DateFormat;
    QString TimeFormat;
    QPoint ImageMargin{2, 2};
    static QString Version() { return QStringLiteral("2.17.1"); }

    TExportCellEvent OnExportCell;
    std::function<void(const TExportProgress&)> OnProgress;
    std::function<void(TExportableGrid& sender, TExportComment& comment)> OnExportComment;

    // Builds a new workbook from the grid and saves it; the extension of `fileName` picks the format.
    void Export(const QString& fileName, const std::optional<QString>& sheetName = std::nullopt);
    // Fills the active sheet of an open workbook from the grid.
    void ExportSheet(varnex::TXlsFile& workbook);

    // Links found by the last export, in cell order (the workbook model keeps no hyperlinks).
    const std::vector<std::pair<std::pair<int, int>, THyperLink>>& Hyperlinks() const { return FHyperlinks; }

private:
    class TSheetExport;

    const TComparisonGrid* FComparisonGrid = nullptr;
    std::unique_ptr<TComparisonGridSource> FComparisonSource;
    TExportableGrid* FGrid = nullptr;
    TExportOptions FExportOptions;
    TLocationOptions FLocationOptions;
    std::vector<std::pair<std::pair<int, int>, THyperLink>> FHyperlinks;
};

// The options the main window and the converter export with.
void ApplyMainWindowExportSettings(TAdvGridExcelExport& exporter);

}  // namespace tablinor
