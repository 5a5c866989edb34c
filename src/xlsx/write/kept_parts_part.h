#pragma once
// Writes back the package parts a loaded file carried and the model keeps as bytes.
#include "xlsx/write/xlsx_write_context.h"

namespace varnex::xlsxw {

// Custom XML items hanging from the workbook part.
void WriteKeptWorkbookParts(TXlsxWriteContext& ctx);
// The VBA project; only a macro-enabled file can hold it.
void WriteKeptVbaProject(TXlsxWriteContext& ctx);
// Parts hanging from the package (user-interface customisation, web extensions, thumbnails...).
void WriteKeptPackageParts(TXlsxWriteContext& ctx);

}  // namespace varnex::xlsxw
