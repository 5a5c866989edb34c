#include "xls/biff8/biff8_sst.h"

#include <algorithm>

#include "base/errors.h"
#include "base/sheet_limits.h"
#include "xls/biff8/biff8_records.h"
#include "xls/biff8/biff8_save_data.h"

namespace varnex::biff8 {

namespace {

// An entry never starts in the last 31 bytes of a record.
constexpr std::size_t kMinEntryRoom = 32;

std::size_t ByteCharsFrom(std::u16string_view text, std::size_t from, std::size_t limit)
{
    std::size_t n = 0;
    while (n < limit && from + n < text.size() && text[from + n] <= 0xFF) ++n;
    return n;
}

}  // namespace

std::uint32_t ExtSstBucketSize(std::uint32_t count) { return std::max<std::uint32_t>(count / 128 + 1, 8); }

void TSstWriter::Put16(std::uint16_t v)
{
    Put8(static_cast<std::uint8_t>(v));
    Put8(static_cast<std::uint8_t>(v >> 8));
}

void TSstWriter::Put32(std::uint32_t v)
{
    Put16(static_cast<std::uint16_t>(v));
    Put16(static_cast<std::uint16_t>(v >> 16));
}

void TSstWriter::Flush()
{
    FOut.WriteRecordHeader(FFirstRecord ? rid::SST : rid::CONTINUE, static_cast<std::uint16_t>(FUsed));
    FOut.WriteBytes(FBuffer.data(), FUsed);
    FFirstRecord = false;
    FRecordStart = FOut.StreamPosition();
    FUsed = 0;
}

void TSstWriter::Write(const TSST& sst)
{
    FRecordStart = FOut.StreamPosition();
    std::uint64_t total = sst.TotalRefCount();
    Put32(static_cast<std::uint32_t>(std::min<std::uint64_t>(total, 0xFFFFFFFFu)));
    Put32(sst.Count());
    std::uint32_t perBucket = ExtSstBucketSize(sst.Count());
    std::uint32_t index = 0;
    for (std::uint32_t slot = 0; slot < sst.SlotCount(); ++slot) {
        if (!sst.IsUsed(slot)) continue;
        WriteEntry(sst, slot, index % perBucket == 0);
        ++index;
    }
    Flush();
    WriteExtSst(perBucket);
}

void TSstWriter::WriteEntry(const TSST& sst, std::uint32_t slot, bool bucketStart)
{
    // A longer text is cut to what the format holds; the facade counts it for the warning.
    std::u16string_view text = CellTextWithinLimit(sst.Text(slot));
    if (Free() < kMinEntryRoom) Flush();
    if (bucketStart) FBuckets.push_back({FRecordStart + 4 + FUsed, static_cast<std::uint16_t>(4 + FUsed)});

    std::span<const TSSTRun> runs = sst.Runs(slot);
    while (!runs.empty() && runs.back().FirstChar >= text.size()) runs = runs.first(runs.size() - 1);
    bool wide = sst.Is16Bit(slot);
    Put16(static_cast<std::uint16_t>(text.size()));
    std::size_t optionAt = FUsed;
    Put8(runs.empty() ? 0x00 : 0x08);
    if (!runs.empty()) Put16(static_cast<std::uint16_t>(runs.size()));
    WriteChars(text, wide, optionAt);
    for (const TSSTRun& run : runs) {
        if (Free() < 4) Flush();
        Put16(static_cast<std::uint16_t>(run.FirstChar));
        Put16(static_cast<std::uint16_t>(run.FontIndex));
    }
}

void TSstWriter::WriteChars(std::u16string_view text, bool wide, std::size_t optionAt)
{
    std::size_t done = 0;
    while (done < text.size()) {
        std::size_t left = text.size() - done;
        std::size_t u = std::min(left, Free());
        std::size_t v = std::min(left, Free() / 2);
        std::size_t count = wide ? ByteCharsFrom(text, done, u) : u;
        bool sixteen = count < v;
        std::size_t n = sixteen ? v : count;
        if (sixteen) FBuffer[optionAt] |= 0x01;
        else FBuffer[optionAt] &= static_cast<std::uint8_t>(~0x01);
        for (std::size_t i = 0; i < n; ++i) {
            char16_t c = text[done + i];
            Put8(static_cast<std::uint8_t>(c));
            if (sixteen) Put8(static_cast<std::uint8_t>(c >> 8));
        }
        done += n;
        if (done == text.size()) break;
        Flush();
        optionAt = FUsed;
        Put8(0x00);
    }
}

void TSstWriter::WriteExtSst(std::uint32_t stringsPerBucket)
{
    TRecordData d;
    d.U16(static_cast<std::uint16_t>(stringsPerBucket));
    for (const TBucketStart& b : FBuckets) d.U32(static_cast<std::uint32_t>(b.Position)).U16(b.Offset).U16(0);
    WriteRecord(FOut, rid::EXTSST, d);
}

}  // namespace varnex::biff8
