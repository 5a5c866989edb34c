#include "base/windows_1252.h"

namespace varnex {

namespace {

// Code points of bytes 0x80 to 0x9F; the five unassigned bytes keep their own value.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

char16_t Windows1252Char(std::uint8_t byte)
{
    return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : char16_t(byte);
}

char16_t* DecodeWindows1252(std::span<const std::uint8_t> bytes, char16_t* out)
{
    for (const std::uint8_t b : bytes) *out++ = Windows1252Char(b);
    return out;
}

}  // namespace varnex
