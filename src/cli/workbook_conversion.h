#pragma once
// Converting a workbook (not a report) from one format to another.

#include "cli/conversion_output.h"
#include "cli/progress_reporter.h"
#include "facade/open_format_probe.h"
#include "workbook/read_notes.h"

#include <QString>

#include <cstdint>

namespace tablinor::cli {

// The path with its extension replaced by `extension` (with its dot).
QString PathWithExtension(const QString& path, const QString& extension);

// The warning line of a conversion: the reader's notes and the texts the save cut; empty when nothing.
QString ConversionWarning(const varnex::TReadNotes& notes, std::uint64_t textsCut);

// Opens the workbook at inputPath, which `probe` found to hold no report (an encrypted one with
// `password`, or the formats' default password when it is null), and writes it to the output, which
// is replaced only once complete. Throws on failure, also when the input is neither a workbook nor
// delimited text. Before writing, the formulas without a result are computed (all of them with
// `recalcAll` or when the workbook asks for a full calculation on load).
TOutputWritten ConvertWorkbook(const QString& inputPath, const varnex::TInputProbe& probe,
                               const TConversionOutput& output, TProgressReporter& progress,
                               const QString& password = QString(), bool recalcAll = false);

}  // namespace tablinor::cli
