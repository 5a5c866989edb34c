#include "cli/workbook_conversion.h"

#include "base/errors.h"
#include "facade/xls_file.h"

#include <QFileInfo>

#include <stdexcept>

namespace tablinor::cli {
namespace {

const char* const kNotAWorkbook =
    "The file is neither a comparison report nor a workbook (.xlsx, .xls or delimited text)";

void OpenWorkbook(varnex::TXlsFile& workbook, const QString& inputPath, const varnex::TInputProbe& probe)
{
    const std::u16string name = inputPath.toStdU16String();
    switch (probe.Kind) {
    case varnex::TInputKind::Empty: throw std::runtime_error(std::string(kNotAWorkbook) + ": it is empty");
    case varnex::TInputKind::Html:
    case varnex::TInputKind::Unknown: throw std::runtime_error(kNotAWorkbook);
    case varnex::TInputKind::DelimitedText:
        workbook.Open(name, varnex::TWorkbookFormat::Text, probe.Delimiter, 1, 1, {}, probe.Encoding, true);
        return;
    case varnex::TInputKind::Compound:
    case varnex::TInputKind::BareBiff:
    case varnex::TInputKind::Package: break;
    }
    try {
        workbook.Open(name);
    } catch (const varnex::TAdapterError& e) {
        if (e.Number() != varnex::adapter_error::UnsupportedFormat) throw;
        throw std::runtime_error(std::string(kNotAWorkbook) + ": it is damaged");
    }
}

}  // namespace

QString PathWithExtension(const QString& path, const QString& extension)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    return path.left(path.size() - name.size()) + base + extension;
}

TOutputWritten ConvertWorkbook(const QString& inputPath, const varnex::TInputProbe& probe,
                               const TConversionOutput& output, TProgressReporter& progress)
{
    varnex::TXlsFile workbook(1, true);
    OpenWorkbook(workbook, inputPath, probe);
    progress.Step(QStringLiteral("saving"));
    return WriteConversionOutput(workbook, output);
}

}  // namespace tablinor::cli
