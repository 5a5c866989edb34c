#include "report/line_text.h"

namespace tablinor {

namespace {

inline char16_t Lowered(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

inline char16_t Raised(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

template <char16_t (*Fold)(char16_t)>
qsizetype IndexOfFolded(QStringView line, QStringView needle, qsizetype from)
{
    const qsizetype n = needle.size();
    if (n == 0)
        return from <= line.size() ? from : -1;
    const char16_t* hay = reinterpret_cast<const char16_t*>(line.data());
    const char16_t* pat = reinterpret_cast<const char16_t*>(needle.data());
    const char16_t first = pat[0];
    for (qsizetype i = from; i + n <= line.size(); ++i) {
        if (Fold(hay[i]) != first)
            continue;
        qsizetype k = 1;
        while (k < n && Fold(hay[i + k]) == pat[k])
            ++k;
        if (k == n)
            return i;
    }
    return -1;
}

} // namespace

qsizetype IndexOfLowered(QStringView line, QStringView needle, qsizetype from)
{
    return IndexOfFolded<Lowered>(line, needle, from);
}

bool ContainsRaised(QStringView line, QStringView needle)
{
    return IndexOfFolded<Raised>(line, needle, 0) >= 0;
}

QStringView RemoveThrough(QStringView text, QStringView x)
{
    const qsizetype at = text.indexOf(x);
    return at < 0 ? text : text.mid(at + x.size());
}

QString ReplaceAllIgnoreCase(QStringView text, QStringView x, QStringView y)
{
    QString lowerX = x.toString();
    for (QChar& c : lowerX)
        c = QChar(Lowered(c.unicode()));
    qsizetype at = IndexOfLowered(text, lowerX);
    if (at < 0)
        return text.toString();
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
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

} // namespace tablinor
