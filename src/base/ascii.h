#pragma once
// ASCII letters and their case: A to Z and a to z only, the same under every locale. Format keywords,
// tag names and file extensions compare this way; other characters stay as they are.
#include <string>
#include <string_view>

namespace varnex {

constexpr bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

constexpr char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

constexpr char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

inline std::u16string AsciiLowered(std::u16string_view text)
{
    std::u16string out(text);
    for (char16_t& c : out) c = AsciiLower(c);
    return out;
}

constexpr bool EqualsAsciiCaseless(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

}  // namespace varnex
