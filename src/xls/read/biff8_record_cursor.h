#pragma once
// Record framing of a BIFF stream: one record at a time with its continuation records chained, and a
// reader over the chained data that knows where each continuation starts.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace varnex {
class TOle2File;
}

namespace varnex::biff8 {

// Record data is overwritten as soon as it is sized, so growing it leaves the new bytes uninitialised.
template <typename T>
struct TUninitializedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = TUninitializedAllocator<U>;
    };
    template <typename U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... A>
    void construct(U* p, A&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
    }
};

// Where the records come from: the selected stream of a compound file or bytes in memory.
class IBiffByteSource {
public:
    virtual ~IBiffByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    virtual std::uint64_t Position() const = 0;
    // Reads exactly count bytes; the caller has checked that they exist.
    virtual void Read(std::uint8_t* buffer, std::size_t count) = 0;
};

class TMemoryBiffSource : public IBiffByteSource {
public:
    explicit TMemoryBiffSource(std::span<const std::uint8_t> bytes) : FBytes(bytes) {}
    std::uint64_t Size() const override { return FBytes.size(); }
    std::uint64_t Position() const override { return FPosition; }
    void Read(std::uint8_t* buffer, std::size_t count) override;

private:
    std::span<const std::uint8_t> FBytes;
    std::size_t FPosition = 0;
};

// The selected stream of a compound file, read in large blocks.
class TOle2BiffSource : public IBiffByteSource {
public:
    explicit TOle2BiffSource(TOle2File& file);
    std::uint64_t Size() const override { return FSize; }
    std::uint64_t Position() const override { return FPosition; }
    void Read(std::uint8_t* buffer, std::size_t count) override;

private:
    TOle2File& FFile;
    std::uint64_t FSize = 0;
    std::uint64_t FPosition = 0;
    std::vector<std::uint8_t> FBlock;
    std::size_t FBlockAt = 0, FBlockEnd = 0;
};

// Largest data length of one record as a file may hold it.
inline constexpr std::size_t kMaxReadRecordData = 8233;

// Decrypts one piece (a record or a continuation) in place; dataOffset is the stream position of its
// first data byte.
using TBiffDecryptFn = std::function<void(std::uint16_t id, std::uint64_t dataOffset, std::span<std::uint8_t> data)>;

class TBiff8RecordCursor {
public:
    explicit TBiff8RecordCursor(IBiffByteSource& source);

    // Moves to the next record with its continuations. When fewer than 4 bytes remain, the record is
    // an EOF of length 0 and AtEnd becomes true. A length above 8233 raises adapter error 4, data past
    // the end of the stream adapter error 13.
    void Next();
    bool AtEnd() const { return FAtEnd; }
    std::uint16_t Id() const { return FId; }
    // Data of the record followed by the data of its continuations.
    std::span<const std::uint8_t> Data() const { return {FData.data(), FData.size()}; }
    // Offsets in Data() where each continuation starts, ascending.
    const std::vector<std::uint32_t>& Boundaries() const { return FBoundaries; }
    // Appends the record as it was framed in the stream: its header and data, then each continuation
    // with its own header.
    void AppendFramed(std::vector<std::uint8_t>& out) const;
    // Called for every piece read from then on, except BOF and INTERFACEHDR records.
    void SetDecryptor(TBiffDecryptFn fn) { FDecrypt = std::move(fn); }

    static bool IsContinuation(std::uint16_t id);

private:
    bool ReadHeader(std::uint16_t& id, std::uint16_t& length);
    void ReadPiece(std::uint16_t id, std::uint16_t length);

    IBiffByteSource& FSource;
    std::uint16_t FId = 0;
    std::vector<std::uint8_t, TUninitializedAllocator<std::uint8_t>> FData;
    std::vector<std::uint32_t> FBoundaries;
    std::vector<std::uint16_t> FContinuationIds;  // beside FBoundaries
    bool FHasNext = false;
    std::uint16_t FNextId = 0, FNextLength = 0;
    bool FAtEnd = false;
    TBiffDecryptFn FDecrypt;
};

// Reads values out of one record's chained data. Running past the end raises adapter error 14.
class TBiffRecordReader {
public:
    TBiffRecordReader(std::span<const std::uint8_t> data, const std::vector<std::uint32_t>* boundaries = nullptr)
        : FData(data), FBoundaries(boundaries)
    {}
    explicit TBiffRecordReader(const TBiff8RecordCursor& cursor)
        : TBiffRecordReader(cursor.Data(), &cursor.Boundaries())
    {}

    std::size_t Position() const { return FPos; }
    std::size_t Remaining() const { return FData.size() - FPos; }
    void Seek(std::size_t pos);
    void Skip(std::size_t count)
    {
        Need(count);
        FPos += count;
    }
    std::uint8_t U8()
    {
        Need(1);
        return FData[FPos++];
    }
    std::uint16_t U16();
    std::uint32_t U32();
    double F64();
    std::span<const std::uint8_t> Bytes(std::size_t count);
    // Characters of a string whose option byte was read: at each continuation start a new option
    // byte says whether the rest is 16-bit. wide is set when any part was 16-bit.
    void Chars(std::size_t count, bool& wide, std::u16string& out);
    // XLUnicodeString (16-bit count) and ShortXLUnicodeString (8-bit count), without runs.
    std::u16string String16();
    // A String16 whose count some writers make larger than the record (one without continuations): the
    // characters the record holds, with shortened set when there were fewer than counted.
    std::u16string ShortString16(bool& shortened);
    std::u16string String8();

private:
    void Need(std::size_t count) const;
    // The start of the next continuation after the read position, or the data size.
    std::size_t NextBoundary() const;

    std::span<const std::uint8_t> FData;
    const std::vector<std::uint32_t>* FBoundaries;
    std::size_t FPos = 0;
};

}  // namespace varnex::biff8
