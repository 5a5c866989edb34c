#pragma once
// The workbook globals substream: BOF to EOF, with each sheet's BOF position in its BOUNDSHEET.
#include <cstdint>
#include <vector>

#include "xls/biff8/biff8_save_data.h"

namespace varnex::biff8 {

// BOF record data (16 bytes) for a substream type: 0x0005 globals, 0x0010 worksheet.
void WriteBofRecord(IDataStream& out, const TSaveData& data, std::uint16_t substreamType);

// sheetPositions: stream position of each sheet's BOF (zeros in the size pass).
void WriteGlobals(IDataStream& out, const TSaveData& data, const std::vector<std::uint32_t>& sheetPositions);

}  // namespace varnex::biff8
