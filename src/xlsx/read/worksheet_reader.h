#pragma once

#include <memory>

#include "workbook/sheet.h"
#include "workbook/workbook_globals.h"
#include "xlsx/read/open_xml_reader.h"
#include "xlsx/read/shared_strings_reader.h"

namespace varnex {

// Reads the open worksheet part into a new sheet; cells go straight into its cell store.
std::unique_ptr<TSheet> ReadWorksheet(TOpenXmlReader& reader, TWorkbookGlobals& globals, TSharedStringIndex& strings);

}  // namespace varnex
