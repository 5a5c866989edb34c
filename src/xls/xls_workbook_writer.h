#pragma once
// Saving a workbook as .xls: the "Workbook" stream in BIFF8 records inside the fixed compound file.
#include <chrono>
#include <cstdint>

#include "io/stream.h"
#include "workbook/workbook.h"
#include "xls/container/fixed_container.h"

namespace varnex {

struct TXlsSaveOptions {
    bool Template = false;
    // The container's summary information gets this instant as its times.
    std::chrono::system_clock::time_point Now = std::chrono::system_clock::now();
    // Written into the property sets when any is set; otherwise the container's sets stay as they are.
    TXlsPropertyTexts Properties;
    // The container to save into (see KeepXlsContainer); empty for the fixed one.
    const std::vector<std::uint8_t>* Container = nullptr;
};

struct TXlsSaveResult {
    // Formula cells written as their cached value because the format cannot hold their formula (a newer
    // function, a reference past its 65,536 rows or 256 columns, another workbook, ...).
    std::uint64_t FormulasSavedAsValues = 0;
};

// Writes the complete .xls file of the workbook to out.
TXlsSaveResult WriteXlsWorkbook(TStream& out, const TWorkbook& workbook, const TXlsSaveOptions& options);

}  // namespace varnex
