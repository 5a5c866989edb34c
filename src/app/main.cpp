#include "app/crash_reporter.h"
#include "app/headless_platform.h"
#include "app/main_window.h"
#include "app/tablinor_application.h"

int main(int argc, char** argv)
{
    tablinor::UseOffscreenPlatformWithoutDisplay();
    tablinor::TTablinorApplication app(argc, argv);
    tablinor::TCrashReporter reporter(tablinor::TCrashReporter::DefaultDataFolder(),
                                      tablinor::TCrashReporter::DefaultHooks());
    QWidget* errorWindow = nullptr;
    const auto reportError = [&](const std::exception_ptr& error) { reporter.Report(error, errorWindow); };
    app.SetErrorHandler(reportError);

    tablinor::TMainWindowHooks hooks = tablinor::DefaultMainWindowHooks();
    hooks.reportError = reportError;
    tablinor::TfrmMain window(std::move(hooks));
    errorWindow = &window;
    window.show();
    return app.exec();
}
