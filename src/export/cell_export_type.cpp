#include "export/cell_export_type.h"

#include "grid/markup_runs.h"

#include "export/rtf_plain_text.h"

#include <algorithm>

namespace tablinor {

QString PrepareText(const QString& text, const TExportOptions& options)
{
    QString result = text;
    if (!options.RawRTF && result.startsWith(QLatin1String("{\\rtf"))) result = RtfToPlainText(result);
    if (result.contains(QLatin1Char('\r'))) {
        result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    return result;
}

QStringView PrepareText(QStringView text, const TExportOptions& options, QString& storage)
{
    // The one-character test first: the string comparison is a call for every cell.
    const bool rtf = !options.RawRTF && text.startsWith(u'{') && text.startsWith(QLatin1String("{\\rtf"));
    if (!rtf && !text.contains(QLatin1Char('\r'))) return text;
    storage = PrepareText(text.toString(), options);
    return storage;
}

bool IsPlainText(QStringView text)
{
    return std::none_of(text.begin(), text.end(),
                        [](QChar c) { return c == u'{' || c == u'\r' || c == u'<' || c == u'&'; });
}

TCellExportType ExportType(QStringView text, const TExportOptions& options)
{
    const TCellExportType type = PlainExportType(text, options);
    if (type != TCellExportType::AsFormula && !options.RawHTML && HasTags(text)) return TCellExportType::AsHtml;
    return type;
}

TCellExportType PlainExportType(QStringView text, const TExportOptions& options)
{
    if (options.Formulas && text.startsWith(QLatin1Char('='))) return TCellExportType::AsFormula;
    return options.CellsAsStrings ? TCellExportType::AsString : TCellExportType::Automatic;
}

}  // namespace tablinor
