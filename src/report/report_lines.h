#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <utility>
#include <vector>

namespace tablinor {

// The lines of a report, consumed from the front by the parser. The report stays one block of bytes
// in an ASCII-compatible encoding, and only the first line's end is ever looked for, so a large
// report never exists as a million separate strings or ranges: the parser looks for its ASCII
// markers in the bytes and decodes only the texts it keeps. A UTF-16 report, or one whose UTF-8
// needed repairs, is decoded once and kept as generalised UTF-8, which holds any UTF-16 text, lone
// surrogates included.
class TReportLines {
public:
    TReportLines() = default;
    // The given lines; a CR or LF inside one of them ends a line, as in a report file.
    explicit TReportLines(const std::vector<QString>& lines);
    // Lines of report bytes, decoded as DecodeReportText decodes them.
    static TReportLines FromBytes(QByteArray bytes);

    // Counts by reading the rest: for tests and small reports.
    std::size_t Count() const;
    bool Empty() const { return FStart >= FBytes.size(); }
    qsizetype RemainingBytes() const { return FBytes.size() - FStart; }
    // The first line; throws TListIndexError "List index out of bounds (0)" when empty.
    const QString& First() const;
    // The first line's bytes; ASCII characters are themselves, others take one or more bytes of 0x80
    // or above. Throws as First does.
    QByteArrayView FirstBytes() const;
    // Appends the text of `bytes`, a part of a line cut between characters, to `text`.
    void AppendDecoded(QByteArrayView bytes, QString& text) const;
    void DeleteFirst();
    // Whether a remaining line holds `needle`, an ASCII text in upper case, with ASCII letters
    // of the lines compared in upper case.
    bool AnyContainsRaised(QLatin1StringView needle) const;
    void Clear();
    std::vector<QString> Remaining() const;

private:
    enum class TEncoding { Utf8, Windows1252 };

    static TReportLines FromText(QStringView text);
    // Where the line starting at `start` ends, and where the next one starts; `nextLf` is the first
    // line feed at or after a start looked at before, or -1.
    std::pair<qsizetype, qsizetype> LineAt(qsizetype start, qsizetype& nextLf) const;
    void FindFirstEnd() const;
    QString Decoded(QByteArrayView bytes) const;
    void ThrowIfEmpty() const;
    // Gives the pages of lines long consumed back to the system, so a large report does not stay
    // whole in memory while its grid grows.
    void ReleaseConsumed();

    QByteArray FBytes;
    TEncoding FEncoding = TEncoding::Utf8;
    qsizetype FStart = 0;         // of the first line
    qsizetype FReleased = 0;      // bytes before this were given back and read as zeros
    mutable qsizetype FEnd = -1;  // of the first line, once looked for
    mutable qsizetype FNext = 0;  // start of the line after it
    mutable qsizetype FNextLf = -1;
    mutable QString FFirst;
    mutable bool FFirstDecoded = false;
};

// Decodes report bytes: a byte-order mark picks UTF-8, UTF-16 LE or BE; without one,
// UTF-8 when the bytes are valid UTF-8, else Windows-1252.
QString DecodeReportText(const QByteArray& bytes);
// Splits at CR, LF or CR LF; a final line break does not start another line.
std::vector<QString> SplitLines(QStringView text);
// Reads a report file into lines; throws TReportFileError when it cannot be read.
TReportLines ReadReportLines(const QString& path);

}  // namespace tablinor
