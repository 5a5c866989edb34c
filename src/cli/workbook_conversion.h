#pragma once
// Converting a workbook (not a report) from one format to another, and telling the two apart by content.

#include <QString>

#include <cstdint>

#include "workbook/read_notes.h"

namespace tablinor::cli {

enum class TInputKind { Report, Workbook };

// A comparison report is HTML; a workbook is a compound file, a ZIP package, a bare BIFF stream or
// delimited text. Only the first bytes are looked at; what fits neither is left to the workbook open.
TInputKind InputKindOf(const QString& path);

// The path with its extension replaced by `extension` (with its dot).
QString PathWithExtension(const QString& path, const QString& extension);

// What a workbook conversion could not carry over as it stood.
struct TWorkbookConversion {
    // Formulas the target format could not hold, saved as their last results.
    std::uint64_t FormulasSavedAsValues = 0;
    // One line on what the read left out or took leniently and what the save cut; empty when nothing.
    QString Warning;
};

// The warning line of a conversion: the reader's notes and the texts the save cut; empty when nothing.
QString ConversionWarning(const varnex::TReadNotes& notes, std::uint64_t textsCut);

// Opens the workbook at inputPath (an encrypted one with `password`, or the formats' default password when
// it is null) and saves it to targetPath, whose extension picks the format. The workbook is written beside
// the target and renamed over it only when the save succeeded. Throws on failure, also when the input is
// neither a workbook nor delimited text.
TWorkbookConversion ConvertWorkbook(const QString& inputPath, const QString& targetPath,
                                    const QString& password = QString());

}  // namespace tablinor::cli
