#include "cli/workbook_conversion.h"

#include "base/errors.h"
#include "facade/xls_file.h"

#include <QFileInfo>
#include <QStringList>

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

QString ConversionWarning(const varnex::TReadNotes& notes, std::uint64_t textsCut)
{
    QStringList parts;
    if (notes.LenientValues > 0)
        parts << QStringLiteral("%1 value(s) outside their type or range were read as their defaults")
                     .arg(notes.LenientValues);
    if (notes.DroppedRecords > 0)
        parts << QStringLiteral("%1 record(s) with no place in the workbook were left out").arg(notes.DroppedRecords);
    if (!notes.EmptySheets.empty()) {
        QStringList names;
        for (const std::u16string& name : notes.EmptySheets)
            names << QLatin1Char('"') + QString::fromStdU16String(name) + QLatin1Char('"');
        parts << QStringLiteral("sheet(s) %1 read as empty though their stream held cells").arg(names.join(u", "));
    }
    if (textsCut > 0)
        parts << QStringLiteral("%1 text(s) longer than 32,767 characters were cut to that length").arg(textsCut);
    return parts.isEmpty() ? QString() : QStringLiteral("warning: ") + parts.join(QStringLiteral("; "));
}

QString PathWithExtension(const QString& path, const QString& extension)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    return path.left(path.size() - name.size()) + base + extension;
}

TOutputWritten ConvertWorkbook(const QString& inputPath, const varnex::TInputProbe& probe,
                               const TConversionOutput& output, TProgressReporter& progress, const QString& password,
                               bool recalcAll)
{
    varnex::TXlsFile workbook(1, true);
    if (!password.isNull()) workbook.SetOpenPassword(password.toStdU16String());
    OpenWorkbook(workbook, inputPath, probe);
    varnex::TRecalcRequest recalc;
    recalc.All = recalcAll || workbook.Workbook().Globals.CalcOptions.FullCalcOnLoad;
    recalc.Volatile = false;  // a conversion keeps what NOW() and RAND() gave when the file was saved
    progress.Step(QStringLiteral("computing"));
    const varnex::TRecalcSummary computed = varnex::TCalcEngine(workbook.Workbook()).Recalculate(recalc);
    progress.Step(QStringLiteral("saving"));
    TOutputWritten written = WriteConversionOutput(workbook, output);
    written.Warning = ConversionWarning(workbook.ReadNotes(), workbook.TextsCutOnSave());
    written.Computed = computed;
    return written;
}

}  // namespace tablinor::cli
