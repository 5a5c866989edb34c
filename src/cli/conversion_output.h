#pragma once
// Where a conversion writes and in which format: a file, one file per sheet, or standard output.

#include "calc/calc_engine.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <optional>

namespace varnex {
class TXlsFile;
}

namespace tablinor::cli {

struct TConversionOutput {
    QString Path;               // the file written; empty for standard output
    QString Extension;          // the format, with its dot: .xlsx, .xls, .csv, .tsv or .txt
    char16_t Separator = u',';  // between the fields of .csv
    bool AllSheets = false;     // text: one file per sheet, named <stem>-<sheet><extension>
    int StandardOutput = -1;    // the descriptor written to when Path is empty
    std::optional<std::chrono::system_clock::time_point> SaveTime;  // the workbook's times; now when unset
    int SaveThreads = 0;  // threads the save may keep busy; 0: every usable processor

    bool ToStandardOutput() const { return Path.isEmpty(); }
    bool IsText() const;
    // How messages name the output.
    QString Name() const;
};

struct TOutputWritten {
    std::uint64_t FormulasSavedAsValues = 0;  // formulas the format could not hold, saved as their last results
    QStringList Files;                        // the files written; none for standard output
    int Sheets = 1;                           // sheets a report's rows took
    QString Warning;
    varnex::TRecalcSummary Computed;  // what computing the workbook's formulas before the save did  // one line on what
                                      // the read left out or took leniently and what the save cut
};

// The format of a file name by its extension, lower case with its dot; .xlsx for a name without one
// the converter writes.
QString OutputExtension(const QString& path);

// Writes the workbook to the output: through the engine for .xlsx and .xls, as the displayed values of
// the active sheet (or of every sheet) for text. A file is replaced only once complete. Throws
// std::runtime_error with a message for a person when the workbook does not fit the format.
TOutputWritten WriteConversionOutput(varnex::TXlsFile& workbook, const TConversionOutput& output);

// The file of one sheet with --all-sheets: "book.csv" and "Sheet 1" give "book-Sheet 1.csv"; characters
// no file name may hold become "_".
QString SheetFilePath(const QString& path, const QString& sheetName);

}  // namespace tablinor::cli
