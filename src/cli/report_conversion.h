#pragma once

#include "cli/progress_reporter.h"
#include "settings/config.h"

#include <QString>

namespace tablinor::cli {

struct TConvertTimings {
    qint64 ParseMs = 0;
    qint64 ExportMs = 0;
    qint64 SaveMs = 0;
    qint64 PropertiesMs = 0;
};

// The workbook beside a report: the same path with its extension replaced by ".xlsx".
QString DefaultWorkbookPath(const QString& reportPath);

// Loads one report, exports its grid and saves the workbook. The workbook is written under a
// temporary name beside the target and renamed over it only when every step succeeded, so a failure
// leaves no partial file and keeps an earlier workbook of that name. Throws on failure. With
// `endsProcess`, the grid and workbook of a conversion that succeeded are left for the system to take
// back when the process ends right after. Returns the number of sheets written.
int ConvertReport(const QString& reportPath, const QString& workbookPath, const tyConfig& config,
                  TProgressReporter& progress, TConvertTimings& timings, bool endsProcess = false);

}  // namespace tablinor::cli
