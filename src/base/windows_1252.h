#pragma once
// The Western Windows code page by table: bytes 0x80 to 0x9F map to punctuation and letters, every other
// byte to the code point of the same value. Unlike the C library's converter, the five bytes the code page
// leaves unassigned keep their value as C1 controls, as web browsers read them.
#include <cstdint>
#include <span>

namespace varnex {

// The character of one byte.
char16_t Windows1252Char(std::uint8_t byte);

// For texts decoded a line at a time where a converter call per line would cost more than the work.
// Writes one unit per byte from out on and returns the end.
char16_t* DecodeWindows1252(std::span<const std::uint8_t> bytes, char16_t* out);

}  // namespace varnex
