#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace tablinor::cli {

struct TRunContext {
    bool StderrIsTerminal = false;                                         // draw the progress line
    QString ConfigKeyPath = QStringLiteral("Software\\Orvane\\tablinor");  // the desktop program's settings
    bool EndsAfterRun = false;  // the process ends when run returns, so its last conversion need not free
    QTextStream* In = nullptr;  // standard input, for "--password -"
};

// The converter: converts every report named in `args` (without the program name).
// Returns 0 when all were converted, 1 when any failed, 2 on a usage error.
int run(const QStringList& args, QTextStream& out, QTextStream& err, const TRunContext& context = {});

}  // namespace tablinor::cli
