#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <vector>

namespace tablinor {

// The lines of a report, consumed from the front by the parser.
class TReportLines {
public:
    TReportLines() = default;
    explicit TReportLines(std::vector<QString> lines) : FLines(std::move(lines)) {}

    std::size_t Count() const { return FLines.size() - FHead; }
    bool Empty() const { return Count() == 0; }
    // The first line; throws TListIndexError "List index out of bounds (0)" when empty.
    const QString& First() const;
    void DeleteFirst();
    const QString& operator[](std::size_t i) const { return FLines[FHead + i]; }
    void Clear();
    std::vector<QString> Remaining() const;

private:
    std::vector<QString> FLines;
    std::size_t FHead = 0;
};

// Decodes report bytes: a byte-order mark picks UTF-8, UTF-16 LE or BE; without one,
// UTF-8 when the bytes are valid UTF-8, else Windows-1252.
QString DecodeReportText(const QByteArray& bytes);
// Splits at CR, LF or CR LF; a final line break does not start another line.
std::vector<QString> SplitLines(QStringView text);
// Reads a report file into lines; throws TReportFileError when it cannot be read.
TReportLines ReadReportLines(const QString& path);

} // namespace tablinor
