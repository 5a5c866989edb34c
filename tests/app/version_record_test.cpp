#include "app/version_record.h"

#include "build_config.h"

#include <QCoreApplication>
#include <QTemporaryFile>
#include <gtest/gtest.h>

#include <system_error>

using namespace tablinor;

TEST(VersionRecord, VersionTextHasFourNumbersFromTheBuild)
{
    EXPECT_EQ(GetVersionText(), QStringLiteral("%1.%2.%3.0")
                                    .arg(TABLINOR_VERSION_MAJOR)
                                    .arg(TABLINOR_VERSION_MINOR)
                                    .arg(TABLINOR_VERSION_PATCH));
}

TEST(VersionRecord, OnlyTheRunningProgramHasARecord)
{
    TEXEVersionData Data;
    GetEXEVersionData(QCoreApplication::applicationFilePath(), Data);
    EXPECT_FALSE(Data.LegalCopyright.isEmpty());
    EXPECT_EQ(Data.FileVersion, GetVersionText());
    EXPECT_EQ(Data.ProductVersion, TABLINOR_VERSION_TEXT);

    QTemporaryFile Other;
    ASSERT_TRUE(Other.open());
    TEXEVersionData Untouched;
    EXPECT_THROW(GetEXEVersionData(Other.fileName(), Untouched), std::system_error);
    EXPECT_THROW(GetEXEVersionData(Other.fileName() + ".missing", Untouched), std::system_error);
    EXPECT_TRUE(Untouched.LegalCopyright.isEmpty());
}
