#pragma once

#include "app/desktop_opener.h"
#include "report/report_header.h"
#include "report/report_progress.h"
#include "settings/config.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

class QWidget;

namespace tablinor {

class TComparisonGrid;

// Everything the main window asks of the desktop, the settings store, the dialogs and the
// exporter; tests replace members so that nothing blocks and every effect can be observed.
struct TMainWindowHooks {
    std::function<QStringList()> arguments;  // command-line arguments after the program
    std::function<void(tyConfig& config)> loadConfig;
    std::function<bool(const tyConfig& config)> saveConfig;
    // File dialogs return the chosen path, or an empty string when cancelled.
    std::function<QString(QWidget* parent, const QString& qtFilter)> openFileName;
    std::function<QString(QWidget* parent, const QString& qtFilter, const QString& proposed)> saveFileName;
    std::function<void(QWidget* parent, const QString& text)> information;
    std::function<bool(QWidget* parent, const QString& text)> confirm;
    TDesktopOpener openWithDesktop;
    // The top-level error handler (the error box).
    std::function<void(const std::exception_ptr& error)> reportError;

    std::function<bool(QWidget* parent, tyConfig& config)> editConfig;
    std::function<void(QWidget* parent, const tyHeader& header)> showHeader;
    std::function<void(QWidget* parent)> showAbout;
    std::function<void()> sendUsagePing;

    // The export with the workbook choices of `config`.
    std::function<void(const TComparisonGrid& grid, const QString& fileName, const tyConfig& config)> exportGrid;
    std::function<void(const QString& fileName, const tyHeader& header)> setDocumentProperties;
    // Both steps above in one save; when empty, exportGrid and setDocumentProperties run in turn.
    std::function<void(const TComparisonGrid& grid, const QString& fileName, const tyHeader& header,
                       const tyConfig& config)>
        writeWorkbook;
    TTitleRule titleRule;
    // How long after the window is made the batch conversion starts: the second lets the window
    // appear first, which only matters when there is a screen to see it on.
    int batchDelayMs = 1000;
    // Where the batch conversion tells the time its load and save took; empty: nowhere.
    std::function<void(const QString& line)> batchTimings;
};

// The real desktop, store, dialogs and exporter; reportError is left empty for the caller. With
// TABLINOR_TIMINGS set in the environment, the batch conversion's times go to standard error.
TMainWindowHooks DefaultMainWindowHooks();

}  // namespace tablinor
