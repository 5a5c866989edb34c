#pragma once
// Constants and little-endian field access of compound files.
#include <cstddef>
#include <cstdint>

namespace varnex {

inline constexpr std::uint8_t kOle2Signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
inline constexpr std::uint32_t kFreeSect = 0xFFFFFFFF;
inline constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
inline constexpr std::uint32_t kFatSect = 0xFFFFFFFD;
inline constexpr std::uint32_t kDifSect = 0xFFFFFFFC;
inline constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
// Links at or above this value name no sector.
inline constexpr std::uint32_t kMaxRegSect = 0xFFFFFFFA;
inline constexpr std::size_t kOle2SectorSize = 512;
inline constexpr std::size_t kOle2HeaderSize = 512;
inline constexpr std::size_t kOle2HeaderFieldsSize = 76;
inline constexpr std::size_t kOle2HeaderDifatSlots = 109;
inline constexpr std::size_t kOle2DirEntrySize = 128;
inline constexpr std::size_t kOle2LinksPerSector = kOle2SectorSize / 4;

inline std::uint16_t GetUInt16Le(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t GetUInt32Le(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline std::uint64_t GetUInt64Le(const std::uint8_t* p)
{
    return static_cast<std::uint64_t>(GetUInt32Le(p)) | (static_cast<std::uint64_t>(GetUInt32Le(p + 4)) << 32);
}

inline void PutUInt16Le(std::uint8_t* p, std::uint16_t value)
{
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void PutUInt32Le(std::uint8_t* p, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline void PutUInt64Le(std::uint8_t* p, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace varnex
