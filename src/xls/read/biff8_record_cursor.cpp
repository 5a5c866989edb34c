#include "xls/read/biff8_record_cursor.h"

#include "base/errors.h"
#include "base/little_endian.h"
#include "xls/biff8/biff8_record_ids.h"
#include "xls/ole2/ole2_file.h"

#include <algorithm>
#include <cstring>

namespace varnex::biff8 {

namespace {

constexpr std::size_t kBlockSize = 64 * 1024;

}  // namespace

void TMemoryBiffSource::Read(std::uint8_t* buffer, std::size_t count)
{
    if (count == 0) return;
    std::memcpy(buffer, FBytes.data() + FPosition, count);
    FPosition += count;
}

TOle2BiffSource::TOle2BiffSource(TOle2File& file)
    : FFile(file), FSize(file.StreamSize()), FPosition(file.StreamPosition())
{}

void TOle2BiffSource::Read(std::uint8_t* buffer, std::size_t count)
{
    FPosition += count;
    while (count > 0) {
        if (FBlockAt == FBlockEnd) {
            // Large reads go straight through; small ones are served from one block.
            const std::uint64_t left = FSize - FFile.StreamPosition();
            if (count >= kBlockSize) {
                FFile.ReadBytes(buffer, count);
                return;
            }
            const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSize, left));
            FBlock.resize(kBlockSize);
            FFile.ReadBytes(FBlock.data(), take);
            FBlockAt = 0;
            FBlockEnd = take;
        }
        const std::size_t n = std::min(count, FBlockEnd - FBlockAt);
        std::memcpy(buffer, FBlock.data() + FBlockAt, n);
        FBlockAt += n;
        buffer += n;
        count -= n;
    }
}

TBiff8RecordCursor::TBiff8RecordCursor(IBiffByteSource& source) : FSource(source)
{
    FHasNext = ReadHeader(FNextId, FNextLength);
}

bool TBiff8RecordCursor::IsContinuation(std::uint16_t id)
{
    return id == rid::CONTINUE || id == rid::CONTINUEBIGNAME || id == rid::CONTINUEFRT || id == rid::CONTINUEFRT11 ||
           id == rid::CONTINUEFRT12 || id == rid::CRTMLFRTCONTINUE;
}

bool TBiff8RecordCursor::ReadHeader(std::uint16_t& id, std::uint16_t& length)
{
    if (FSource.Size() - FSource.Position() < 4) return false;
    std::uint8_t h[4];
    FSource.Read(h, 4);
    id = GetUInt16Le(h);
    length = GetUInt16Le(h + 2);
    if (length > kMaxReadRecordData) throw TAdapterError(adapter_error::FileInvalid);
    return true;
}

void TBiff8RecordCursor::ReadPiece(std::uint16_t id, std::uint16_t length)
{
    const std::uint64_t left = FSource.Size() - FSource.Position();
    if (length > left) throw TAdapterError(adapter_error::EndOfStream, {ToU16(static_cast<long long>(length - left))});
    const std::uint64_t offset = FSource.Position();
    if (length == 0) return;
    const std::size_t at = FData.size();
    FData.resize(at + length);
    FSource.Read(FData.data() + at, length);
    if (FDecrypt && id != rid::BOF && id != rid::INTERFACEHDR)
        FDecrypt(id, offset, std::span<std::uint8_t>(FData.data() + at, length));
}

void TBiff8RecordCursor::Next()
{
    FData.clear();
    FBoundaries.clear();
    FContinuationIds.clear();
    if (!FHasNext) {
        FId = rid::EOF_;
        FAtEnd = true;
        return;
    }
    FId = FNextId;
    ReadPiece(FNextId, FNextLength);
    for (;;) {
        FHasNext = ReadHeader(FNextId, FNextLength);
        if (!FHasNext || !IsContinuation(FNextId)) break;
        FBoundaries.push_back(static_cast<std::uint32_t>(FData.size()));
        FContinuationIds.push_back(FNextId);
        ReadPiece(FNextId, FNextLength);
    }
}

void TBiff8RecordCursor::AppendFramed(std::vector<std::uint8_t>& out) const
{
    auto piece = [&](std::uint16_t id, std::size_t from, std::size_t to) {
        const std::size_t at = out.size();
        out.resize(at + 4);
        PutUInt16Le(out.data() + at, id);
        PutUInt16Le(out.data() + at + 2, static_cast<std::uint16_t>(to - from));
        out.insert(out.end(), FData.begin() + static_cast<std::ptrdiff_t>(from),
                   FData.begin() + static_cast<std::ptrdiff_t>(to));
    };
    std::size_t from = 0;
    std::uint16_t id = FId;
    for (std::size_t i = 0; i <= FBoundaries.size(); ++i) {
        const std::size_t to = i < FBoundaries.size() ? FBoundaries[i] : FData.size();
        piece(id, from, to);
        if (i < FBoundaries.size()) id = FContinuationIds[i];
        from = to;
    }
}

void TBiffRecordReader::Need(std::size_t count) const
{
    if (count > FData.size() - FPos) throw TAdapterError(adapter_error::RecordReadError);
}

void TBiffRecordReader::Seek(std::size_t pos)
{
    if (pos > FData.size()) throw TAdapterError(adapter_error::RecordReadError);
    FPos = pos;
}

std::uint16_t TBiffRecordReader::U16()
{
    Need(2);
    FPos += 2;
    return GetUInt16Le(FData.data() + FPos - 2);
}

std::uint32_t TBiffRecordReader::U32()
{
    Need(4);
    FPos += 4;
    return GetUInt32Le(FData.data() + FPos - 4);
}

double TBiffRecordReader::F64()
{
    Need(8);
    FPos += 8;
    return GetDoubleLe(FData.data() + FPos - 8);
}

std::span<const std::uint8_t> TBiffRecordReader::Bytes(std::size_t count)
{
    Need(count);
    FPos += count;
    return FData.subspan(FPos - count, count);
}

std::size_t TBiffRecordReader::NextBoundary() const
{
    if (FBoundaries) {
        auto it = std::upper_bound(FBoundaries->begin(), FBoundaries->end(), static_cast<std::uint32_t>(FPos));
        if (it != FBoundaries->end()) return *it;
    }
    return FData.size();
}

void TBiffRecordReader::Chars(std::size_t count, bool& wide, std::u16string& out)
{
    out.clear();
    bool partWide = wide;
    // Bounded by the data: every character takes at least one byte.
    if (count > Remaining()) throw TAdapterError(adapter_error::RecordReadError);
    out.reserve(count);
    while (count > 0) {
        std::size_t end = NextBoundary();
        const bool atBoundary = FBoundaries && std::binary_search(FBoundaries->begin(), FBoundaries->end(),
                                                                  static_cast<std::uint32_t>(FPos));
        if (atBoundary && FPos > 0) {
            partWide = (U8() & 0x01) != 0;
            wide = wide || partWide;
            end = NextBoundary();
        }
        const std::size_t width = partWide ? 2 : 1;
        const std::size_t fit = (end - FPos) / width;
        if (fit == 0) throw TAdapterError(adapter_error::RecordReadError);
        const std::size_t n = std::min(count, fit);
        const std::uint8_t* p = FData.data() + FPos;
        if (partWide)
            for (std::size_t i = 0; i < n; ++i) out.push_back(static_cast<char16_t>(GetUInt16Le(p + 2 * i)));
        else
            for (std::size_t i = 0; i < n; ++i) out.push_back(static_cast<char16_t>(p[i]));
        FPos += n * width;
        count -= n;
    }
}

std::u16string TBiffRecordReader::String16()
{
    const std::size_t count = U16();
    // Some writers end an empty string without its option byte.
    if (count == 0 && Remaining() == 0) return {};
    bool wide = (U8() & 0x01) != 0;
    std::u16string text;
    Chars(count, wide, text);
    return text;
}

std::u16string TBiffRecordReader::ShortString16(bool& shortened)
{
    const std::size_t count = U16();
    if (count == 0 && Remaining() == 0) return {};
    bool wide = (U8() & 0x01) != 0;
    const std::size_t fit = wide ? Remaining() / 2 : Remaining();
    shortened = count > fit && (!FBoundaries || FBoundaries->empty());
    std::u16string text;
    Chars(shortened ? fit : count, wide, text);
    return text;
}

std::u16string TBiffRecordReader::String8()
{
    const std::size_t count = U8();
    if (count == 0 && Remaining() == 0) return {};
    bool wide = (U8() & 0x01) != 0;
    std::u16string text;
    Chars(count, wide, text);
    return text;
}

}  // namespace varnex::biff8
