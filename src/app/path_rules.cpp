#include "app/path_rules.h"

#include "base/ascii.h"

#include <QFileInfo>

namespace tablinor {

namespace {

qsizetype ExtensionStart(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    const qsizetype separator = path.lastIndexOf(u'/');
    return dot > separator ? dot : -1;
}

}  // namespace

QString ExtractFileExt(const QString& path)
{
    const qsizetype start = ExtensionStart(path);
    return start < 0 ? QString() : path.mid(start);
}

QString ChangeFileExt(const QString& path, const QString& ext)
{
    const qsizetype start = ExtensionStart(path);
    return (start < 0 ? path : path.left(start)) + ext;
}

QString LowerAsciiLetters(const QString& text)
{
    QString lowered = text;
    for (QChar& c : lowered) c = QChar(varnex::AsciiLower(c.unicode()));
    return lowered;
}

bool ShouldStartBatch(const QStringList& argumentsAfterProgram)
{
    if (argumentsAfterProgram.isEmpty()) return false;
    const QString& path = argumentsAfterProgram.first();
    const QString extension = LowerAsciiLetters(ExtractFileExt(path));
    return QFileInfo(path).isFile() && (extension == u".html" || extension == u".htm");
}

QString ToQtFileFilter(const QString& pairedFilter)
{
    const QStringList parts = pairedFilter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        const QString patterns = QString(parts[i + 1]).replace(u';', u' ');
        const QString bracketed = QStringLiteral("(") + patterns + QStringLiteral(")");
        filters << (description.contains(bracketed) ? description : description + u' ' + bracketed);
    }
    return filters.join(QStringLiteral(";;"));
}

}  // namespace tablinor
