#pragma once
// The scratch folder and the run helper of the converter tests.
#include "cli/convert_command.h"
#include "facade/xls_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

#include <memory>

namespace tablinor::cli::test {

struct TRunResult {
    int Status = -1;
    QString Out;
    QString Err;
};

// A scratch folder that also holds the settings store, so runs never see the user's settings.
class TConverterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        FSavedConfigHome = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", Path(QStringLiteral("config")).toUtf8());
    }
    void TearDown() override
    {
        if (FSavedConfigHome.isNull()) qunsetenv("XDG_CONFIG_HOME");
        else qputenv("XDG_CONFIG_HOME", FSavedConfigHome);
    }

    QString Path(const QString& name) const { return FDir.filePath(name); }

    QString Write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QStringList Entries() const { return QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden); }

    static TRunResult Run(const QStringList& args, const TRunContext& context = {})
    {
        TRunResult result;
        QTextStream out(&result.Out);
        QTextStream err(&result.Err);
        result.Status = run(args, out, err, context);
        return result;
    }

    static std::unique_ptr<varnex::TXlsFile> Open(const QString& path)
    {
        auto workbook = std::make_unique<varnex::TXlsFile>();
        workbook->Open(path.toStdU16String());
        return workbook;
    }

private:
    QTemporaryDir FDir;
    QByteArray FSavedConfigHome;
};

}  // namespace tablinor::cli::test
