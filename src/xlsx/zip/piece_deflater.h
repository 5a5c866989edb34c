#pragma once
// Raw deflate of a long stream in fixed-size pieces, compressed on worker threads.
//
// Each piece is deflated on its own, primed with the 32 KB before it as its dictionary, and ends on a
// byte boundary (an empty stored block) unless it is the last; the pieces joined in order are one valid
// deflate stream. A piece's bytes depend only on its content, the bytes before it and the level, so the
// stream is the same whatever the number of threads, one included.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "io/stream.h"

typedef struct z_stream_s z_stream;

namespace varnex {

struct TDeflateSettings {
    // Worker threads for a stream longer than one piece; 0: UsableProcessors().
    int Threads = 0;
    // zlib's level, 0 to 9. Level 5 makes worksheets 1-3% larger than level 6 in about 60% of the time.
    int Level = 5;
    // Bytes of input per piece; at least MinPieceSize.
    std::size_t PieceSize = std::size_t(1) << 18;

    static constexpr std::size_t MinPieceSize = std::size_t(1) << 16;
};

class TPieceDeflater {
public:
    TPieceDeflater(TStream& out, const TDeflateSettings& settings);
    // Stops the workers; output not yet written is dropped.
    ~TPieceDeflater();
    TPieceDeflater(const TPieceDeflater&) = delete;
    TPieceDeflater& operator=(const TPieceDeflater&) = delete;

    void Write(const std::uint8_t* p, std::size_t count);
    // Compresses the rest, writes every piece and ends the stream.
    void Finish();

    // CRC-32 and length of everything written; the CRC is complete once Finish returned.
    std::uint32_t Crc() const { return FCrc; }
    std::int64_t UncompressedBytes() const { return FUncompressed; }

private:
    struct TPiece;
    class TWorkers;

    void Submit(bool last);
    std::shared_ptr<TPiece> NewPiece();
    // Writes finished pieces from the front; waits for them while more than `keep` are pending.
    void WriteFinished(std::size_t keep);

    TStream& FOut;
    TDeflateSettings FSettings;
    std::shared_ptr<TPiece> FFilling;  // dictionary, then the input of the piece being filled
    std::unique_ptr<z_stream> FInline;
    std::unique_ptr<TWorkers> FWorkers;
    bool FWorkersTried = false;
    std::deque<std::shared_ptr<TPiece>> FPending;  // submitted and not yet written, in order
    std::vector<std::shared_ptr<TPiece>> FSpare;
    std::uint32_t FCrc = 0;
    std::int64_t FUncompressed = 0;
    bool FFinished = false;
};

}  // namespace varnex
