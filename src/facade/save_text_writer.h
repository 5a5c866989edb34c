#pragma once
// Delimited text of a sheet: the displayed value of every cell, one line per row.
#include "facade/xls_file.h"
#include "io/stream.h"
#include "workbook/workbook_format.h"

namespace varnex {

void WriteDelimitedText(TStream& out, const TXlsFile& file, char16_t delimiter, TTextEncoding encoding);

// Writes the displayed values of sheet `sheetIndex` (0-based) as comma-separated values (RFC 4180),
// with `separator` between fields: UTF-8, a field holding the separator, a quote or a line break quoted
// with its quotes doubled, every line as many fields as the widest row, each line ended by CR LF.
void WriteSheetValues(TStream& out, const TXlsFile& file, int sheetIndex, char16_t separator);

}  // namespace varnex
