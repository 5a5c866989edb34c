#pragma once

#include "app/main_window_hooks.h"
#include "grid/comparison_grid.h"
#include "report/report_header.h"
#include "settings/config.h"

#include <QWidget>

class QLabel;
class QMimeData;
class QPushButton;
class QTimer;

namespace tablinor {

class TComparisonGridView;

// The main window: shows one report as a coloured grid and saves it as a workbook; started with a
// report path it converts that report unattended and closes.
//
// A report file dropped on the window loads as Open would load the chosen file.
//
// Commands that arrive while a report is loading (the load lets the event loop run at its first
// line and then every few milliseconds) are ignored, so no second load starts and no half-built grid is exported. Two
// exceptions are queued instead, because dropping them would lose the user's intent: closing the window closes it once
// the load has ended, and the batch tick waits for the next tick.
class TfrmMain : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMain(TMainWindowHooks hooks, QWidget* parent = nullptr);
    ~TfrmMain() override;

    bool Loading() const { return FLoading; }
    const QString& HtmlFile() const { return FHtmlFile; }
    const QString& XlsFile() const { return FXlsFile; }
    const tyHeader& Header() const { return FHeader; }
    const tyConfig& Config() const { return FConfig; }
    TComparisonGrid& Grid() { return AdvStringGrid; }
    TComparisonGridView* GridView() const { return FGridView; }
    QTimer* AutoTimer() const { return tmrAuto; }

    void LoadReport();
    void SetDocumentProperties(const QString& fileName);

    // The report file that a drag carries: one local file named like the Open dialog's filter,
    // else an empty string.
    static QString DroppedReport(const QMimeData* data);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildForm();
    void FormCreate();
    void FormShow();
    void bbtOpenClick();
    void bbtSaveClick();
    void bbtColorsClick();
    void bbtHeaderClick();
    void bbtAboutClick();
    void bbtCloseClick();
    void tmrAutoTimer();
    void FormDragDrop();

    // Runs a command as the top level: errors go to the error box, commands during a load are dropped.
    void RunCommand(void (TfrmMain::*command)());
    void ConnectCommand(QPushButton* button, void (TfrmMain::*command)());
    // Export and properties step, finished under a temporary name and then moved over FXlsFile.
    void WriteWorkbook();
    void ShowReportCaption();

    TMainWindowHooks FHooks;
    bool FLoading = false;
    bool FShown = false;
    bool FCloseAfterLoad = false;
    QString FHtmlFile;
    QString FXlsFile;
    QString FDroppedFile;
    tyHeader FHeader;
    tyConfig FConfig;
    TComparisonGrid AdvStringGrid;
    TComparisonGrid asgTitles;

    TComparisonGridView* FGridView = nullptr;
    QLabel* lblStart = nullptr;  // how to begin, until a report is loaded
    QPushButton* bbtAbout = nullptr;
    QPushButton* bbtColors = nullptr;
    QPushButton* bbtOpen = nullptr;
    QPushButton* bbtHeader = nullptr;
    QPushButton* bbtSave = nullptr;
    QPushButton* bbtClose = nullptr;
    QTimer* tmrAuto = nullptr;
};

}  // namespace tablinor
