#include "app/standard_streams.h"

#include "app/crash_reporter.h"
#include "app/path_rules.h"
#include "build_config.h"

#include <QDir>

#include <cstdio>

namespace tablinor {

namespace {

const QLatin1String kProgram("tablinor");

QString UsageText()
{
    return QStringLiteral(
        "Usage: tablinor [REPORT]\n"
        "Shows a comparison report (HTML) as a grid and saves it as a workbook.\n"
        "Given the path of an existing REPORT ending in .html or .htm, converts it into a workbook beside it\n"
        "with the extension .xlsx, opens the workbook and ends; without a display it prints the\n"
        "workbook's path instead.\n"
        "\n"
        "Options:\n"
        "  -h, --help     show this help and exit\n"
        "  -V, --version  show the version and exit\n");
}

void SeriousMessagesOnly(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
}

}  // namespace

void KeepOnlySeriousQtMessages() { qInstallMessageHandler(SeriousMessagesOnly); }

int AnswerInformationOption(const QStringList& argumentsAfterProgram, QTextStream& out)
{
    const QString first = argumentsAfterProgram.value(0);
    if (first == QLatin1String("-V") || first == QLatin1String("--version"))
        out << kProgram << ' ' << TABLINOR_VERSION_TEXT << '\n';
    else if (first == QLatin1String("-h") || first == QLatin1String("--help")) out << UsageText();
    else return -1;
    out.flush();
    return 0;
}

bool WithoutDisplay(const QString& platformName)
{
    return platformName == QLatin1String("offscreen") || platformName == QLatin1String("minimal");
}

void ReportOnStandardStreams(TMainWindowHooks& hooks, QTextStream& out, QTextStream& err,
                             std::function<void(int status)> exit)
{
    hooks.openWithDesktop = [&out](const QString& path) {
        out << QDir::toNativeSeparators(path) << '\n';
        out.flush();
    };
    hooks.reportError = [&err, exit = std::move(exit)](const std::exception_ptr& error) {
        err << kProgram << ": " << TCrashReporter::MessageOf(error).replace(u'\n', u' ') << '\n';
        err.flush();
        exit(1);
    };
}

int NothingToConvert(const QStringList& argumentsAfterProgram, QTextStream& err)
{
    if (ShouldStartBatch(argumentsAfterProgram)) return -1;
    if (argumentsAfterProgram.isEmpty()) err << kProgram << ": no display and no report to convert\n";
    else
        err << kProgram << ": " << argumentsAfterProgram.first()
            << ": not an existing .html or .htm report, and without a display there is no window to open it in\n";
    err << "Try '" << kProgram << " --help' for more information.\n";
    err.flush();
    return 2;
}

}  // namespace tablinor
