#pragma once
#include "xlsx/write/xlsx_write_context.h"

namespace varnex::xlsxw {

// xl/workbook.xml
void WriteWorkbookPart(TXlsxWriteContext& ctx);
// Name attribute of a defined name: "_xlnm." names for the one-character built-in codes 0..13.
std::u16string DefinedNameText(const std::u16string& name);
// The model's name of a defined name as a package writes it: "_xlnm.Print_Titles" (letter case ignored)
// becomes the one-character code of the built-in name, as the .xls reader stores it; others stay.
std::u16string DefinedNameFromText(const std::u16string& text);

}  // namespace varnex::xlsxw
