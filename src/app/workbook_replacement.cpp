#include "app/workbook_replacement.h"

#include "app/path_rules.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace tablinor {

namespace {

QString ReserveBeside(const QFileInfo& target)
{
    const QString extension = ExtractFileExt(target.fileName());
    const QString base = target.fileName().left(target.fileName().size() - extension.size());
    QTemporaryFile file(target.absolutePath() + QStringLiteral("/.") + base + QStringLiteral("-XXXXXX") +
                        extension);
    file.setAutoRemove(false);
    if (!file.open())
        throw std::runtime_error(
            QStringLiteral("Cannot create a file in %1: %2").arg(target.absolutePath(), file.errorString()).toStdString());
    const QString path = file.fileName();
    file.close();
    // The exporter's workbook writes a new file; the reserved empty one only kept the name unique.
    QFile::remove(path);
    return path;
}

} // namespace

TWorkbookReplacement::TWorkbookReplacement(const QString& target)
    : FTarget(QFileInfo(target).absoluteFilePath()), FPath(ReserveBeside(QFileInfo(target)))
{
}

TWorkbookReplacement::~TWorkbookReplacement()
{
    if (!FCommitted)
        QFile::remove(FPath);
}

void TWorkbookReplacement::Commit()
{
    // rename(2) replaces the target in one step, so there is never a moment without a workbook.
    if (std::rename(QFile::encodeName(FPath).constData(), QFile::encodeName(FTarget).constData()) != 0)
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2")
                                     .arg(FTarget, QString::fromLocal8Bit(std::strerror(errno)))
                                     .toStdString());
    FCommitted = true;
}

} // namespace tablinor
