#pragma once
#include <vector>

#include "xlsx/write/xlsx_write_context.h"

namespace varnex::xlsxw {

// xl/styles.xml
void WriteStylesPart(TXlsxWriteContext& ctx);
// Output position of each model fill: readers treat positions 0 and 1 as "none" and "gray125",
// so a model without a gray125 fill in position 1 gets one inserted there.
std::vector<int> MapFills(const TPatternList& fills);
// fontId of an XF: the font's position, 0 when outside the list.
int FontIdOf(const TWorkbookGlobals& g, int fontIndex);

}  // namespace varnex::xlsxw
