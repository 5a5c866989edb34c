#pragma once
// Helpers of the BIFF8 writer tests: a memory sink, the record list it holds, hex byte lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/errors.h"
#include "support/engine_error.h"
#include "xls/biff8/biff8_records.h"
#include "xls/ole2/data_stream.h"

namespace varnex::biff8test {

using TBytes = std::vector<std::uint8_t>;

class TMemoryDataStream : public IDataStream {
public:
    TBytes Bytes;
    void WriteRecordHeader(std::uint16_t id, std::uint16_t length) override
    {
        WriteUInt16(id);
        WriteUInt16(length);
    }
    void WriteUInt16(std::uint16_t v) override
    {
        Bytes.push_back(static_cast<std::uint8_t>(v));
        Bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void WriteUInt32(std::uint32_t v) override
    {
        WriteUInt16(static_cast<std::uint16_t>(v));
        WriteUInt16(static_cast<std::uint16_t>(v >> 16));
    }
    void WriteBytes(const std::uint8_t* data, std::size_t count) override
    {
        Bytes.insert(Bytes.end(), data, data + count);
    }
    std::uint64_t StreamPosition() const override { return Bytes.size(); }
};

struct TRecord {
    std::uint16_t Id = 0;
    std::size_t Offset = 0;  // of the header in the stream
    TBytes Data;
};

// With padded, the zeros that fill a short stream up to the compound file's cutoff end the list.
inline std::vector<TRecord> ParseRecords(const TBytes& bytes, bool padded = false)
{
    std::vector<TRecord> records;
    std::size_t pos = 0;
    while (pos + 4 <= bytes.size()) {
        TRecord r;
        r.Id = static_cast<std::uint16_t>(bytes[pos] | (bytes[pos + 1] << 8));
        std::size_t length = static_cast<std::size_t>(bytes[pos + 2] | (bytes[pos + 3] << 8));
        if (padded && r.Id == 0 && length == 0) {
            EXPECT_TRUE(std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(pos), bytes.end(),
                                    [](std::uint8_t b) { return b == 0; }));
            return records;
        }
        r.Offset = pos;
        EXPECT_LE(pos + 4 + length, bytes.size()) << "record " << biff8::RecordName(r.Id) << " passes the end";
        r.Data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos + 4),
                      bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), pos + 4 + length)));
        records.push_back(std::move(r));
        pos += 4 + length;
    }
    EXPECT_EQ(pos, bytes.size());
    return records;
}

inline std::vector<TRecord> Written(const std::function<void(IDataStream&)>& write)
{
    TMemoryDataStream out;
    write(out);
    return ParseRecords(out.Bytes);
}

inline std::string Hex(const TBytes& bytes)
{
    std::ostringstream s;
    static const char* digits = "0123456789ABCDEF";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i) s << ' ';
        s << digits[bytes[i] >> 4] << digits[bytes[i] & 15];
    }
    return s.str();
}

inline std::string Names(const std::vector<TRecord>& records)
{
    std::string names;
    for (const TRecord& r : records) {
        if (!names.empty()) names += ' ';
        names += biff8::RecordName(r.Id);
    }
    return names;
}

inline std::uint16_t U16(const TBytes& b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
inline std::uint32_t U32(const TBytes& b, std::size_t at)
{
    return U16(b, at) | (static_cast<std::uint32_t>(U16(b, at + 2)) << 16);
}

inline std::vector<TRecord> OfId(const std::vector<TRecord>& records, std::uint16_t id)
{
    std::vector<TRecord> out;
    for (const TRecord& r : records)
        if (r.Id == id) out.push_back(r);
    return out;
}

}  // namespace varnex::biff8test
