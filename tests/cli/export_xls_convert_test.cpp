// The converter writes .xls when -o names one: the example report converted to .xls and .xlsx, and
// the two workbooks compared cell by cell by real readers (xlrd for .xls, openpyxl for .xlsx).
#include "cli/convert_command.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace tablinor::cli {
namespace {

const QString kExample = QStringLiteral(TABLINOR_SOURCE_DIR "/examples/comparison-report.html");
const QString kChecker = QStringLiteral(TABLINOR_SOURCE_DIR "/tests/export/check_export_xls_xlrd.py");

int Convert(const QStringList& args, QString& err)
{
    QString out;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    return run(args, outStream, errStream);
}

TEST(ExportXlsConvert, ExampleReportAsXlsMatchesTheXlsxCellByCell)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    const QString report = dir.filePath(QStringLiteral("report.html"));
    ASSERT_TRUE(QFile::copy(kExample, report));
    const QString xls = dir.filePath(QStringLiteral("report.xls"));
    const QString xlsx = dir.filePath(QStringLiteral("report.xlsx"));
    QString err;
    EXPECT_EQ(Convert({QStringLiteral("-q"), QStringLiteral("-o"), xls, report}, err), 0) << err.toStdString();
    EXPECT_EQ(Convert({QStringLiteral("-q"), QStringLiteral("-o"), xlsx, report}, err), 0) << err.toStdString();
    if (savedConfig.isNull()) qunsetenv("XDG_CONFIG_HOME");
    else qputenv("XDG_CONFIG_HOME", savedConfig);

    QFile file(xls);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(8), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) << "a compound file";
    file.close();

    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {kChecker, xls, xlsx});
    ASSERT_TRUE(python.waitForStarted(10000)) << "/usr/bin/python3 is not installed";
    ASSERT_TRUE(python.waitForFinished(120000)) << "the checker did not finish";
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardOutput().toStdString()
                                    << python.readAllStandardError().toStdString();
}

}  // namespace
}  // namespace tablinor::cli
