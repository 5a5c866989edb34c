#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <chrono>
#include <optional>

namespace tablinor::cli {

struct TRunContext {
    bool StderrIsTerminal = false;  // draw the progress line
    bool StdoutIsTerminal = false;  // a workbook is not written to standard output then
    int StandardInput = 0;          // the descriptor "-" reads
    int StandardOutput = 1;         // the descriptor "-o -" writes
    // The times written into workbooks, from SOURCE_DATE_EPOCH, so that a conversion can be repeated
    // byte for byte; the clock's when unset.
    std::optional<std::chrono::system_clock::time_point> SaveTime;
    int SaveThreads = 0;  // threads one save may keep busy; 0: every usable processor
    QString ConfigKeyPath = QStringLiteral("Software\\Orvane\\tablinor");  // the desktop program's settings
    bool EndsAfterRun = false;  // the process ends when run returns, so its last conversion need not free
    QTextStream* In = nullptr;  // standard input, for "--password -"
};

// The converter: converts every report or workbook named in `args` (without the program name).
// Returns 0 when all were converted, 1 when any failed, 2 on a usage error.
int run(const QStringList& args, QTextStream& out, QTextStream& err, const TRunContext& context = {});

}  // namespace tablinor::cli
