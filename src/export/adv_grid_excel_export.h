#pragma once

#include "export/cell_hyperlink.h"
#include "export/comparison_grid_source.h"
#include "export/export_cell_event_args.h"
#include "export/export_options.h"
#include "export/exportable_grid.h"
#include "export/location_options.h"
#include "export/number_text.h"
#include "facade/xls_file.h"
#include "settings/config.h"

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

// How many rows and columns one sheet of the target format holds.
struct TSheetLimits {
    int Rows = 1048576;
    int Cols = 16384;
};

// The limits of the format that a file name's extension picks: .xls and .xlt sheets, and names the
// format of a new workbook stands for (no known extension), hold 65,536 rows and 256 columns.
TSheetLimits SheetLimitsOf(const QString& fileName);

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

    // Rows that do not fit one sheet continue on further sheets, each under the title rows again.
    void SetSheetLimits(const TSheetLimits& limits) { FSheetLimits = limits; }
    const TSheetLimits& SheetLimits() const { return FSheetLimits; }
    // The separators of the numbers that NumbersAsNumbers writes as numbers.
    TNumberNotation NumberNotation;

    TExportCellEvent OnExportCell;
    std::function<void(const TExportProgress&)> OnProgress;
    // Called once a grid row and every row it could affect before it are written.
    std::function<void(int row)> OnRowExported;
    std::function<void(TExportableGrid& sender, TExportComment& comment)> OnExportComment;

    // Builds a new workbook from the grid and saves it; the extension of `fileName` picks the format.
    void Export(const QString& fileName, const std::optional<QString>& sheetName = std::nullopt);
    // Fills the active sheet of an open workbook from the grid, and sheets added after it for rows
    // beyond the sheet limits. Returns the number of sheets written.
    int ExportSheet(varnex::TXlsFile& workbook);

private:
    class TSheetExport;

    const TComparisonGrid* FComparisonGrid = nullptr;
    std::unique_ptr<TComparisonGridSource> FComparisonSource;
    TExportableGrid* FGrid = nullptr;
    TExportOptions FExportOptions;
    TLocationOptions FLocationOptions;
    TSheetLimits FSheetLimits;
};

// The options the main window and the converter export with.
void ApplyMainWindowExportSettings(TAdvGridExcelExport& exporter);
// The workbook choices of the settings, and the sheet limits of the format `fileName` is written in.
void ApplyWorkbookChoices(TAdvGridExcelExport& exporter, const tyConfig& config, const QString& fileName);

}  // namespace tablinor
