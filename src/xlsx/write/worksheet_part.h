#pragma once
#include "xlsx/write/xlsx_write_context.h"

namespace varnex::xlsxw {

// xl/worksheets/sheetN.xml of the 0-based sheet.
void WriteWorksheetPart(TXlsxWriteContext& ctx, int sheetIndex);
// Default column width in 1/256 of a character, as sheetFormatPr and plain columns use it.
int DefaultColumnWidth(const TSheet& sheet);

}  // namespace varnex::xlsxw
