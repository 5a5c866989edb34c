#pragma once
// Which records that the readers do not interpret are kept for a later save as .xls.
#include <cstdint>

namespace varnex::biff8 {

// Not kept: records the writer makes anew from the model, records dropped on reading, and drawing
// records, which would point into a drawing group that is not kept.
bool KeepGlobalsRecord(std::uint16_t id);
bool KeepSheetRecord(std::uint16_t id);

}  // namespace varnex::biff8
