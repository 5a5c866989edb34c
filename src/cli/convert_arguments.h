#pragma once

#include <QString>
#include <QStringList>

namespace tablinor::cli {

struct TConvertArguments {
    QStringList Reports;           // the inputs: reports and workbooks
    QString Output;                // -o FILE, only with a single input; "-" is standard output
    QString To;                    // --to FORMAT: the extension (with its dot) of every output, each beside its input
    char16_t CsvSeparator = u',';  // --csv-separator: between the fields of .csv
    bool AllSheets = false;        // --all-sheets: text of every sheet, one file each
    bool Help = false;
    bool Version = false;
    bool Quiet = false;
    bool Timings = false;
    int Jobs = 0;  // -j N: reports converted at once; 0: one per processor this process may use
    // Workbook choices turned on for this run, beside those of the settings.
    bool FreezeTitles = false;
    bool Filter = false;
    bool Numbers = false;
    // --password: the open password of encrypted input workbooks; "-" reads it from standard input.
    // Null when not given: the formats' default password is tried.
    QString Password;
    bool Recalc = false;  // --recalc: every formula computed again, not only those without a result
};

struct TParseResult {
    TConvertArguments Arguments;
    QString Error;  // a usage error when not empty
};

// Reads the converter's command line (without the program name). "--" ends the options; "-" is
// standard input as an input and standard output after -o.
TParseResult ParseConvertArguments(const QStringList& args);

QString UsageText();

}  // namespace tablinor::cli
