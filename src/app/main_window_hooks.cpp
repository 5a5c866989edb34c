#include "app/main_window_hooks.h"

#include "app/main_window_dialogs.h"
#include "app/main_window_export.h"
#include "report/application_title.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>

#include <cstdio>

namespace tablinor {

namespace {

QString AskOpenFileName(QWidget* parent, const QString& qtFilter)
{
    return QFileDialog::getOpenFileName(parent, QString(), QString(), qtFilter);
}

// No default suffix and no overwrite question: the typed extension chooses the format.
QString AskSaveFileName(QWidget* parent, const QString& qtFilter, const QString& proposed)
{
    return QFileDialog::getSaveFileName(parent, QString(), proposed, qtFilter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

void ShowInformation(QWidget* parent, const QString& text)
{
    QMessageBox::information(parent, ApplicationTitle(), text, QMessageBox::Ok);
}

bool AskYesNo(QWidget* parent, const QString& text)
{
    return QMessageBox::question(parent, ApplicationTitle(), text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

}  // namespace

TMainWindowHooks DefaultMainWindowHooks()
{
    TMainWindowHooks hooks;
    hooks.arguments = [] { return QCoreApplication::arguments().mid(1); };
    hooks.loadConfig = [](tyConfig& config) { LoadConfig(config); };
    hooks.saveConfig = [](const tyConfig& config) { return SaveConfig(config); };
    hooks.openFileName = AskOpenFileName;
    hooks.saveFileName = AskSaveFileName;
    hooks.information = ShowInformation;
    hooks.confirm = AskYesNo;
    hooks.openWithDesktop = OpenWithDesktop;
    hooks.editConfig = RunColorsDialog;
    hooks.showHeader = RunHeaderDialog;
    hooks.showAbout = RunAboutBox;
    hooks.sendUsagePing = RunUsagePing;
    hooks.exportGrid = ExportComparisonGrid;
    hooks.setDocumentProperties = SetWorkbookProperties;
    hooks.writeWorkbook = WriteComparisonWorkbook;
    hooks.titleRule = ComparisonTitleRule();
    if (qEnvironmentVariableIsSet("TABLINOR_TIMINGS"))
        hooks.batchTimings = [](const QString& line) { std::fprintf(stderr, "%s\n", qPrintable(line)); };
    return hooks;
}

}  // namespace tablinor
