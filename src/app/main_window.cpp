#include "app/main_window.h"

#include "app/application_icon.h"
#include "app/comparison_grid_view.h"
#include "app/main_window_icons.h"
#include "app/path_rules.h"
#include "export/workbook_replacement.h"
#include "report/application_title.h"
#include "report/report_loader.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace tablinor {

namespace {

const QString kOpenFilter = QStringLiteral("Html file (*.htm*)|*.htm*");
const QString kOpenPattern = QStringLiteral("*.htm*");
const QString kSaveFilter = QStringLiteral("Excel file (*.xlsx)|*.xlsx|Old Excel file (*.xls)|*.xls");

// How often a load lets the window's events in, and how many lines pass between looks at the clock.
constexpr qint64 kEventIntervalMs = 15;
constexpr int kLinesPerClockCheck = 32;

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, const QIcon& icon, int width)
{
    auto* button = new QPushButton(icon, caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(width, 25);
    return button;
}

QFrame* MakePanel(QWidget* parent, const char* name)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    return panel;
}

}  // namespace

TfrmMain::TfrmMain(TMainWindowHooks hooks, QWidget* parent) : QWidget(parent), FHooks(std::move(hooks))
{
    setObjectName(QStringLiteral("frmMain"));
    AdvStringGrid.SetOnGetCellBorder(ComparisonBorderRule(FLoading));
    BuildForm();
    FormCreate();
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::BuildForm()
{
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setWindowIcon(ApplicationIcon());
    setAcceptDrops(true);
    resize(635, 365);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    QFrame* Panel2 = MakePanel(this, "Panel2");
    FGridView = new TComparisonGridView(AdvStringGrid, Panel2);
    FGridView->setObjectName(QStringLiteral("AdvStringGrid"));
    auto* gridLayout = new QVBoxLayout(Panel2);
    gridLayout->setContentsMargins(4, 4, 4, 4);
    gridLayout->addWidget(FGridView);
    // Over the empty grid, so the grid keeps its place in the form.
    lblStart = new QLabel(QStringLiteral("To begin, click Open and choose a comparison report, or drop a report here."),
                          FGridView->viewport());
    lblStart->setObjectName(QStringLiteral("lblStart"));
    lblStart->setAlignment(Qt::AlignCenter);
    lblStart->setWordWrap(true);
    lblStart->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* hintLayout = new QVBoxLayout(FGridView->viewport());
    hintLayout->addWidget(lblStart);

    QFrame* Panel1 = MakePanel(this, "Panel1");
    Panel1->setFixedHeight(33);
    bbtAbout = MakeButton(Panel1, "bbtAbout", QStringLiteral("About"), AboutIcon(), 75);
    bbtColors = MakeButton(Panel1, "bbtColors", QString(), ColorsIcon(), 25);
    bbtOpen = MakeButton(Panel1, "bbtOpen", QStringLiteral("Open"), OpenIcon(), 75);
    bbtHeader = MakeButton(Panel1, "bbtHeader", QStringLiteral("Header"), HeaderIcon(), 75);
    bbtSave = MakeButton(Panel1, "bbtSave", QStringLiteral("Save"), SaveIcon(), 75);
    bbtClose = MakeButton(Panel1, "bbtClose", QStringLiteral("&Close"), CloseIcon(), 75);
    bbtHeader->setEnabled(false);
    auto* bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(4, 4, 4, 4);
    bar->setSpacing(0);
    bar->addWidget(bbtAbout);
    bar->addSpacing(8);
    bar->addWidget(bbtColors);
    bar->addSpacing(16);
    bar->addWidget(bbtOpen);
    bar->addSpacing(16);
    bar->addWidget(bbtHeader);
    bar->addSpacing(16);
    bar->addWidget(bbtSave);
    bar->addStretch(1);
    bar->addWidget(bbtClose);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel2, 1);
    layout->addWidget(Panel1);

    tmrAuto = new QTimer(this);
    tmrAuto->setObjectName(QStringLiteral("tmrAuto"));
    tmrAuto->setInterval(FHooks.batchDelayMs);
    connect(tmrAuto, &QTimer::timeout, this, [this] { RunCommand(&TfrmMain::tmrAutoTimer); });

    ConnectCommand(bbtAbout, &TfrmMain::bbtAboutClick);
    ConnectCommand(bbtColors, &TfrmMain::bbtColorsClick);
    ConnectCommand(bbtOpen, &TfrmMain::bbtOpenClick);
    ConnectCommand(bbtHeader, &TfrmMain::bbtHeaderClick);
    ConnectCommand(bbtSave, &TfrmMain::bbtSaveClick);
    ConnectCommand(bbtClose, &TfrmMain::bbtCloseClick);
    bbtOpen->setFocus();
}

void TfrmMain::ConnectCommand(QPushButton* button, void (TfrmMain::*command)())
{
    connect(button, &QPushButton::clicked, this, [this, command] { RunCommand(command); });
}

void TfrmMain::RunCommand(void (TfrmMain::*command)())
{
    // The batch tick is queued rather than dropped: the timer keeps running and ticks again.
    if (FLoading) return;
    try {
        (this->*command)();
    } catch (...) {
        FHooks.reportError(std::current_exception());
    }
}

void TfrmMain::FormCreate()
{
    setWindowTitle(ApplicationTitle());
    FLoading = false;
    try {
        FHooks.loadConfig(FConfig);
    } catch (...) {
        // The window still opens, but a batch conversion with unread settings does not start.
        FHooks.reportError(std::current_exception());
        return;
    }
    if (ShouldStartBatch(FHooks.arguments())) tmrAuto->start();
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (FShown) return;
    FShown = true;
    bbtOpen->setFocus();
    RunCommand(&TfrmMain::FormShow);
}

void TfrmMain::FormShow() { FHooks.sendUsagePing(); }

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // The parser is still filling the grid this window owns; close once it is done.
    if (FLoading) {
        FCloseAfterLoad = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

QString TfrmMain::DroppedReport(const QMimeData* data)
{
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1 || !data->urls().first().isLocalFile())
        return QString();
    const QFileInfo file(data->urls().first().toLocalFile());
    if (!file.isFile() || !QDir::match(kOpenPattern, file.fileName())) return QString();
    return file.absoluteFilePath();
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* event)
{
    // During a load the drop would be ignored, so the cursor says so at once.
    if (!FLoading && !DroppedReport(event->mimeData()).isEmpty()) event->acceptProposedAction();
    else event->ignore();
}

void TfrmMain::dropEvent(QDropEvent* event)
{
    const QString dropped = DroppedReport(event->mimeData());
    if (dropped.isEmpty() || FLoading) {
        event->ignore();
        return;
    }
    FDroppedFile = dropped;
    event->acceptProposedAction();
    // The load lets events run; queued, it starts after the drag has ended for its source too.
    QTimer::singleShot(0, this, [this] { RunCommand(&TfrmMain::FormDragDrop); });
}

void TfrmMain::FormDragDrop()
{
    FHtmlFile = FDroppedFile;
    FXlsFile = ChangeFileExt(FHtmlFile, QStringLiteral(".xlsx"));
    LoadReport();
}

void TfrmMain::ShowReportCaption()
{
    lblStart->setVisible(FHtmlFile.isEmpty());
    setWindowTitle(ApplicationTitle() + QStringLiteral(" - ") + QFileInfo(FHtmlFile).fileName());
}

void TfrmMain::LoadReport()
{
    {
        // A load that ends early must not leave the window loading or the grid frozen.
        const int updateDepth = AdvStringGrid.UpdateCount();
        FLoading = true;
        const auto finish = qScopeGuard([this, updateDepth] {
            FLoading = false;
            while (AdvStringGrid.UpdateCount() > updateDepth) AdvStringGrid.EndUpdate();
            FGridView->RefreshFromGrid();
            if (FCloseAfterLoad) QTimer::singleShot(0, this, &QWidget::close);
        });
        TReportProgress progress;
        // The row being read shows in the caption whenever the window gets to draw, not once per row;
        // a caption set later replaces the row not shown yet.
        int rowRead = -1;
        progress.RowRead = [&rowRead](int row) { rowRead = row; };
        progress.Caption = [this, &rowRead](const QString& caption) {
            rowRead = -1;
            setWindowTitle(caption);
        };
        const QString rowCaption = ApplicationTitle() + QStringLiteral(" - Reading line: ");
        // Events are let in at the first line and then every few milliseconds rather than after every
        // line: the window answers as soon, and the load no longer spends most of its time polling.
        QElapsedTimer sinceEvents;
        int linesSinceCheck = 0;
        progress.ProcessMessages = [this, &sinceEvents, &linesSinceCheck, &rowRead, &rowCaption] {
            if (sinceEvents.isValid()) {
                if (++linesSinceCheck < kLinesPerClockCheck) return;
                linesSinceCheck = 0;
                if (sinceEvents.elapsed() < kEventIntervalMs) return;
            }
            if (rowRead >= 0) setWindowTitle(rowCaption + QString::number(std::exchange(rowRead, -1)));
            QCoreApplication::processEvents();
            sinceEvents.start();
        };
        progress.HeaderRead = [this] { bbtHeader->setEnabled(true); };
        tablinor::LoadReport(FHtmlFile, FConfig, {AdvStringGrid, asgTitles, FHeader, &FLoading}, progress,
                             FHooks.titleRule);
    }
    ShowReportCaption();
}

void TfrmMain::bbtOpenClick()
{
    const QString chosen = FHooks.openFileName(this, ToQtFileFilter(kOpenFilter));
    if (chosen.isEmpty()) {
        if (FHtmlFile.isEmpty()) setWindowTitle(ApplicationTitle());
        else ShowReportCaption();
        return;
    }
    FHtmlFile = QFileInfo(chosen).absoluteFilePath();
    FXlsFile = ChangeFileExt(FHtmlFile, QStringLiteral(".xlsx"));
    LoadReport();
}

void TfrmMain::WriteWorkbook()
{
    TWorkbookReplacement replacement(FXlsFile);
    if (FHooks.writeWorkbook) {
        FHooks.writeWorkbook(AdvStringGrid, replacement.Path(), FHeader, FConfig);
    } else {
        FHooks.exportGrid(AdvStringGrid, replacement.Path(), FConfig);
        SetDocumentProperties(replacement.Path());
    }
    replacement.Commit();
}

void TfrmMain::SetDocumentProperties(const QString& fileName) { FHooks.setDocumentProperties(fileName, FHeader); }

void TfrmMain::bbtSaveClick()
{
    const QString chosen = FHooks.saveFileName(this, ToQtFileFilter(kSaveFilter), FXlsFile);
    if (chosen.isEmpty()) return;
    FXlsFile = chosen;
    WriteWorkbook();
    if (FHooks.confirm(this, QStringLiteral("Open Excel file ?"))) FHooks.openWithDesktop(FXlsFile);
}

void TfrmMain::bbtColorsClick()
{
    if (!FHooks.editConfig(this, FConfig)) return;
    FHooks.saveConfig(FConfig);
    FHooks.information(this, QStringLiteral("Please restart the program for the new colors to take effect."));
}

void TfrmMain::bbtHeaderClick() { FHooks.showHeader(this, FHeader); }

void TfrmMain::bbtAboutClick() { FHooks.showAbout(this); }

void TfrmMain::bbtCloseClick() { close(); }

void TfrmMain::tmrAutoTimer()
{
    tmrAuto->stop();
    const QStringList arguments = FHooks.arguments();
    if (arguments.isEmpty()) return;
    FHtmlFile = QFileInfo(arguments.first()).absoluteFilePath();
    FXlsFile = ChangeFileExt(FHtmlFile, QStringLiteral(".xlsx"));
    QElapsedTimer clock;
    clock.start();
    LoadReport();
    const qint64 loadMs = clock.restart();
    WriteWorkbook();
    if (FHooks.batchTimings)
        FHooks.batchTimings(QStringLiteral("%1: load %2 ms, export and save %3 ms")
                                .arg(QFileInfo(FHtmlFile).fileName())
                                .arg(loadMs)
                                .arg(clock.elapsed()));
    FHooks.openWithDesktop(FXlsFile);
    close();
}

}  // namespace tablinor
