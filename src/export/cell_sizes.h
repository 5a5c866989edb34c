#pragma once

#include "export/export_options.h"
#include "export/exportable_grid.h"
#include "export/location_options.h"
#include "facade/xls_file.h"

#include <span>

namespace tablinor {

// Grid rows First to End - 1, written one under the other.
struct TGridRowRange {
    int First = 0;
    int End = 0;
};

// Sets the sheet's row heights and column widths from the grid's pixel sizes, once per row and column.
// The rows of `rows` fill the sheet from its first exported row on, range after range.
void SetCellSizes(const TExportableGrid& grid, const TExportOptions& options, const TLocationOptions& location,
                  std::span<const TGridRowRange> rows, int colCount, varnex::TXlsFile& workbook);

}  // namespace tablinor
