#pragma once
// Builders of the bytes of BIFF8 parsed expressions for the formula tests, one token or field at a time.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace varnex::formulatest {

using TBytes = std::vector<std::uint8_t>;

inline TBytes Cat(std::initializer_list<TBytes> parts)
{
    TBytes out;
    for (const TBytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
inline TBytes Le16(std::uint16_t v) { return {std::uint8_t(v), std::uint8_t(v >> 8)}; }
inline TBytes Le32(std::uint32_t v) { return Cat({Le16(std::uint16_t(v)), Le16(std::uint16_t(v >> 16))}); }
inline TBytes Double(double d)
{
    std::uint64_t bits;
    std::memcpy(&bits, &d, 8);
    TBytes b(8);
    for (int i = 0; i < 8; ++i) b[i] = std::uint8_t(bits >> (8 * i));
    return b;
}
// An integer constant token.
inline TBytes Int(std::uint16_t v) { return Cat({{0x1E}, Le16(v)}); }

}  // namespace varnex::formulatest
