#pragma once
// A little-endian record data builder and the byte-counting sink that
// the size pass runs every record writer through.
#include <cstdint>
#include <string_view>
#include <vector>

#include "workbook/kept_records.h"
#include "xls/biff8/biff8_record_ids.h"
#include "xls/ole2/data_stream.h"

namespace varnex::biff8 {

// Name of a record identifier for diagnostics ("LABELSST"); "?" when unknown.
std::string_view RecordName(std::uint16_t id);

// Largest data length of one record.
inline constexpr std::size_t kMaxRecordData = 8224;

// Data of one record, built before its header is written.
class TRecordData {
public:
    void Clear() { FBytes.clear(); }
    TRecordData& U8(std::uint8_t v)
    {
        FBytes.push_back(v);
        return *this;
    }
    TRecordData& U16(std::uint16_t v);
    TRecordData& U32(std::uint32_t v);
    TRecordData& F64(double v);
    TRecordData& Bytes(const std::uint8_t* data, std::size_t count);
    TRecordData& Zeros(std::size_t count)
    {
        FBytes.insert(FBytes.end(), count, 0);
        return *this;
    }
    // Characters after the option byte: 8-bit when every one is at most 0xFF.
    TRecordData& Chars(std::u16string_view text, bool wide);
    // Unicode string with a 1- or 2-byte character count, then option byte and characters.
    TRecordData& String8(std::u16string_view text);
    TRecordData& String16(std::u16string_view text);
    std::size_t Size() const { return FBytes.size(); }
    const std::vector<std::uint8_t>& Bytes() const { return FBytes; }
    std::uint8_t& operator[](std::size_t i) { return FBytes[i]; }

private:
    std::vector<std::uint8_t> FBytes;
};

bool NeedsWideChars(std::u16string_view text);

// Header and data of one record.
void WriteRecord(IDataStream& out, std::uint16_t id, const TRecordData& data);
void WriteEmptyRecord(IDataStream& out, std::uint16_t id);
// Records kept from a file that was read, written back as they were framed.
void WriteKeptRecords(IDataStream& out, const TKeptBiffRecords& records);
void WriteUInt16Record(IDataStream& out, std::uint16_t id, std::uint16_t value);

// Counts the bytes that writing would produce, for the BOF positions of the sheets.
class TCountingStream : public IDataStream {
public:
    void WriteRecordHeader(std::uint16_t, std::uint16_t) override { FCount += 4; }
    void WriteUInt16(std::uint16_t) override { FCount += 2; }
    void WriteUInt32(std::uint32_t) override { FCount += 4; }
    void WriteBytes(const std::uint8_t*, std::size_t count) override { FCount += count; }
    std::uint64_t StreamPosition() const override { return FCount; }

private:
    std::uint64_t FCount = 0;
};

}  // namespace varnex::biff8
