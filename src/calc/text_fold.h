// Letter-case folding and wildcard matching of texts, as lookups and comparisons need them.
#pragma once
#include <string>
#include <string_view>

namespace varnex {

char16_t FoldCase(char16_t c);
std::u16string FoldCase(std::u16string_view text);
// -1, 0 or 1, ignoring letter case.
int CompareFolded(std::u16string_view a, std::u16string_view b);
std::u16string UpperCase(std::u16string_view text);
std::u16string LowerCase(std::u16string_view text);
// True when the text has a * or ? that is not escaped by ~.
bool HasWildcards(std::u16string_view pattern);
// Whole-text match of `text` against `pattern` (* any run, ? one character, ~ escapes), ignoring case.
// Iterative with one backtrack point, so time is at most the product of the lengths.
bool WildcardMatch(std::u16string_view pattern, std::u16string_view text);
// Position of the first match of `pattern` inside `text` at or after `start` (wildcards allowed), or npos.
size_t WildcardFind(std::u16string_view pattern, std::u16string_view text, size_t start);

}  // namespace varnex
