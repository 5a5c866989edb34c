#pragma once
// What the part writers of one save share: the package writer, the model and the save options.
#include <chrono>
#include <cstdint>
#include <vector>

#include "workbook/xls_file.h"
#include "xlsx/package/open_xml_writer.h"

namespace varnex {

class TZippyReader;

struct TXlsxSaveOptions {
    bool MacroEnabled = false;
    bool Template = false;
    // The instant written as created and modified when the model does not set them.
    std::chrono::system_clock::time_point Now = std::chrono::system_clock::now();
    // Current window and window-text colours (0xRRGGBB) for the theme's system colours.
    std::uint32_t WindowColor = 0xFFFFFF;
    std::uint32_t WindowTextColor = 0x000000;
    // The package the workbook was read from: parts saved with unchanged content copy its bytes.
    TZippyReader* EarlierArchive = nullptr;
};

struct TXlsxWriteContext {
    TOpenXmlWriter& W;
    TXlsFile& File;
    const TWorkbook& Wb;
    const TWorkbookGlobals& G;
    const TXlsxSaveOptions& Options;
    // Shared string index of each SST slot, valid after the shared strings part.
    std::vector<std::uint32_t> SstIndexes;
    // Output position of each model fill ("none" and "gray125" always lead the list).
    std::vector<int> FillMap;

    int SheetCount() const { return Wb.SheetCount(); }
};

inline constexpr char16_t WorkbookPartName[] = u"/xl/workbook.xml";

}  // namespace varnex
