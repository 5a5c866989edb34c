#pragma once
// Saving a workbook as .xls: the "Workbook" stream in BIFF8 records inside the fixed compound file.
#include <chrono>

#include "workbook/xls_file.h"
#include "xlsx/zip/stream.h"

namespace varnex {

// Writes the complete .xls file to out. The container's summary information gets `now` as its times.
void WriteXlsWorkbook(TStream& out, const TXlsFile& file,
                      std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace varnex
