#pragma once
// DIMENSIONS and the row blocks of a worksheet: ROW records then cell records, 32 rows at a time.
#include <cstdint>
#include <vector>

#include "xls/biff8/biff8_save_data.h"

namespace varnex::biff8 {

// Used range, 0-based and inclusive; Empty when the sheet has no rows.
struct TUsedRange {
    bool Empty = true;
    std::uint32_t FirstRow = 0, LastRow = 0;
    int FirstCol = 0, LastCol = -1;  // LastCol -1: no columns
};

// Fails with "Invalid Row" / "Invalid Column" when a row, cell or merged range lies beyond 65,536 rows
// or 256 columns, so that no truncated file is ever written.
TUsedRange ComputeUsedRange(const TSheet& sheet);
void WriteDimensions(IDataStream& out, const TUsedRange& range);
// A formula cell is a FORMULA record (with STRING after a text result), or, when BIFF8 cannot hold its
// formula, a record of its cached value.
void WriteRowBlocks(IDataStream& out, const TSaveData& data, int sheetIndex, const TUsedRange& range);

// The 30-bit compact encoding of a number, when it has one that decodes to exactly the same value.
bool EncodeRK(double value, std::uint32_t& rk);

}  // namespace varnex::biff8
