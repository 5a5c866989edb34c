#pragma once
// One worksheet substream, BOF to EOF.
#include "xls/biff8/biff8_save_data.h"

namespace varnex::biff8 {

void WriteSheet(IDataStream& out, const TSaveData& data, int sheetIndex);
// Bytes WriteSheet would produce.
std::uint64_t SheetSize(const TSaveData& data, int sheetIndex);

}  // namespace varnex::biff8
