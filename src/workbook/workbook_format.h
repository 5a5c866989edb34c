#pragma once
#include <cstdint>

namespace varnex {

// File format argument of Open and Save.
enum class TWorkbookFormat : uint8_t { Automatic = 0, Xls = 1, Text = 2, Pxl = 3, Xlsx = 4, Xlsm = 5 };

// Which stored empty workbook NewFile starts from.
enum class TExcelFileFormat : uint8_t { v2003 = 0, v2007 = 1, v2010 = 2, v2013 = 3, v2016 = 4, v2019 = 5 };

}  // namespace varnex

namespace varnex {

// Text encoding of delimited text; Default means UTF-8.
enum class TTextEncoding : uint8_t { Default = 0, Utf8 = 1, Utf16LE = 2, Utf16BE = 3, Latin1 = 4 };

// How a column of delimited text is imported.
enum class TColumnImportType : uint8_t { General = 0, Text = 1, Skip = 2 };

}  // namespace varnex
