#pragma once
// Helpers of the compound file tests: hand-made compound files, streams written through TOle2File and
// read back, and expectations on numbered errors.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "io/stream.h"
#include "support/engine_error.h"
#include "xls/ole2/ole2_bytes.h"
#include "xls/ole2/ole2_file.h"

namespace varnex::ole2test {

using TBytes = std::vector<std::uint8_t>;

inline std::uint32_t U32At(const TBytes& bytes, std::size_t offset) { return GetUInt32Le(&bytes[offset]); }

// Byte at position i of a test stream: a pattern that does not repeat at sector boundaries.
inline std::uint8_t PatternByte(std::size_t i) { return static_cast<std::uint8_t>((i * 31 + (i >> 9) * 7) & 0xFF); }

inline TBytes Pattern(std::size_t size)
{
    TBytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = PatternByte(i);
    return bytes;
}

using varnex::testing::EngineErrorOf;

// A compound file put together sector by sector; links can be changed to break it.
class TCompoundBuilder {
public:
    std::vector<std::array<std::uint8_t, kOle2SectorSize>> Sectors;
    std::vector<std::uint32_t> Fat;
    std::uint32_t FirstDirectory = kEndOfChain;
    std::uint32_t FirstMiniFat = kEndOfChain;
    std::uint32_t MiniFatCount = 0;
    std::uint16_t SectorShift = 9;

    // Stores data in consecutive new sectors linked in a chain; returns the first sector.
    std::uint32_t AddChain(const TBytes& data)
    {
        const auto first = static_cast<std::uint32_t>(Sectors.size());
        const std::size_t count = std::max<std::size_t>(1, (data.size() + kOle2SectorSize - 1) / kOle2SectorSize);
        for (std::size_t i = 0; i < count; ++i) {
            std::array<std::uint8_t, kOle2SectorSize> sector{};
            const std::size_t from = i * kOle2SectorSize;
            for (std::size_t k = 0; k < kOle2SectorSize && from + k < data.size(); ++k) sector[k] = data[from + k];
            Sectors.push_back(sector);
            Fat.push_back(i + 1 < count ? static_cast<std::uint32_t>(Sectors.size()) : kEndOfChain);
        }
        return first;
    }

    static TBytes Entry(const std::u16string& name, std::uint8_t type, std::uint32_t start, std::uint32_t size,
                        std::uint32_t left = kNoStream, std::uint32_t right = kNoStream,
                        std::uint32_t child = kNoStream)
    {
        TBytes e(kOle2DirEntrySize, 0);
        for (std::size_t i = 0; i < name.size(); ++i) PutUInt16Le(&e[i * 2], name[i]);
        PutUInt16Le(&e[64], name.empty() ? 0 : static_cast<std::uint16_t>((name.size() + 1) * 2));
        e[66] = type;
        e[67] = 1;
        PutUInt32Le(&e[68], left);
        PutUInt32Le(&e[72], right);
        PutUInt32Le(&e[76], child);
        PutUInt32Le(&e[116], start);
        PutUInt32Le(&e[120], size);
        return e;
    }

    // Adds the directory from entries (four to a sector, unused ones filled in).
    void AddDirectory(std::vector<TBytes> entries)
    {
        while (entries.size() % 4 != 0) entries.push_back(Entry(u"", 0, 0, 0));
        TBytes data;
        for (const auto& e : entries) data.insert(data.end(), e.begin(), e.end());
        FirstDirectory = AddChain(data);
    }

    // The file: header, the sectors, then FAT sectors (at most 109) that also cover themselves.
    TBytes Build() const
    {
        std::vector<std::uint32_t> fat = Fat;
        const std::size_t dataSectors = Sectors.size();
        std::size_t fatSectors = 1;
        while (fatSectors * kOle2LinksPerSector < dataSectors + fatSectors) ++fatSectors;
        for (std::size_t i = 0; i < fatSectors; ++i) fat.push_back(kFatSect);
        fat.resize(fatSectors * kOle2LinksPerSector, kFreeSect);
        TBytes out(kOle2HeaderSize, 0);
        std::copy(kOle2Signature, kOle2Signature + 8, out.begin());
        PutUInt16Le(&out[24], 0x3E);
        PutUInt16Le(&out[26], SectorShift == 12 ? 4 : 3);
        PutUInt16Le(&out[28], 0xFFFE);
        PutUInt16Le(&out[30], SectorShift);
        PutUInt16Le(&out[32], 6);
        PutUInt32Le(&out[44], static_cast<std::uint32_t>(fatSectors));
        PutUInt32Le(&out[48], FirstDirectory);
        PutUInt32Le(&out[56], 4096);
        PutUInt32Le(&out[60], FirstMiniFat);
        PutUInt32Le(&out[64], MiniFatCount);
        PutUInt32Le(&out[68], kEndOfChain);
        for (std::size_t i = 0; i < kOle2HeaderDifatSlots; ++i) {
            PutUInt32Le(&out[76 + i * 4], i < fatSectors ? static_cast<std::uint32_t>(dataSectors + i) : kFreeSect);
        }
        for (const auto& s : Sectors) out.insert(out.end(), s.begin(), s.end());
        for (std::uint32_t link : fat) {
            std::uint8_t b[4];
            PutUInt32Le(b, link);
            out.insert(out.end(), b, b + 4);
        }
        return out;
    }
};

// Reads the whole named stream of a compound file.
inline TBytes ReadStream(const TBytes& file, const std::u16string& name)
{
    TMemoryStream input(file);
    TOle2File ole(input, false);
    ole.SelectStream(name, false);
    TBytes data(static_cast<std::size_t>(ole.StreamSize()));
    if (!data.empty()) ole.ReadBytes(data.data(), data.size());
    return data;
}

// Writes data as the stream name of container, in chunks of chunk bytes.
inline TBytes WriteStream(const TBytes& container, const std::u16string& name, const TBytes& data,
                          std::size_t chunk = 1000)
{
    TMemoryStream input(container);
    TMemoryStream output;
    TOle2File ole(input, false);
    ole.PrepareForWrite(output, name);
    for (std::size_t i = 0; i < data.size(); i += chunk) {
        ole.WriteBytes(data.data() + i, std::min(chunk, data.size() - i));
    }
    ole.FinishWrite();
    return output.Bytes();
}

}  // namespace varnex::ole2test
