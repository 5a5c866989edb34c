#include "xlsx/zip/piece_deflater.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/errors.h"
#include "base/processors.h"

namespace varnex {

namespace {

constexpr std::size_t DictionarySize = 32768;

std::unique_ptr<z_stream> NewDeflateStream(int level)
{
    auto z = std::make_unique<z_stream>();
    *z = z_stream{};
    if (deflateInit2(z.get(), level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        RaiseAdapterError(adapter_error::InternalError);
    return z;
}

struct TDeflateEnd {
    void operator()(z_stream* z) const
    {
        deflateEnd(z);
        delete z;
    }
};

}  // namespace

struct TPieceDeflater::TPiece {
    std::vector<std::uint8_t> Input;  // Dictionary bytes, then the piece's own
    std::size_t Dictionary = 0;
    bool Last = false;
    std::vector<std::uint8_t> Output;
    std::uint32_t Crc = 0;
    bool Done = false;
    std::exception_ptr Error;

    std::size_t Size() const { return Input.size() - Dictionary; }

    void Compress(z_stream& z)
    {
        if (deflateReset(&z) != Z_OK) RaiseAdapterError(adapter_error::InternalError);
        if (Dictionary > 0 && deflateSetDictionary(&z, Input.data(), static_cast<uInt>(Dictionary)) != Z_OK)
            RaiseAdapterError(adapter_error::InternalError);
        const std::size_t n = Size();
        Crc = static_cast<std::uint32_t>(crc32(0, Input.data() + Dictionary, static_cast<uInt>(n)));
        Output.resize(deflateBound(&z, static_cast<uLong>(n)) + 64);
        z.next_in = Input.data() + Dictionary;
        z.avail_in = static_cast<uInt>(n);
        std::size_t produced = 0;
        for (;;) {
            z.next_out = Output.data() + produced;
            z.avail_out = static_cast<uInt>(Output.size() - produced);
            // A sync flush ends the piece on a byte boundary without marking the stream's end.
            const int rc = deflate(&z, Last ? Z_FINISH : Z_SYNC_FLUSH);
            if (rc == Z_STREAM_ERROR) RaiseAdapterError(adapter_error::InternalError);
            produced = Output.size() - z.avail_out;
            if (Last ? rc == Z_STREAM_END : (z.avail_in == 0 && z.avail_out > 0)) break;
            Output.resize(Output.size() * 2);
        }
        Output.resize(produced);
    }
};

class TPieceDeflater::TWorkers {
public:
    TWorkers(int count, int level) : FLevel(level)
    {
        // A thread that cannot be started leaves fewer workers; none at all is the caller's to handle.
        for (int i = 0; i < count; ++i) {
            try {
                FThreads.emplace_back([this] { Run(); });
            } catch (const std::system_error&) {
                break;
            }
        }
    }

    ~TWorkers()
    {
        {
            std::lock_guard lock(FMutex);
            FStop = true;
        }
        FWork.notify_all();
        for (std::thread& t : FThreads) t.join();
    }

    bool Empty() const { return FThreads.empty(); }
    std::size_t Count() const { return FThreads.size(); }

    void Add(std::shared_ptr<TPiece> piece)
    {
        {
            std::lock_guard lock(FMutex);
            FQueue.push_back(std::move(piece));
        }
        FWork.notify_one();
    }

    bool IsDone(const TPiece& piece)
    {
        std::lock_guard lock(FMutex);
        return piece.Done;
    }

    void WaitFor(const TPiece& piece)
    {
        std::unique_lock lock(FMutex);
        FDone.wait(lock, [&] { return piece.Done; });
    }

private:
    void Run()
    {
        std::unique_ptr<z_stream, TDeflateEnd> z;
        for (;;) {
            std::shared_ptr<TPiece> piece;
            {
                std::unique_lock lock(FMutex);
                FWork.wait(lock, [&] { return FStop || !FQueue.empty(); });
                if (FStop) return;
                piece = std::move(FQueue.front());
                FQueue.pop_front();
            }
            std::exception_ptr error;
            try {
                if (!z) z.reset(NewDeflateStream(FLevel).release());
                piece->Compress(*z);
            } catch (...) {
                error = std::current_exception();
            }
            {
                std::lock_guard lock(FMutex);
                piece->Error = error;
                piece->Done = true;
            }
            FDone.notify_all();
        }
    }

    const int FLevel;
    std::mutex FMutex;
    std::condition_variable FWork;
    std::condition_variable FDone;
    std::deque<std::shared_ptr<TPiece>> FQueue;
    bool FStop = false;
    std::vector<std::thread> FThreads;
};

TPieceDeflater::TPieceDeflater(TStream& out, const TDeflateSettings& settings) : FOut(out), FSettings(settings)
{
    if (FSettings.Threads <= 0) FSettings.Threads = UsableProcessors();
    FSettings.PieceSize = std::max(FSettings.PieceSize, TDeflateSettings::MinPieceSize);
    if (FSettings.Level < 0 || FSettings.Level > 9) FSettings.Level = Z_DEFAULT_COMPRESSION;
    // The first piece grows as needed: most parts are small.
    FFilling = std::make_shared<TPiece>();
}

TPieceDeflater::~TPieceDeflater()
{
    FWorkers.reset();
    if (FInline) deflateEnd(FInline.get());
}

std::shared_ptr<TPieceDeflater::TPiece> TPieceDeflater::NewPiece()
{
    std::shared_ptr<TPiece> piece;
    if (!FSpare.empty()) {
        piece = std::move(FSpare.back());
        FSpare.pop_back();
        piece->Input.clear();
        piece->Output.clear();
        piece->Done = false;
        piece->Error = nullptr;
    } else {
        piece = std::make_shared<TPiece>();
        piece->Input.reserve(DictionarySize + FSettings.PieceSize);
    }
    piece->Dictionary = 0;
    piece->Last = false;
    return piece;
}

void TPieceDeflater::Write(const std::uint8_t* p, std::size_t count)
{
    if (FFinished) RaiseAdapterError(adapter_error::InternalError);
    FUncompressed += static_cast<std::int64_t>(count);
    while (count > 0) {
        if (FFilling->Size() == FSettings.PieceSize) Submit(false);
        const std::size_t n = std::min(count, FSettings.PieceSize - FFilling->Size());
        FFilling->Input.insert(FFilling->Input.end(), p, p + n);
        p += n;
        count -= n;
    }
}

void TPieceDeflater::Submit(bool last)
{
    std::shared_ptr<TPiece> piece = std::move(FFilling);
    piece->Last = last;
    if (!last) {
        // The next piece starts with the 32 KB before it as its dictionary.
        FFilling = NewPiece();
        const std::size_t keep = std::min(DictionarySize, piece->Input.size());
        FFilling->Input.assign(piece->Input.end() - static_cast<std::ptrdiff_t>(keep), piece->Input.end());
        FFilling->Dictionary = keep;
        if (!FWorkersTried && FSettings.Threads > 1) {
            FWorkersTried = true;
            try {
                FWorkers = std::make_unique<TWorkers>(FSettings.Threads, FSettings.Level);
                if (FWorkers->Empty()) FWorkers.reset();
            } catch (const std::exception&) {
                FWorkers.reset();  // no threads: the same pieces are compressed here
            }
        }
    }
    FPending.push_back(piece);
    if (FWorkers) {
        FWorkers->Add(std::move(piece));
        WriteFinished(2 * FWorkers->Count());
        return;
    }
    if (!FInline) FInline = NewDeflateStream(FSettings.Level);
    piece->Compress(*FInline);
    piece->Done = true;
    WriteFinished(0);
}

void TPieceDeflater::WriteFinished(std::size_t keep)
{
    while (!FPending.empty()) {
        TPiece& front = *FPending.front();
        if (FWorkers) {
            if (FPending.size() > keep) FWorkers->WaitFor(front);
            else if (!FWorkers->IsDone(front)) return;
        }
        if (front.Error) std::rethrow_exception(front.Error);
        FCrc = static_cast<std::uint32_t>(crc32_combine(FCrc, front.Crc, static_cast<z_off_t>(front.Size())));
        FOut.Write(front.Output.data(), front.Output.size());
        FSpare.push_back(std::move(FPending.front()));
        FPending.pop_front();
    }
}

void TPieceDeflater::Finish()
{
    if (FFinished) return;
    FFinished = true;
    Submit(true);
    WriteFinished(0);
}

}  // namespace varnex
