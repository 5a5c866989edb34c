#include "report/line_text.h"

#include <algorithm>
#include <cstring>

namespace tablinor {

namespace {

inline char16_t Lowered(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

inline char16_t Raised(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

inline bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

template <char16_t (*Fold)(char16_t)>
bool MatchesFolded(const char16_t* hay, const char16_t* pat, qsizetype n)
{
    qsizetype k = 0;
    while (k < n && Fold(hay[k]) == pat[k]) ++k;
    return k == n;
}

template <char16_t (*Fold)(char16_t)>
qsizetype IndexOfFolded(QStringView line, QStringView needle, qsizetype from)
{
    const qsizetype n = needle.size();
    if (n == 0) return from <= line.size() ? from : -1;
    const char16_t* hay = reinterpret_cast<const char16_t*>(line.data());
    const char16_t* pat = reinterpret_cast<const char16_t*>(needle.data());
    // Folding leaves a character that is not a letter as it is, so the places of the needle's first
    // such character can be found by the vectorised search and only those candidates compared.
    qsizetype anchor = 0;
    while (anchor < n && IsAsciiLetter(pat[anchor])) ++anchor;
    if (anchor == n) {
        for (qsizetype i = from; i + n <= line.size(); ++i)
            if (MatchesFolded<Fold>(hay + i, pat, n)) return i;
        return -1;
    }
    for (qsizetype at = line.indexOf(QChar(pat[anchor]), from + anchor); at >= 0 && at - anchor + n <= line.size();
         at = line.indexOf(QChar(pat[anchor]), at + 1)) {
        if (MatchesFolded<Fold>(hay + at - anchor, pat, n)) return at - anchor;
    }
    return -1;
}

}  // namespace

qsizetype IndexOfLowered(QStringView line, QStringView needle, qsizetype from)
{
    return IndexOfFolded<Lowered>(line, needle, from);
}

bool ContainsRaised(QStringView line, QStringView needle) { return IndexOfFolded<Raised>(line, needle, 0) >= 0; }

QStringView RemoveThrough(QStringView text, QStringView x)
{
    const qsizetype at = text.indexOf(x);
    return at < 0 ? text : text.mid(at + x.size());
}

QString ReplaceAllIgnoreCase(QStringView text, QStringView x, QStringView y)
{
    QString loweredCopy;
    QStringView lowerX = x;
    if (std::any_of(x.begin(), x.end(), [](QChar c) { return Lowered(c.unicode()) != c.unicode(); })) {
        loweredCopy = x.toString();
        for (QChar& c : loweredCopy) c = QChar(Lowered(c.unicode()));
        lowerX = loweredCopy;
    }
    qsizetype at = IndexOfLowered(text, lowerX);
    if (at < 0) return text.toString();
    QString result;
    result.reserve(text.size());
    qsizetype start = 0;
    while (at >= 0) {
        result.append(text.mid(start, at - start));
        result.append(y);
        start = at + x.size();
        at = IndexOfLowered(text, lowerX, start);
    }
    result.append(text.mid(start));
    return result;
}

QStringView TrimControl(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 32) ++begin;
    while (end > begin && text[end - 1].unicode() <= 32) --end;
    return text.mid(begin, end - begin);
}

qsizetype IndexOfLowered(QByteArrayView line, QByteArrayView needle, qsizetype from)
{
    const qsizetype n = needle.size();
    if (n == 0) return from <= line.size() ? from : -1;
    const char* hay = line.data();
    const char* pat = needle.data();
    const auto matches = [hay, pat, n](qsizetype at) {
        for (qsizetype k = 0; k < n; ++k)
            if (Lowered(static_cast<unsigned char>(hay[at + k])) != static_cast<unsigned char>(pat[k])) return false;
        return true;
    };
    qsizetype anchor = 0;
    while (anchor < n && IsAsciiLetter(static_cast<unsigned char>(pat[anchor]))) ++anchor;
    if (anchor == n) {
        for (qsizetype i = from; i + n <= line.size(); ++i)
            if (matches(i)) return i;
        return -1;
    }
    // As above: the needle's first character that is not a letter is looked for by memchr.
    for (qsizetype at = from + anchor; at - anchor + n <= line.size(); ++at) {
        const void* found = std::memchr(hay + at, pat[anchor], static_cast<std::size_t>(line.size() - at));
        if (!found) return -1;
        at = static_cast<const char*>(found) - hay;
        if (at - anchor + n > line.size()) return -1;
        if (matches(at - anchor)) return at - anchor;
    }
    return -1;
}

QByteArrayView RemoveThrough(QByteArrayView text, char x)
{
    const qsizetype at = text.indexOf(x);
    return at < 0 ? text : text.sliced(at + 1);
}

void ReplaceAllIgnoreCase(QByteArrayView text, QByteArrayView x, QByteArrayView y, QByteArray& result)
{
    result.resize(0);
    qsizetype start = 0;
    for (qsizetype at = IndexOfLowered(text, x); at >= 0; at = IndexOfLowered(text, x, start)) {
        result.append(text.sliced(start, at - start));
        result.append(y);
        start = at + x.size();
    }
    result.append(text.sliced(start));
}

QByteArrayView TrimControl(QByteArrayView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
    return text.sliced(begin, end - begin);
}

}  // namespace tablinor
