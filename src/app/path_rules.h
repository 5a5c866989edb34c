#pragma once

#include <QString>
#include <QStringList>

namespace tablinor {

// Extension of a path with its dot (".HTML"), or empty when the file name has no dot.
QString ExtractFileExt(const QString& path);

// The path with its extension replaced by ext; a path without extension gets ext appended.
QString ChangeFileExt(const QString& path, const QString& ext);

// Lowers the letters A to Z only, leaving every other character as it is.
QString LowerAsciiLetters(const QString& text);

// True when the first argument names an existing file whose extension, lowered, is ".html" or ".htm".
bool ShouldStartBatch(const QStringList& argumentsAfterProgram);

// Turns a "description|pattern|description|pattern" filter into Qt's "description (pattern);;..." form.
QString ToQtFileFilter(const QString& pairedFilter);

}  // namespace tablinor
