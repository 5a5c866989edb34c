#pragma once

#include "app/main_window.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <deque>
#include <ostream>
#include <stdexcept>

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace tablinor::testing {

// The settings every test starts from: the program's defaults.
inline tyConfig TestConfig() { return DefaultConfig(); }

// A comparison report with `rows` data rows; `closed` false leaves out the end of the table.
// It has no "produced" line, whose date would be read in the user's regional format.
inline QByteArray ReportText(int rows, bool closed = true)
{
    QByteArray html = "<html><body>\n<p>\n"
                      "Mode:&nbsp; Differences &nbsp;\n<br/>\nLeft file: /nowhere/a.csv &nbsp;\n<br/>\n"
                      "Right file: /nowhere/b.csv &nbsp;\n<br/>\n</p>\n<table>\n<tr>\n<td>&nbsp;</td>\n<td></td>\n"
                      "<td>Amount&nbsp;</td>\n</tr>\n";
    for (int row = 1; row <= rows; ++row) {
        html += row % 3 == 1 ? "<tr class=\"SectionBegin\">\n" : "<tr>\n";
        html += "<td>" + QByteArray::number(row) + "</td>\n<td>" + QByteArray::number(row) + "</td>\n";
        html += "<td>1<span class=\"DataSegSigDiff\">" + QByteArray::number(row) + "</span>0</td>\n</tr>\n";
    }
    if (closed) html += "</table>\n</body></html>\n";
    return html;
}

inline QString WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        throw std::runtime_error("cannot write test file");
    return path;
}

// Stands in for the desktop, the dialogs, the settings store and the exporter, answering from
// scripted values and recording every call.
struct TFakeDesktop {
    QStringList arguments;
    tyConfig storedConfig = TestConfig();
    bool settingsFail = false;
    std::deque<QString> openAnswers;
    std::deque<QString> saveAnswers;
    bool confirmAnswer = false;
    bool editConfigAnswer = false;
    bool exportFails = false;

    QStringList openFilters, saveFilters, proposedNames;
    QStringList informations, questions, opened, errors;
    QStringList exported, propertiesSet;
    QList<tyConfig> savedConfigs;
    QList<tyHeader> shownHeaders;
    int abouts = 0;
    int pings = 0;
    bool useRealExport = false;

    TMainWindowHooks Hooks()
    {
        TMainWindowHooks hooks = DefaultMainWindowHooks();
        hooks.arguments = [this] { return arguments; };
        hooks.loadConfig = [this](tyConfig& config) {
            if (settingsFail) throw std::runtime_error("Invalid data type for 'FontSize'");
            config = storedConfig;
        };
        hooks.saveConfig = [this](const tyConfig& config) {
            savedConfigs << config;
            return true;
        };
        hooks.openFileName = [this](QWidget*, const QString& filter) {
            openFilters << filter;
            return Next(openAnswers);
        };
        hooks.saveFileName = [this](QWidget*, const QString& filter, const QString& proposed) {
            saveFilters << filter;
            proposedNames << proposed;
            return Next(saveAnswers);
        };
        hooks.information = [this](QWidget*, const QString& text) { informations << text; };
        hooks.confirm = [this](QWidget*, const QString& text) {
            questions << text;
            return confirmAnswer;
        };
        hooks.openWithDesktop = [this](const QString& path) { opened << path; };
        hooks.reportError = [this](const std::exception_ptr& error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                errors << QString::fromUtf8(e.what());
            }
        };
        hooks.editConfig = [this](QWidget*, tyConfig& config) {
            if (editConfigAnswer) config.FontSize = 14;
            return editConfigAnswer;
        };
        hooks.showHeader = [this](QWidget*, const tyHeader& header) { shownHeaders << header; };
        hooks.showAbout = [this](QWidget*) { ++abouts; };
        hooks.sendUsagePing = [this] { ++pings; };
        if (!useRealExport) {
            hooks.exportGrid = [this](const TComparisonGrid&, const QString& fileName, const tyConfig&) {
                if (exportFails) throw std::runtime_error("The file is in use.");
                exported << fileName;
                WriteFile(fileName, "workbook " + QFileInfo(fileName).suffix().toUtf8());
            };
            hooks.setDocumentProperties = [this](const QString& fileName, const tyHeader&) {
                propertiesSet << fileName;
            };
            hooks.writeWorkbook = nullptr;
        }
        return hooks;
    }

    static QString Next(std::deque<QString>& answers)
    {
        if (answers.empty()) return QString();
        QString answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The files of a folder, so tests can tell that nothing was left behind.
inline QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

inline QPushButton* Button(const QWidget& window, const char* name)
{
    return window.findChild<QPushButton*>(QString::fromLatin1(name));
}

inline void Click(const QWidget& window, const char* name) { QTest::mouseClick(Button(window, name), Qt::LeftButton); }

}  // namespace tablinor::testing
