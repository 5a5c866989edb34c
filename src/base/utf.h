#pragma once
// UTF-8 and UTF-16, the engine's one codec. Whole-string conversions replace what cannot be converted
// by U+FFFD; the step functions leave that choice to readers that must fail instead.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace varnex {

namespace utf {

inline constexpr char16_t kReplacement = 0xFFFD;

inline bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
inline bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }
inline char32_t CombineSurrogates(char32_t high, char32_t low)
{
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// Writes a code point (no surrogate, at most U+10FFFF) as one or two UTF-16 units; returns how many.
inline int EncodeUtf16(char32_t cp, char16_t* out)
{
    if (cp < 0x10000) {
        out[0] = static_cast<char16_t>(cp);
        return 1;
    }
    cp -= 0x10000;
    out[0] = static_cast<char16_t>(0xD800 + (cp >> 10));
    out[1] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    return 2;
}

inline void AppendUtf16(std::u16string& out, char32_t cp)
{
    char16_t units[2];
    out.append(units, static_cast<std::size_t>(EncodeUtf16(cp, units)));
}

// Any code point below U+110000, a surrogate too; `Bytes` is a byte string such as std::string.
template <typename Bytes>
inline void AppendUtf8(Bytes& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

inline constexpr int kInvalid = 0;
inline constexpr int kIncomplete = -1;

// The UTF-8 sequence starting at bytes[0], with `available` bytes at hand: its length, with its code
// point in cp; kInvalid for a bad lead or continuation byte, an overlong form, a surrogate or a value
// beyond U+10FFFF; kIncomplete when the bytes end before the sequence its lead byte announces.
inline int DecodeUtf8(const std::uint8_t* bytes, std::size_t available, char32_t& cp)
{
    const std::uint8_t lead = bytes[0];
    if (lead < 0x80) {
        cp = lead;
        return 1;
    }
    std::size_t len;
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        len = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        len = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        len = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return kInvalid;
    }
    if (len > available) return kIncomplete;
    for (std::size_t k = 1; k < len; ++k) {
        if ((bytes[k] & 0xC0) != 0x80) return kInvalid;
        cp = (cp << 6) | (bytes[k] & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || IsSurrogate(cp)) return kInvalid;
    return static_cast<int>(len);
}

}  // namespace utf

// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view text);
// UTF-8 to UTF-16; each byte that does not start a valid sequence becomes U+FFFD.
std::u16string FromUtf8(std::string_view text);

}  // namespace varnex
