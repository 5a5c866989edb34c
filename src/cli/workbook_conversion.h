#pragma once
// Converting a workbook (not a report) from one format to another.

#include "cli/conversion_output.h"
#include "cli/progress_reporter.h"
#include "facade/open_format_probe.h"

#include <QString>

#include <cstdint>

namespace tablinor::cli {

// The path with its extension replaced by `extension` (with its dot).
QString PathWithExtension(const QString& path, const QString& extension);

// Opens the workbook at inputPath, which `probe` found to hold no report, and writes it to the output,
// which is replaced only once complete. Throws on failure, also when the input is neither a workbook
// nor delimited text.
TOutputWritten ConvertWorkbook(const QString& inputPath, const varnex::TInputProbe& probe,
                               const TConversionOutput& output, TProgressReporter& progress);

}  // namespace tablinor::cli
