#include "report/line_text.h"

#include "base/ascii.h"

#include <algorithm>
#include <cstring>

namespace tablinor {

namespace {

using varnex::AsciiLower;
using varnex::AsciiUpper;
using varnex::IsAsciiLetter;

// The code of a text unit, a UTF-16 unit or a byte.
inline char16_t Unit(QChar c) { return c.unicode(); }
inline char16_t Unit(char c) { return static_cast<unsigned char>(c); }

qsizetype FindUnit(QStringView text, char16_t unit, qsizetype from) { return text.indexOf(QChar(unit), from); }

qsizetype FindUnit(QByteArrayView text, char16_t unit, qsizetype from)
{
    if (from >= text.size()) return -1;
    const void* found = std::memchr(text.data() + from, unit, static_cast<std::size_t>(text.size() - from));
    return found ? static_cast<const char*>(found) - text.data() : -1;
}

template <char16_t (*Fold)(char16_t), typename View>
bool MatchesFolded(View hay, qsizetype at, View pat)
{
    for (qsizetype k = 0; k < pat.size(); ++k)
        if (Fold(Unit(hay[at + k])) != Unit(pat[k])) return false;
    return true;
}

// Works on a line's UTF-16 units or on its bytes in an ASCII-compatible encoding, where a character
// outside ASCII takes only bytes of 0x80 or above and so never matches an ASCII needle.
template <char16_t (*Fold)(char16_t), typename View>
qsizetype IndexOfFolded(View line, View needle, qsizetype from)
{
    const qsizetype n = needle.size();
    if (n == 0) return from <= line.size() ? from : -1;
    // Folding leaves a character that is not a letter as it is, so the places of the needle's first
    // such character can be found by the vectorised search and only those candidates compared.
    qsizetype anchor = 0;
    while (anchor < n && IsAsciiLetter(Unit(needle[anchor]))) ++anchor;
    if (anchor == n) {
        for (qsizetype i = from; i + n <= line.size(); ++i)
            if (MatchesFolded<Fold>(line, i, needle)) return i;
        return -1;
    }
    const char16_t unit = Unit(needle[anchor]);
    for (qsizetype at = FindUnit(line, unit, from + anchor); at >= 0 && at - anchor + n <= line.size();
         at = FindUnit(line, unit, at + 1)) {
        if (MatchesFolded<Fold>(line, at - anchor, needle)) return at - anchor;
    }
    return -1;
}

template <typename View>
View TrimmedControl(View text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && Unit(text[begin]) <= 32) ++begin;
    while (end > begin && Unit(text[end - 1]) <= 32) --end;
    return text.sliced(begin, end - begin);
}

// Appends `text` with every occurrence of `lowerX` replaced by `y` to `result`.
template <typename View, typename Result>
void AppendReplaced(View text, View lowerX, View y, Result& result)
{
    qsizetype start = 0;
    for (qsizetype at = IndexOfFolded<AsciiLower>(text, lowerX, 0); at >= 0;
         at = IndexOfFolded<AsciiLower>(text, lowerX, start)) {
        result.append(text.sliced(start, at - start));
        result.append(y);
        start = at + lowerX.size();
    }
    result.append(text.sliced(start));
}

}  // namespace

qsizetype IndexOfLowered(QStringView line, QStringView needle, qsizetype from)
{
    return IndexOfFolded<AsciiLower>(line, needle, from);
}

bool ContainsRaised(QStringView line, QStringView needle) { return IndexOfFolded<AsciiUpper>(line, needle, 0) >= 0; }

QStringView RemoveThrough(QStringView text, QStringView x)
{
    const qsizetype at = text.indexOf(x);
    return at < 0 ? text : text.mid(at + x.size());
}

QString ReplaceAllIgnoreCase(QStringView text, QStringView x, QStringView y)
{
    QString loweredCopy;
    QStringView lowerX = x;
    if (std::any_of(x.begin(), x.end(), [](QChar c) { return AsciiLower(c.unicode()) != c.unicode(); })) {
        loweredCopy = x.toString();
        for (QChar& c : loweredCopy) c = QChar(AsciiLower(c.unicode()));
        lowerX = loweredCopy;
    }
    QString result;
    result.reserve(text.size());
    AppendReplaced(text, lowerX, y, result);
    return result;
}

QStringView TrimControl(QStringView text) { return TrimmedControl(text); }

qsizetype IndexOfLowered(QByteArrayView line, QByteArrayView needle, qsizetype from)
{
    return IndexOfFolded<AsciiLower>(line, needle, from);
}

bool ContainsRaised(QByteArrayView line, QByteArrayView needle)
{
    return IndexOfFolded<AsciiUpper>(line, needle, 0) >= 0;
}

QByteArrayView RemoveThrough(QByteArrayView text, char x)
{
    const qsizetype at = text.indexOf(x);
    return at < 0 ? text : text.sliced(at + 1);
}

void ReplaceAllIgnoreCase(QByteArrayView text, QByteArrayView x, QByteArrayView y, QByteArray& result)
{
    result.resize(0);
    AppendReplaced(text, x, y, result);
}

QByteArrayView TrimControl(QByteArrayView text) { return TrimmedControl(text); }

}  // namespace tablinor
