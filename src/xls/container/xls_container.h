#pragma once
// The fixed compound file that every new .xls workbook is saved into: summary information, document
// summary information and CompObj streams beside a "Workbook" stream that the save replaces.
#include <chrono>
#include <cstdint>
#include <vector>

namespace varnex {

// The fixed container with both timestamps set to now and 4096 zero bytes as its "Workbook" data.
std::vector<std::uint8_t> MakeXlsContainer(std::chrono::system_clock::time_point now);

// The container with the creation and last-saved times of its summary information set to now (UTC,
// whole milliseconds); returned unchanged when it has no summary information stream.
std::vector<std::uint8_t> RefreshContainerTimestamps(std::vector<std::uint8_t> container,
                                                     std::chrono::system_clock::time_point now);

// A time as a FILETIME in whole milliseconds (100-nanosecond units since 1601-01-01 UTC).
std::uint64_t ToFileTime(std::chrono::system_clock::time_point time);

}  // namespace varnex
