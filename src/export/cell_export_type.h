#pragma once

#include "export/export_options.h"

#include <QString>

namespace tablinor {

enum class TCellExportType { Automatic = 0, AsString = 1, AsHtml = 2, AsFormula = 3 };

// The text that is written for a grid cell: RTF reduced to plain text (unless raw RTF is asked for),
// CR LF and lone CR turned into LF.
QString PrepareText(const QString& text, const TExportOptions& options);
// PrepareText without a copy when the text needs no change; else the result is put in `storage`.
QStringView PrepareText(QStringView text, const TExportOptions& options, QString& storage);

// True when a text holds none of '{', '\r', '<' and '&': PrepareText keeps it as it is, and it holds no
// markup, character reference or link in markup. One pass instead of a search for each.
bool IsPlainText(QStringView text);

// How a prepared text is written: formula, inline markup, plain string or converted value.
TCellExportType ExportType(QStringView text, const TExportOptions& options);
// ExportType of a text IsPlainText accepts: there are no tags to look for.
TCellExportType PlainExportType(QStringView text, const TExportOptions& options);

}  // namespace tablinor
