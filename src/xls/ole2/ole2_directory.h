#pragma once
// One 128-byte directory entry of a compound file, kept as its bytes.
#include <array>
#include <cstdint>
#include <string>

#include "xls/ole2/ole2_bytes.h"

namespace varnex {

enum class TOle2EntryType : std::uint8_t { Unused = 0, Storage = 1, Stream = 2, Root = 5 };

class TOle2Directory {
public:
    std::array<std::uint8_t, kOle2DirEntrySize> Bytes{};

    TOle2Directory() = default;
    explicit TOle2Directory(const std::uint8_t* bytes);

    // The name; empty when its declared length is outside 2..64.
    std::u16string Name() const;
    std::uint8_t Type() const { return Bytes[66]; }
    std::uint32_t LeftSibling() const { return GetUInt32Le(&Bytes[68]); }
    std::uint32_t RightSibling() const { return GetUInt32Le(&Bytes[72]); }
    std::uint32_t Child() const { return GetUInt32Le(&Bytes[76]); }
    std::uint32_t StartSector() const { return GetUInt32Le(&Bytes[116]); }
    // Only the low 32 bits of the size are used.
    std::uint32_t Size() const { return GetUInt32Le(&Bytes[120]); }

    void SetStartSector(std::uint32_t value) { PutUInt32Le(&Bytes[116], value); }
    void SetSize(std::uint32_t value);
};

// Upper case of a UTF-16 unit as compound file names compare (a simple case mapping).
char16_t Ole2UpperCase(char16_t c);
// Name order of the directory tree: shorter names first, then unit by unit upper-cased.
int CompareOle2Names(const std::u16string& a, const std::u16string& b);
bool Ole2NamesEqual(const std::u16string& a, const std::u16string& b);

}  // namespace varnex
