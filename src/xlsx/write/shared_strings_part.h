#pragma once
#include "xlsx/write/xlsx_write_context.h"

namespace varnex::xlsxw {

// xl/sharedStrings.xml, only when the table holds entries, entries in the order ctx.SstIndexes numbers them.
void WriteSharedStringsPart(TXlsxWriteContext& ctx);
// <si> of one entry: plain <t>, or <r> runs with <rPr> when the entry has runs.
void WriteSi(TXmlWriter& xml, const TWorkbookGlobals& g, std::u16string_view text, std::span<const TSSTRun> runs);

}  // namespace varnex::xlsxw
