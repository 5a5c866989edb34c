#include "report/report_lines.h"

#include "base/utf.h"
#include "base/windows_1252.h"
#include "report/line_text.h"
#include "report/report_errors.h"

#include <QFile>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <QStringDecoder>
#include <cstdint>

#include <algorithm>
#include <cstring>
#include <tuple>

namespace tablinor {

namespace {

// Consumed bytes are given back in steps of this size, all but a margin behind the first line.
constexpr qsizetype kReleaseStep = qsizetype(16) << 20;
constexpr qsizetype kReleaseMargin = qsizetype(1) << 20;

void AppendWindows1252(QByteArrayView bytes, QString& text)
{
    const qsizetype old = text.size();
    text.resize(old + bytes.size());
    varnex::DecodeWindows1252(
        {reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::size_t>(bytes.size())},
        reinterpret_cast<char16_t*>(text.data() + old));
}

QString DecodeWindows1252(QByteArrayView bytes)
{
    QString text;
    AppendWindows1252(bytes, text);
    return text;
}

// UTF-8 that also encodes a lone surrogate as the three bytes of its value, so every UTF-16 text
// goes through it and back unchanged.
void AppendGeneralisedUtf8(QStringView text, QByteArray& bytes)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(static_cast<char16_t>(c), text[++i].unicode());
        varnex::utf::AppendUtf8(bytes, c);
    }
}

// Decodes what AppendGeneralisedUtf8 wrote, or valid UTF-8; a sequence cut by the end of `bytes`
// gives U+FFFD.
void AppendGeneralisedUtf16(QByteArrayView bytes, QString& text)
{
    const qsizetype old = text.size();
    text.resize(old + bytes.size());  // never more UTF-16 units than bytes
    char16_t* const begin = reinterpret_cast<char16_t*>(text.data()) + old;
    char16_t* out = begin;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            *out++ = lead;
            ++p;
            continue;
        }
        const int length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (end - p < length) {
            *out++ = 0xFFFD;
            break;
        }
        if (length == 2) {
            *out++ = static_cast<char16_t>(((lead & 0x1F) << 6) | (p[1] & 0x3F));
        } else if (length == 3) {
            *out++ = static_cast<char16_t>(((lead & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
        } else {
            const char32_t c = ((lead & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
            out += varnex::utf::EncodeUtf16(c, out);
        }
        p += length;
    }
    text.resize(old + (out - begin));
}

QString Decode(QByteArrayView bytes, QStringConverter::Encoding encoding)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

bool HasUtf16Mark(QByteArrayView bytes) { return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"); }

}  // namespace

TReportLines::TReportLines(const std::vector<QString>& lines)
{
    qsizetype size = 0;
    for (const QString& line : lines) size += line.size() + 1;
    FBytes.reserve(size);
    for (const QString& line : lines) {
        AppendGeneralisedUtf8(line, FBytes);
        FBytes += '\n';
    }
}

TReportLines TReportLines::FromText(QStringView text)
{
    TReportLines lines;
    lines.FBytes.reserve(text.size() + text.size() / 2);
    AppendGeneralisedUtf8(text, lines.FBytes);
    return lines;
}

TReportLines TReportLines::FromBytes(QByteArray bytes)
{
    const QByteArrayView view(bytes);
    if (HasUtf16Mark(view)) return FromText(DecodeReportText(bytes));
    TReportLines lines;
    if (view.startsWith(kUtf8Mark)) {
        // Repaired UTF-8 is decoded the one way the whole text is; the decoder also drops a second mark.
        if (!view.sliced(3).isValidUtf8()) return FromText(DecodeReportText(bytes));
        lines.FStart = view.sliced(3).startsWith(kUtf8Mark) ? 6 : 3;
    } else if (!view.isValidUtf8()) {
        lines.FEncoding = TEncoding::Windows1252;
    }
    lines.FBytes = std::move(bytes);
    return lines;
}

std::pair<qsizetype, qsizetype> TReportLines::LineAt(qsizetype start, qsizetype& nextLf) const
{
    // The line feed found is kept for the lines before it, so text with only CRs is read once.
    const char* data = FBytes.constData();
    const qsizetype size = FBytes.size();
    if (nextLf < start) {
        const void* lf = std::memchr(data + start, '\n', static_cast<std::size_t>(size - start));
        nextLf = lf ? static_cast<const char*>(lf) - data : size;
    }
    const void* cr = std::memchr(data + start, '\r', static_cast<std::size_t>(nextLf - start));
    if (!cr) return {nextLf, std::min(nextLf + 1, size)};
    const qsizetype crAt = static_cast<const char*>(cr) - data;
    return {crAt, crAt + 1 < size && data[crAt + 1] == '\n' ? crAt + 2 : crAt + 1};
}

void TReportLines::FindFirstEnd() const
{
    if (FEnd < 0) std::tie(FEnd, FNext) = LineAt(FStart, FNextLf);
}

std::size_t TReportLines::Count() const
{
    std::size_t count = 0;
    qsizetype nextLf = -1;
    for (qsizetype start = FStart; start < FBytes.size(); start = LineAt(start, nextLf).second) ++count;
    return count;
}

void TReportLines::AppendDecoded(QByteArrayView bytes, QString& text) const
{
    if (FEncoding == TEncoding::Windows1252) AppendWindows1252(bytes, text);
    else AppendGeneralisedUtf16(bytes, text);
}

QString TReportLines::Decoded(QByteArrayView bytes) const
{
    QString text;
    AppendDecoded(bytes, text);
    return text;
}

void TReportLines::ThrowIfEmpty() const
{
    if (Empty()) throw TListIndexError(QStringLiteral("List index out of bounds (0)"));
}

const QString& TReportLines::First() const
{
    if (!FFirstDecoded) {
        FFirst = Decoded(FirstBytes());
        FFirstDecoded = true;
    }
    return FFirst;
}

QByteArrayView TReportLines::FirstBytes() const
{
    ThrowIfEmpty();
    FindFirstEnd();
    return QByteArrayView(FBytes.constData() + FStart, FEnd - FStart);
}

void TReportLines::DeleteFirst()
{
    ThrowIfEmpty();
    FindFirstEnd();
    FStart = FNext;
    FEnd = -1;
    FFirstDecoded = false;
    if (FStart - FReleased >= kReleaseStep) ReleaseConsumed();
}

void TReportLines::ReleaseConsumed()
{
#ifdef Q_OS_LINUX
    // Lines are only ever read forward, and the parser keeps no view of a line once it asked for the
    // next one; a margin of lines behind the first one stays anyway. Only pages wholly inside the
    // block, which this object alone owns, are given back.
    if (!FBytes.isDetached()) return;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto data = reinterpret_cast<std::uintptr_t>(FBytes.constData());
    const std::uintptr_t from = (data + static_cast<std::uintptr_t>(FReleased) + page - 1) / page * page;
    const std::uintptr_t to = (data + static_cast<std::uintptr_t>(FStart - kReleaseMargin)) / page * page;
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
    FReleased = FStart - kReleaseMargin;
#endif
}

bool TReportLines::AnyContainsRaised(QLatin1StringView needle) const
{
    // A needle holds no line break, so a match never spans two lines.
    return !Empty() &&
           ContainsRaised(QByteArrayView(FBytes).sliced(FStart), QByteArrayView(needle.data(), needle.size()));
}

void TReportLines::Clear()
{
    FBytes.clear();
    FStart = 0;
    FReleased = 0;
    FEnd = -1;
    FNextLf = -1;
    FFirst.clear();
    FFirstDecoded = false;
}

std::vector<QString> TReportLines::Remaining() const
{
    std::vector<QString> lines;
    qsizetype nextLf = -1;
    for (qsizetype start = FStart; start < FBytes.size();) {
        const auto [end, next] = LineAt(start, nextLf);
        lines.push_back(Decoded(QByteArrayView(FBytes.constData() + start, end - start)));
        start = next;
    }
    return lines;
}

QString DecodeReportText(const QByteArray& bytes)
{
    const QByteArrayView view(bytes);
    if (view.startsWith(kUtf8Mark)) return Decode(view.sliced(3), QStringConverter::Utf8);
    if (view.startsWith("\xFF\xFE")) return Decode(view.sliced(2), QStringConverter::Utf16LE);
    if (view.startsWith("\xFE\xFF")) return Decode(view.sliced(2), QStringConverter::Utf16BE);
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(view);
    if (!utf8.hasError()) return text;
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
        if (c != u'\n' && c != u'\r') continue;
        lines.emplace_back(data + start, i - start);
        if (c == u'\r' && i + 1 < size && data[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    if (start < size) lines.emplace_back(data + start, size - start);
    return lines;
}

TReportLines ReadReportLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TReportFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw TReportFileError(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));
    file.close();
    return TReportLines::FromBytes(std::move(bytes));
}

}  // namespace tablinor
