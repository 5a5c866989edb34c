#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace tablinor {

// Text operations of the report scanner. Letter case is folded for A to Z only, the way
// the report's markers are matched.

// Index of `needle` (lower case ASCII) in the line with its letters A-Z lowered, or -1.
qsizetype IndexOfLowered(QStringView line, QStringView needle, qsizetype from = 0);
inline bool ContainsLowered(QStringView line, QStringView needle) { return IndexOfLowered(line, needle) >= 0; }
// Same with a-z raised and an upper case needle.
bool ContainsRaised(QStringView line, QStringView needle);

// Deletes from the start up to and including the first `x`; unchanged when `x` is absent.
QStringView RemoveThrough(QStringView text, QStringView x);
// Replaces every occurrence of `x` (ASCII, any case) by `y`.
QString ReplaceAllIgnoreCase(QStringView text, QStringView x, QStringView y);
// Removes leading and trailing characters of code 32 or below.
QStringView TrimControl(QStringView text);

// The same on the bytes of a line in an ASCII-compatible encoding, where a character outside ASCII
// takes only bytes of 0x80 or above and so never matches an ASCII needle; `needle` is ASCII.
qsizetype IndexOfLowered(QByteArrayView line, QByteArrayView needle, qsizetype from = 0);
inline bool ContainsLowered(QByteArrayView line, QByteArrayView needle) { return IndexOfLowered(line, needle) >= 0; }
// Same with a-z raised and an upper case needle.
bool ContainsRaised(QByteArrayView line, QByteArrayView needle);
QByteArrayView RemoveThrough(QByteArrayView text, char x);
// Writes `text` with every occurrence of `x` (ASCII, lower case) replaced by `y` into `result`.
void ReplaceAllIgnoreCase(QByteArrayView text, QByteArrayView x, QByteArrayView y, QByteArray& result);
QByteArrayView TrimControl(QByteArrayView text);

}  // namespace tablinor
