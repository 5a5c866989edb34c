#include "app/application_icon.h"
#include "app/crash_reporter.h"
#include "app/headless_platform.h"
#include "app/main_window.h"
#include "app/standard_streams.h"
#include "app/tablinor_application.h"
#include "program/huge_pages.h"

#include <QTextStream>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    tablinor::RestartWithHugePages(argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    if (const int status = tablinor::AnswerInformationOption(arguments, out); status >= 0) return status;

    tablinor::UseOffscreenPlatformWithoutDisplay();
    if (tablinor::WithoutDisplay(qEnvironmentVariable("QT_QPA_PLATFORM"))) tablinor::KeepOnlySeriousQtMessages();
    tablinor::TTablinorApplication app(argc, argv);
    app.setWindowIcon(tablinor::ApplicationIcon());
    app.setDesktopFileName(QStringLiteral("org.tablinor.Tablinor"));
    tablinor::TCrashReporter reporter(tablinor::TCrashReporter::DefaultDataFolder(),
                                      tablinor::TCrashReporter::DefaultHooks());
    QWidget* errorWindow = nullptr;
    const auto reportError = [&](const std::exception_ptr& error) { reporter.Report(error, errorWindow); };

    tablinor::TMainWindowHooks hooks = tablinor::DefaultMainWindowHooks();
    hooks.reportError = reportError;
    if (tablinor::WithoutDisplay(QGuiApplication::platformName())) {
        if (const int status = tablinor::NothingToConvert(hooks.arguments(), err); status >= 0) return status;
        hooks.batchDelayMs = 0;  // no one waits to see the window
        // The exit is queued: an error while the window is created comes before the event loop runs.
        tablinor::ReportOnStandardStreams(hooks, out, err, [&app](int status) {
            QTimer::singleShot(0, &app, [status] { QCoreApplication::exit(status); });
        });
    }
    app.SetErrorHandler(hooks.reportError);
    tablinor::TfrmMain window(std::move(hooks));
    errorWindow = &window;
    window.show();
    return app.exec();
}
