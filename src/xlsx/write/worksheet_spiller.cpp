#include "xlsx/write/worksheet_spiller.h"

#include "base/errors.h"
#include "xlsx/write/worksheet_part.h"

namespace varnex::xlsxw {

namespace {

// Thrown inside the thread to abandon its work; never leaves it.
struct TSpillerStopped {};

bool WantsSheetThread(const TXlsxWriteContext& ctx)
{
    const TXlsxSaveOptions& o = ctx.Options;
    // Reusing earlier entries reads the earlier archive through one stream, which one thread must own.
    if (o.EarlierArchive != nullptr || o.SheetThread == TSheetThread::Never || ctx.SheetCount() == 0) return false;
    if (o.SheetThread == TSheetThread::Always) return true;
    if (o.Threads < 2) return false;
    std::uint64_t cells = 0;
    for (int i = 0; i < ctx.SheetCount(); ++i) cells += ctx.Wb.Sheet(i).Cells.CellCount();
    return cells > o.SheetThreadMinCells;
}

}  // namespace

TWorksheetSpiller::TWorksheetSpiller(TXlsxWriteContext& ctx)
    : FParts(
          FSpill, [this] { CheckStop(); }, ctx.Options.Deflate),
      FWriter(FParts, ctx.W), FCtx{FWriter, ctx.Props, ctx.Wb, ctx.G, ctx.Options, std::move(ctx.SstIndexes), {}},
      FSheets(static_cast<std::size_t>(ctx.SheetCount()))
{
    try {
        FThread = std::thread([this] { Run(); });
    } catch (...) {
        ctx.SstIndexes = std::move(FCtx.SstIndexes);  // the save goes on without the spiller
        throw;
    }
}

TWorksheetSpiller::~TWorksheetSpiller()
{
    FStopping = true;
    FThread.join();
}

void TWorksheetSpiller::CheckStop() const
{
    if (FStopping) throw TSpillerStopped{};
}

void TWorksheetSpiller::Run()
{
    for (int i = 0; i < FCtx.SheetCount() && !FStopping; ++i) {
        TSheetResult result;
        try {
            WriteWorksheetPart(FCtx, i);
            FWriter.EndPart();
            result.Events = FParts.TakeEvents();
        } catch (...) {
            result.Error = std::current_exception();
            result.Events = FParts.AbandonEvents();
        }
        const bool failed = result.Error != nullptr;
        {
            std::lock_guard lock(FMutex);
            result.Done = true;
            FSheets[static_cast<std::size_t>(i)] = std::move(result);
        }
        FReady.notify_all();
        if (failed) break;
    }
    {
        std::lock_guard lock(FMutex);
        FFinished = true;
    }
    FReady.notify_all();
}

void TWorksheetSpiller::AddSheet(TXlsxWriteContext& ctx, int sheetIndex)
{
    std::unique_lock lock(FMutex);
    TSheetResult& slot = FSheets.at(static_cast<std::size_t>(sheetIndex));
    FReady.wait(lock, [&] { return slot.Done || FFinished; });
    if (!slot.Done) RaiseAdapterError(adapter_error::InternalError);
    TSheetResult result = std::move(slot);
    lock.unlock();
    if (result.Error) {
        // A single thread refuses a part name already taken before it writes the sheet's content.
        for (const TSpillEvent& event : result.Events)
            if (const auto* part = std::get_if<TSpilledPart>(&event); part && ctx.W.IsPartNameUsed(part->PartName))
                RaiseAdapterError(adapter_error::InternalError);
        std::rethrow_exception(result.Error);
    }
    AddSpilledEvents(ctx.W, result.Events);
}

std::unique_ptr<TWorksheetSpiller> StartWorksheetSpiller(TXlsxWriteContext& ctx)
{
    if (!WantsSheetThread(ctx)) return nullptr;
    try {
        return std::make_unique<TWorksheetSpiller>(ctx);
    } catch (const std::exception&) {
        return nullptr;  // no spill file or no thread: the save goes on with one
    }
}

}  // namespace varnex::xlsxw
