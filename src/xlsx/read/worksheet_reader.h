#pragma once

#include <cstdint>
#include <memory>

#include "workbook/sheet.h"
#include "workbook/workbook_globals.h"
#include "xlsx/package/open_xml_reader.h"
#include "xlsx/read/shared_strings_reader.h"

namespace varnex {

// Reads the open worksheet part into a new sheet; cells go straight into its cell store. With a
// row limit (not -1), reading stops at the first row beyond it and the rest of the part is skipped.
// A cell outside any row has no place in the sheet: it is left out and counted in *strayCells.
std::unique_ptr<TSheet> ReadWorksheet(TOpenXmlReader& reader, TWorkbookGlobals& globals, TSharedStringIndex& strings,
                                      int rowLimit = -1, std::uint64_t* strayCells = nullptr);

}  // namespace varnex
