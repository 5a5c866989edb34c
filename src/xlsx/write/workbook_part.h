#pragma once
#include "xlsx/write/xlsx_write_context.h"

namespace varnex::xlsxw {

// xl/workbook.xml
void WriteWorkbookPart(TXlsxWriteContext& ctx);
// Name attribute of a defined name: "_xlnm." names for the one-character built-in codes 0..13.
std::u16string DefinedNameText(const std::u16string& name);

}  // namespace varnex::xlsxw
