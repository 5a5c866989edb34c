#pragma once
#include "workbook/workbook.h"
#include "workbook/workbook_format.h"

namespace varnex {

// Fills an empty TWorkbook with the state of the stored empty workbook: one sheet "Sheet1",
// four non-reusable Arial 10 fonts, the eight currency number formats, 20 style formats with the
// six named styles and fourteen unwritten level styles, cell format 0, the standard palette.
// A reader of the stored file must produce this same state.
void BuildEmptyWorkbook(TWorkbook& workbook, TExcelFileFormat fileFormat);

// The worksheet of the stored empty workbook (template of every new sheet).
std::unique_ptr<TSheet> MakeTemplateSheet();

}  // namespace varnex
