#pragma once
// What the part writers of one save share: the package writer, the model and the save options.
#include <chrono>
#include <cstdint>
#include <vector>

#include "workbook/document_properties.h"
#include "workbook/workbook.h"
#include "xlsx/package/open_xml_writer.h"

namespace varnex {

class TZippyReader;

// Whether the worksheets are written on a second thread while the parts before them are written.
enum class TSheetThread { Automatic, Never, Always };

struct TXlsxSaveOptions {
    bool MacroEnabled = false;
    bool Template = false;
    // Written in the ISO/IEC 29500 strict namespaces.
    bool StrictXml = false;
    // The instant written as created and modified when the model does not set them.
    std::chrono::system_clock::time_point Now = std::chrono::system_clock::now();
    // Current window and window-text colours (0xRRGGBB) for the theme's system colours.
    std::uint32_t WindowColor = 0xFFFFFF;
    std::uint32_t WindowTextColor = 0x000000;
    // The package the workbook was read from: parts saved with unchanged content copy its bytes.
    TZippyReader* EarlierArchive = nullptr;
    // Automatic: a second thread when the machine runs two at once and the sheets hold more cells than
    // SheetThreadMinCells. The output is the same either way; a save that reuses an earlier archive
    // always stays on one thread.
    TSheetThread SheetThread = TSheetThread::Automatic;
    std::uint64_t SheetThreadMinCells = 100000;
    // Threads the save may keep busy (a sheet thread, deflaters); 0: every usable processor. A caller
    // that runs several saves at once shares the processors out this way.
    int Threads = 0;
    // Threads, level and piece size of the deflated parts (0 threads: Threads); the bytes do not depend
    // on the threads.
    TDeflateSettings Deflate;
};

struct TXlsxWriteContext {
    TOpenXmlWriter& W;
    const TFileProps& Props;
    const TWorkbook& Wb;
    const TWorkbookGlobals& G;
    const TXlsxSaveOptions& Options;
    // Shared string index of each SST slot, set before any part is written.
    std::vector<std::uint32_t> SstIndexes;
    // Output position of each model fill ("none" and "gray125" always lead the list).
    std::vector<int> FillMap;

    int SheetCount() const { return Wb.SheetCount(); }
};

inline constexpr char16_t WorkbookPartName[] = u"/xl/workbook.xml";

}  // namespace varnex
