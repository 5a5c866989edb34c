#pragma once
// The whole "Workbook" stream of a BIFF8 file: globals, then every sheet in sheet order.
#include <cstdint>

#include "workbook/workbook.h"
#include "xls/ole2/data_stream.h"

namespace varnex::biff8 {

struct TWorkbookStreamOptions {
    bool Template = false;
};

// Checks the sheet visibility, measures every substream (which also raises every error the
// records can raise) and only then writes, so a failing save writes nothing. Returns the number of formula
// cells written as their cached value because BIFF8 cannot hold their formula.
std::uint64_t WriteWorkbookStream(IDataStream& out, const TWorkbook& workbook, const TWorkbookStreamOptions& options);

}  // namespace varnex::biff8
