#pragma once
// Writes the worksheets on a second thread, each deflated into a spill file, while the save writes
// the parts before them; when the save reaches a worksheet it copies that sheet's compressed bytes
// into the package. The package is byte for byte the one a single thread writes.
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "xlsx/package/spilled_parts.h"
#include "xlsx/write/xlsx_write_context.h"

namespace varnex::xlsxw {

class TWorksheetSpiller {
public:
    // Starts writing every sheet at once. It takes over ctx.SstIndexes, which must be final: from
    // here on only the spiller writes string cells. Neither the sheets nor the package writer's
    // part-name counters may change while it lives.
    explicit TWorksheetSpiller(TXlsxWriteContext& ctx);
    // Stops the thread and waits for it; an error it met is dropped.
    ~TWorksheetSpiller();
    TWorksheetSpiller(const TWorksheetSpiller&) = delete;
    TWorksheetSpiller& operator=(const TWorksheetSpiller&) = delete;

    // Waits for the sheet and adds its part and relationships to ctx.W as WriteWorksheetPart would
    // have; when writing the sheet failed, raises that error as it was.
    void AddSheet(TXlsxWriteContext& ctx, int sheetIndex);

private:
    struct TSheetResult {
        bool Done = false;
        std::vector<TSpillEvent> Events;
        std::exception_ptr Error;
    };

    void Run();
    void CheckStop() const;

    TSpillFile FSpill;
    TSpilledParts FParts;
    TOpenXmlWriter FWriter;
    TXlsxWriteContext FCtx;
    std::mutex FMutex;
    std::condition_variable FReady;
    std::vector<TSheetResult> FSheets;
    bool FFinished = false;
    std::atomic<bool> FStopping = false;
    std::thread FThread;
};

// A spiller for this save, or none when one thread should write everything: the options say so,
// the workbook is small, an earlier archive is reused, or no spill file or thread can be had.
std::unique_ptr<TWorksheetSpiller> StartWorksheetSpiller(TXlsxWriteContext& ctx);

}  // namespace varnex::xlsxw
