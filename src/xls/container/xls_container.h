#pragma once
// The fixed compound file that every new .xls workbook is saved into: summary information, document
// summary information and CompObj streams beside a "Workbook" stream that the save replaces.
#include <chrono>
#include <cstdint>
#include <vector>

#include "io/stream.h"
#include "xls/container/fixed_container.h"

namespace varnex {

// The fixed container with both timestamps set to now and 4096 zero bytes as its "Workbook" data.
std::vector<std::uint8_t> MakeXlsContainer(std::chrono::system_clock::time_point now);

// The container with the creation and last-saved times of its summary information set to now (UTC,
// whole milliseconds); returned unchanged when it has no summary information stream.
std::vector<std::uint8_t> RefreshContainerTimestamps(std::vector<std::uint8_t> container,
                                                     std::chrono::system_clock::time_point now);

// The container with its summary information and document summary information replaced by sets that
// hold texts (times set to now); a property-set stream the container lacks stays missing.
std::vector<std::uint8_t> WithPropertySets(std::vector<std::uint8_t> container, const TXlsPropertyTexts& texts,
                                           std::chrono::system_clock::time_point now);

// The compound file at input's position with its "Workbook" stream emptied, so that a later save keeps
// its other streams; empty when input has no "Workbook" stream or cannot be copied.
std::vector<std::uint8_t> KeepXlsContainer(TStream& input);

// A time as a FILETIME in whole milliseconds (100-nanosecond units since 1601-01-01 UTC).
std::uint64_t ToFileTime(std::chrono::system_clock::time_point time);

}  // namespace varnex
