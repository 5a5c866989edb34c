#pragma once

#include "export/export_cell_event_args.h"
#include "export/export_options.h"
#include "export/exportable_grid.h"
#include "facade/xls_file.h"

#include <QString>

namespace tablinor {

struct TCellWriteContext {
    TExportableGrid& Grid;
    const TExportOptions& Options;
    const QString& DateFormat;
    const QString& TimeFormat;
    const TExportCellEvent& OnExportCell;
    // Room for the text being written, reused from cell to cell.
    varnex::TRichString& Scratch;
};

// Writes one prepared cell text with its format at sheet position (row, col).
void WriteCell(const TCellWriteContext& context, const QString& text, const varnex::TFlxFormat& format, int row,
               int col, int gridCol, int gridRow, varnex::TXlsFile& workbook);

// True when nothing can change a cell between its format and the sheet (no handler, no float
// format), so WriteCellText may take a format already added.
bool CellsWriteAsMapped(const TCellWriteContext& context);
// WriteCell for CellsWriteAsMapped, with the format's index; `plain` when IsPlainText accepts the text.
void WriteCellText(const TCellWriteContext& context, QStringView text, bool plain, int xf, int row, int col,
                   varnex::TXlsFile& workbook);

// A text read as a number, boolean, date or time when it reads as one, else a string.
varnex::TCellValue ConvertedValue(const QString& text, const QString& dateFormat, const QString& timeFormat);

}  // namespace tablinor
