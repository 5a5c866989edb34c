#include "calc/text_fold.h"

namespace varnex {

namespace {

// Upper-case partner of a lower-case letter in the Latin, Greek and Cyrillic blocks; c when none.
char16_t ToUpperLetter(char16_t c)
{
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
    if (c < 0x80) return c;
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<char16_t>(c - 32);
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F && c != 0x131 && c != 0x138 && c != 0x149) {
        const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddUpper) return (c % 2 == 0) ? static_cast<char16_t>(c - 1) : c;
        return (c % 2 == 1) ? static_cast<char16_t>(c - 1) : c;
    }
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return static_cast<char16_t>(c - 32);
    if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 32);
    if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 80);
    return c;
}

char16_t ToLowerLetter(char16_t c)
{
    if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
    if (c < 0x80) return c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);
    if (c == 0x178) return 0xFF;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x138 && c != 0x149) {
        const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddUpper) return (c % 2 == 1) ? static_cast<char16_t>(c + 1) : c;
        return (c % 2 == 0) ? static_cast<char16_t>(c + 1) : c;
    }
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return static_cast<char16_t>(c + 32);
    if (c >= 0x410 && c <= 0x42F) return static_cast<char16_t>(c + 32);
    if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 80);
    return c;
}

// Matches pattern against the start of text; with `whole` the text must end where the pattern does.
// Returns the matched length or npos.
size_t MatchAt(std::u16string_view pattern, std::u16string_view text, bool whole)
{
    size_t p = 0, t = 0;
    size_t starP = std::u16string_view::npos, starT = 0;
    while (true) {
        if (p == pattern.size() && (!whole || t == text.size())) return t;
        if (p < pattern.size()) {
            char16_t pc = pattern[p];
            if (pc == u'*') {
                starP = p++;
                starT = t;
                if (!whole && p == pattern.size()) return t;
                continue;
            }
            bool literal = false;
            if (pc == u'~' && p + 1 < pattern.size() &&
                (pattern[p + 1] == u'*' || pattern[p + 1] == u'?' || pattern[p + 1] == u'~')) {
                pc = pattern[p + 1];
                literal = true;
            }
            if (t < text.size() && ((!literal && pc == u'?') || FoldCase(pc) == FoldCase(text[t]))) {
                p += literal ? 2 : 1;
                ++t;
                continue;
            }
        }
        if (starP == std::u16string_view::npos || starT >= text.size()) return std::u16string_view::npos;
        p = starP + 1;
        t = ++starT;
    }
}

}  // namespace

char16_t FoldCase(char16_t c) { return ToUpperLetter(c); }

std::u16string FoldCase(std::u16string_view text) { return UpperCase(text); }

int CompareFolded(std::u16string_view a, std::u16string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const char16_t x = FoldCase(a[i]), y = FoldCase(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::u16string UpperCase(std::u16string_view text)
{
    std::u16string out(text);
    for (auto& c : out) c = ToUpperLetter(c);
    return out;
}

std::u16string LowerCase(std::u16string_view text)
{
    std::u16string out(text);
    for (auto& c : out) c = ToLowerLetter(c);
    return out;
}

bool HasWildcards(std::u16string_view pattern)
{
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'~') {
            ++i;
            continue;
        }
        if (pattern[i] == u'*' || pattern[i] == u'?') return true;
    }
    return false;
}

bool WildcardMatch(std::u16string_view pattern, std::u16string_view text)
{
    return MatchAt(pattern, text, true) != std::u16string_view::npos;
}

size_t WildcardFind(std::u16string_view pattern, std::u16string_view text, size_t start)
{
    for (size_t s = start; s <= text.size(); ++s)
        if (MatchAt(pattern, text.substr(s), false) != std::u16string_view::npos) return s;
    return std::u16string_view::npos;
}

}  // namespace varnex
