#pragma once

#include "report/report_header.h"
#include "report/report_progress.h"
#include "settings/config.h"

#include <QString>

namespace tablinor {

class TComparisonGrid;

// Writes the grid as a workbook with the main window's export options and the workbook choices of
// `config`; the extension of the file name chooses the format.
void ExportComparisonGrid(const TComparisonGrid& grid, const QString& fileName, const tyConfig& config);

// Title, author and comments of a saved .xlsx workbook; other formats keep what the export wrote.
void SetWorkbookProperties(const QString& fileName, const tyHeader& header);

// The export and the properties step in one save: the workbook written is the one the two steps
// write one after the other, without reading it back.
void WriteComparisonWorkbook(const TComparisonGrid& grid, const QString& fileName, const tyHeader& header,
                             const tyConfig& config);

// Takes the grid's column titles from the compared data file when it still exists.
TTitleRule ComparisonTitleRule();

}  // namespace tablinor
