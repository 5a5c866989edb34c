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
// linkIds receives, for each of the sheet's hyperlinks, the id of the relationship that holds its
// target (empty for none): the caller resolves them once the part is closed.
std::unique_ptr<TSheet> ReadWorksheet(TOpenXmlReader& reader, TWorkbookGlobals& globals, TSharedStringIndex& strings,
                                      int rowLimit = -1, std::uint64_t* strayCells = nullptr,
                                      std::vector<std::u16string>* linkIds = nullptr);

// Sets the targets of the sheet's hyperlinks from the relationships of its part, in the order of linkIds.
void ResolveHyperlinkTargets(TSheet& sheet, const std::vector<std::u16string>& linkIds,
                             const std::vector<TRelationship>& relationships);

}  // namespace varnex
