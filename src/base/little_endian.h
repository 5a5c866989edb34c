#pragma once
// Little-endian fields of the binary formats, read and written byte by byte (no alignment, any host).
#include <bit>
#include <cstdint>

namespace varnex {

inline std::uint16_t GetUInt16Le(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

inline std::uint32_t GetUInt32Le(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline std::uint64_t GetUInt64Le(const std::uint8_t* p)
{
    return static_cast<std::uint64_t>(GetUInt32Le(p)) | (static_cast<std::uint64_t>(GetUInt32Le(p + 4)) << 32);
}

// An IEEE 754 double stored as eight little-endian bytes.
inline double GetDoubleLe(const std::uint8_t* p) { return std::bit_cast<double>(GetUInt64Le(p)); }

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
