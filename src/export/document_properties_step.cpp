#include "export/document_properties_step.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <stdexcept>

#include "report/application_title.h"
#include "workbook/document_properties.h"
#include "workbook/xls_file.h"

namespace tablinor {

namespace {

std::u16string Text(const QString& s) { return s.toStdU16String(); }

// A name beside the workbook that no file has yet: the facade that may not overwrite creates it.
QString UnusedSiblingName(const QString& fileName)
{
    QTemporaryFile probe(fileName + QStringLiteral(".XXXXXX.xlsx"));
    if (!probe.open()) throw std::runtime_error("Cannot create a file beside " + fileName.toStdString());
    const QString name = probe.fileName();
    probe.close();
    QFile::remove(name);
    return name;
}

}  // namespace

QString DocumentComments(const tyHeader& header)
{
    return QStringLiteral("Mode: ") + header.Mode + QChar(10) + QStringLiteral("Left File: ") + header.LeftFile +
           QChar(10) + QStringLiteral("Right File: ") + header.RightFile;
}

bool TakesDocumentProperties(const QString& fileName)
{
    return QFileInfo(fileName).suffix().toLower() == QStringLiteral("xlsx");
}

void SetDocumentProperties(varnex::TXlsFile& workbook, const tyHeader& header)
{
    workbook.SetStandardProperty(static_cast<int>(varnex::TPropertyId::Title), Text(DocumentTitle()));
    workbook.SetStandardProperty(static_cast<int>(varnex::TPropertyId::Author), Text(ApplicationTitle()));
    workbook.SetStandardProperty(static_cast<int>(varnex::TPropertyId::Comments), Text(DocumentComments(header)));
}

void SetDocumentProperties(const QString& fileName, const tyHeader& header)
{
    if (!TakesDocumentProperties(fileName)) return;
    varnex::TXlsFile workbook;  // may not overwrite existing files
    workbook.Open(Text(fileName));
    SetDocumentProperties(workbook, header);
    const QString written = UnusedSiblingName(fileName);
    try {
        workbook.Save(Text(written));
    } catch (...) {
        QFile::remove(written);
        throw;
    }
    // One atomic rename replaces the original only once the new file is complete.
    std::error_code error;
    std::filesystem::rename(written.toStdString(), fileName.toStdString(), error);
    if (error) {
        QFile::remove(written);
        throw std::runtime_error("Cannot replace " + fileName.toStdString() + ": " + error.message());
    }
}

}  // namespace tablinor
