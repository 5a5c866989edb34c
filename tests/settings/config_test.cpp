#include "settings/config.h"
#include "settings/user_registry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

using namespace tablinor;

namespace {

const QString kKey = QStringLiteral("Software\\Orvane\\tablinor-test");

// Points the per-user store at a fresh temporary folder for one test.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FSaved = qgetenv("XDG_CONFIG_HOME");
        ASSERT_TRUE(FDir.isValid());
        qputenv("XDG_CONFIG_HOME", FDir.path().toUtf8());
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", FSaved); }

    QString StoreFile() const { return FDir.path() + "/Orvane/tablinor-test.reg"; }
    void WriteStore(const QByteArray& text)
    {
        QDir().mkpath(FDir.path() + "/Orvane");
        QFile file(StoreFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QByteArray ReadStore() const
    {
        QFile file(StoreFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir FDir;
    QByteArray FSaved;
};

tyConfig Custom()
{
    tyConfig c;
    c.FontName = "DejaVu \"Sans\" \\ Mono";
    c.FontSize = 12;
    c.FontColorNormal = 0x00010203;
    c.FontColorHighlight = 0x00FF00FF;
    c.HighlightBackground = 0x00FFFFFF;
    c.HighlightBold = false;
    c.TitleA = "Neu\nline\ttab é €";
    c.TitleB = "";
    c.FontColorA = 0x00000001;
    c.FontColorB = 0x00FEFEFE;
    c.BackgroundColorA = 0x00ABCDEF;
    c.BackgroundColorB = 0;
    c.FreezeTitles = true;
    c.NumbersAsNumbers = true;
    return c;
}

}  // namespace

TEST_F(SettingsTest, EmptyKeyGivesDefaultsAndWritesNothing)
{
    tyConfig config;
    LoadConfig(config, kKey);
    EXPECT_EQ(config, DefaultConfig());
    EXPECT_FALSE(QFile::exists(StoreFile()));
    EXPECT_EQ(DefaultConfig().FontName, "Arial");
    EXPECT_EQ(DefaultConfig().BackgroundColorA, 0x0014BEFFu);
}

TEST_F(SettingsTest, SavedValuesReadBackAndStayReadable)
{
    ASSERT_TRUE(SaveConfig(Custom(), kKey));
    tyConfig config;
    LoadConfig(config, kKey);
    EXPECT_EQ(config, Custom());

    const QString text = QString::fromUtf8(ReadStore());
    EXPECT_TRUE(text.contains("number \"FontSize\" = 12\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("string \"TitleA\" = \"Neu\\nline\\ttab é €\"\n"));
    EXPECT_TRUE(text.contains("number \"HighlightBold\" = 0\n"));
    EXPECT_TRUE(text.contains("number \"FreezeTitles\" = 1\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("number \"FilterTitles\" = 0\n"));
    // Written in the store's order.
    const char* const order[] = {"BckColor",         "FontColor\"",  "ModifColor",      "TitleA",
                                 "TitleB",           "FontColorA",   "FontColorB",      "BackgroundColorA",
                                 "BackgroundColorB", "FontName",     "FontSize",        "HighlightBold",
                                 "FreezeTitles",     "FilterTitles", "NumbersAsNumbers"};
    qsizetype last = -1;
    for (const char* name : order) {
        const qsizetype at = text.indexOf(QString("\"") + name);
        EXPECT_GT(at, last) << name;
        last = at;
    }
}

TEST_F(SettingsTest, PartialKeysAndBooleans)
{
    WriteStore("number \"FontSize\" = 14\nnumber \"HighlightBold\" = 2\nnumber \"BckColor\" = 0x00112233\n");
    tyConfig config;
    LoadConfig(config, kKey);
    tyConfig expected = DefaultConfig();
    expected.FontSize = 14;
    expected.HighlightBackground = 0x00112233;
    EXPECT_EQ(config, expected);
    EXPECT_TRUE(config.HighlightBold);
    ASSERT_TRUE(SaveConfig(config, kKey));
    EXPECT_TRUE(ReadStore().contains("number \"HighlightBold\" = 1\n"));
}

TEST_F(SettingsTest, WrongTypeStopsTheLoad)
{
    const struct {
        const char* store;
        const char* message;
    } cases[] = {
        {"string \"FontSize\" = \"14\"\n", "Invalid data type for 'FontSize'"},
        {"number \"TitleA\" = 3\n", "Invalid data type for 'TitleA'"},
        {"number \"FontColorA\" = blue\n", "Invalid data type for 'FontColorA'"},
        {"number \"FontColorA\" = 4294967296\n", "Invalid data type for 'FontColorA'"},
        {"binary \"FontColorA\" = 01 02\n", "Invalid data type for 'FontColorA'"},
        {"string \"TitleB\" = \"unterminated\n", "Invalid data type for 'TitleB'"},
    };
    for (const auto& c : cases) {
        WriteStore(QByteArray("number \"ModifColor\" = 77\n") + c.store);
        tyConfig config = Custom();
        try {
            LoadConfig(config, kKey);
            ADD_FAILURE() << "no error for " << c.store;
        } catch (const TRegistryError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // Fields before the bad value were read, the later ones are as they were.
        EXPECT_EQ(config.FontColorHighlight, 77u);
        EXPECT_EQ(config.HighlightBold, Custom().HighlightBold);
        EXPECT_EQ(config.FontSize, Custom().FontSize);
    }
}

TEST_F(SettingsTest, UnknownValuesAndCommentsAreKept)
{
    WriteStore("# edited by hand\nnumber \"Extra\" = 5\nqword \"Wide\" = 1\ngarbage line\n"
               "string \"TitleA\" = \"Mine\"\n");
    tyConfig config;
    LoadConfig(config, kKey);
    EXPECT_EQ(config.TitleA, "Mine");
    config.TitleA = "Changed";
    ASSERT_TRUE(SaveConfig(config, kKey));
    const QByteArray text = ReadStore();
    for (const char* kept : {"# edited by hand\n", "number \"Extra\" = 5\n", "qword \"Wide\" = 1\n", "garbage line\n"})
        EXPECT_TRUE(text.contains(kept)) << kept;
    EXPECT_EQ(text.count("\"TitleA\""), 1);
    EXPECT_TRUE(text.contains("string \"TitleA\" = \"Changed\"\n"));
}

TEST_F(SettingsTest, ProgramNamesKeepSeparateKeys)
{
    EXPECT_EQ(ConfigKeyPath("converter"), "Software\\Orvane\\converter");
    tyConfig a = DefaultConfig();
    a.FontSize = 20;
    ASSERT_TRUE(SaveConfig(a, ConfigKeyPath("first")));
    tyConfig b;
    LoadConfig(b, ConfigKeyPath("second"));
    EXPECT_EQ(b.FontSize, 10);
    LoadConfig(b, ConfigKeyPath("first"));
    EXPECT_EQ(b.FontSize, 20);
    EXPECT_TRUE(QFile::exists(FDir.path() + "/Orvane/first.reg"));
}

TEST_F(SettingsTest, KeyThatCannotBeOpened)
{
    // A file where the store's folder should be.
    QFile blocker(FDir.path() + "/Orvane");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    tyConfig config;
    LoadConfig(config, kKey);
    EXPECT_EQ(config, tyConfig{});
    EXPECT_FALSE(SaveConfig(DefaultConfig(), kKey));
    for (const QString bad : {"Software\\Orvane\\..", "Software\\Orvane\\a/b", "Software\\", ""}) {
        LoadConfig(config, bad);
        EXPECT_EQ(config, tyConfig{});
        EXPECT_FALSE(SaveConfig(DefaultConfig(), bad));
    }
}

TEST_F(SettingsTest, ConcurrentSaversNeverLeaveABrokenStore)
{
    WriteStore("number \"Extra\" = 5\n");
    constexpr int kWriters = 4;
    constexpr int kSaves = 40;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            tyConfig config = DefaultConfig();
            config.TitleA = QString("writer %1").arg(w);
            int failures = 0;
            for (int i = 0; i < kSaves; ++i) failures += SaveConfig(config, kKey) ? 0 : 1;
            _exit(failures);
        }
        children.push_back(pid);
    }
    // Read while they write: the store is always whole.
    for (int i = 0; i < 200; ++i) {
        tyConfig config;
        LoadConfig(config, kKey);
        EXPECT_TRUE(config.TitleA == "New" || config.TitleA.startsWith("writer ")) << config.TitleA.toStdString();
        EXPECT_EQ(config.FontName, "Arial");
    }
    for (const pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const QByteArray text = ReadStore();
    EXPECT_EQ(text.count("\"TitleA\""), 1);
    EXPECT_TRUE(text.contains("number \"Extra\" = 5\n"));
    const QStringList left = QDir(FDir.path() + "/Orvane").entryList(QDir::Files);
    EXPECT_EQ(left, QStringList{"tablinor-test.reg"});
}
