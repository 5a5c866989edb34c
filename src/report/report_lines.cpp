#include "report/report_lines.h"

#include "report/report_errors.h"

#include <QFile>
#include <QStringDecoder>

#include <array>

namespace tablinor {

const QString& TReportLines::First() const
{
    if (Empty())
        throw TListIndexError(QStringLiteral("List index out of bounds (0)"));
    return FLines[FHead];
}

void TReportLines::DeleteFirst()
{
    if (Empty())
        throw TListIndexError(QStringLiteral("List index out of bounds (0)"));
    FLines[FHead] = QString();  // release the text now, the slot stays until Clear
    ++FHead;
}

void TReportLines::Clear()
{
    FLines.clear();
    FHead = 0;
}

std::vector<QString> TReportLines::Remaining() const
{
    return {FLines.begin() + static_cast<std::ptrdiff_t>(FHead), FLines.end()};
}

namespace {

// Code points of bytes 0x80 to 0x9F in Windows-1252; the five unassigned bytes map to
// the C1 control of the same value.
constexpr std::array<char16_t, 32> kCp1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString DecodeWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        *out++ = QChar(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b));
    }
    return text;
}

QString Decode(QByteArrayView bytes, QStringConverter::Encoding encoding)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

} // namespace

QString DecodeReportText(const QByteArray& bytes)
{
    const QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        return Decode(view.sliced(3), QStringConverter::Utf8);
    if (view.startsWith("\xFF\xFE"))
        return Decode(view.sliced(2), QStringConverter::Utf16LE);
    if (view.startsWith("\xFE\xFF"))
        return Decode(view.sliced(2), QStringConverter::Utf16BE);
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(view);
    if (!utf8.hasError())
        return text;
    return DecodeWindows1252(view);
}

std::vector<QString> SplitLines(QStringView text)
{
    std::vector<QString> lines;
    const QChar* data = text.data();
    const qsizetype size = text.size();
    lines.reserve(static_cast<std::size_t>(text.count(u'\n')) + 1);
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = data[i].unicode();
        if (c != u'\n' && c != u'\r')
            continue;
        lines.emplace_back(data + start, i - start);
        if (c == u'\r' && i + 1 < size && data[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.emplace_back(data + start, size - start);
    return lines;
}

TReportLines ReadReportLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TReportFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw TReportFileError(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));
    file.close();
    return TReportLines(SplitLines(DecodeReportText(bytes)));
}

} // namespace tablinor
