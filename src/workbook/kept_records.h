#pragma once
// Records of a BIFF8 file that the model does not interpret, kept as read so that a save as .xls writes
// them back: each with its 4-byte header, its data and the continuation records that followed it.
#include <cstdint>
#include <vector>

namespace varnex {

using TKeptBiffRecords = std::vector<std::uint8_t>;

}  // namespace varnex
