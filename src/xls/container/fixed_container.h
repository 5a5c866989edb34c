#pragma once
// The fixed compound file behind every new .xls workbook, built from its description: summary
// information, document summary information and CompObj in the mini stream, a 4096-byte "Workbook".
#include <cstdint>
#include <vector>

namespace varnex {

// The container as stored: both timestamps zero, "Workbook" 4096 zero bytes.
std::vector<std::uint8_t> FixedXlsContainer();

// The three small streams as they lie in the container's mini stream.
std::vector<std::uint8_t> FixedSummaryInformation();
std::vector<std::uint8_t> FixedDocumentSummaryInformation();
std::vector<std::uint8_t> FixedCompObj();

}  // namespace varnex
