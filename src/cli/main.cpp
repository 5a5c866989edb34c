#include "cli/convert_command.h"
#include "program/huge_pages.h"

#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

namespace {

// The platform's own notices (a missing runtime folder and the like) are no business of a converter's user.
void KeepOnlySeriousMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
}

// SOURCE_DATE_EPOCH, the seconds since 1970 that reproducible outputs carry as their time.
std::optional<std::chrono::system_clock::time_point> SourceDateEpoch()
{
    bool ok = false;
    const qint64 seconds = qEnvironmentVariable("SOURCE_DATE_EPOCH").toLongLong(&ok);
    if (!ok || seconds < 0) return std::nullopt;
    return std::chrono::system_clock::time_point(std::chrono::seconds(seconds));
}

}  // namespace

int main(int argc, char** argv)
{
    tablinor::RestartWithHugePages(argv);
    qInstallMessageHandler(KeepOnlySeriousMessages);
    // Text is measured as on screen, but the converter never shows a window.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    QTextStream out(stdout);
    QTextStream err(stderr);
    QTextStream in(stdin);
    tablinor::cli::TRunContext context;
    context.StderrIsTerminal = isatty(fileno(stderr)) != 0;
    context.StdoutIsTerminal = isatty(fileno(stdout)) != 0;
    context.EndsAfterRun = true;
    context.SaveTime = SourceDateEpoch();
    context.In = &in;
    return tablinor::cli::run(args, out, err, context);
}
