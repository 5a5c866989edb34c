#pragma once

#include <QString>
#include <QStringList>

namespace tablinor::cli {

struct TConvertArguments {
    QStringList Reports;  // the inputs: reports and workbooks
    QString Output;       // -o FILE, only with a single input
    QString To;           // --to FORMAT: the extension (with its dot) of every output, each beside its input
    bool Help = false;
    bool Version = false;
    bool Quiet = false;
    bool Timings = false;
    bool Recalc = false;  // --recalc: every formula computed again, not only those without a result
    int Jobs = 0;         // -j N: reports converted at once; 0: one per processor this process may use
};

struct TParseResult {
    TConvertArguments Arguments;
    QString Error;  // a usage error when not empty
};

// Reads the converter's command line (without the program name). "--" ends the options.
TParseResult ParseConvertArguments(const QStringList& args);

QString UsageText();

}  // namespace tablinor::cli
