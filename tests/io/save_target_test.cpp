#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/errors.h"
#include "io/save_target.h"
#include "support/engine_error.h"
#include "support/temp_folder.h"

namespace varnex {
namespace {

class SaveTargetTest : public testing::TTempFolderTest {
protected:
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(FDir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string Read(const std::string& name) const
    {
        std::ifstream in(Utf8(name), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

// The bytes of a save have no name until they are complete, so a save killed meanwhile leaves nothing.
TEST_F(SaveTargetTest, ASaveIsNamelessUntilItsCommitAndThenReplacesTheTarget)
{
    std::ofstream(Utf8("book.xlsx")) << "old content";
    {
        TSaveTarget target(Utf8("book.xlsx"), true);
        target.Stream().Write("first", 5);
        target.Restart();
        target.Stream().Write("new content", 11);
        EXPECT_EQ(Files(), std::vector<std::string>{"book.xlsx"});  // the file system makes unnamed files here
        target.Commit();
    }
    EXPECT_EQ(Read("book.xlsx"), "new content");
    {
        TSaveTarget fresh(Utf8("fresh.xlsx"), true);
        fresh.Stream().Write("x", 1);
        fresh.Commit();
    }
    {
        TSaveTarget abandoned(Utf8("abandoned.xlsx"), true);
        abandoned.Stream().Write("x", 1);
    }
    EXPECT_EQ(Files(), (std::vector<std::string>{"book.xlsx", "fresh.xlsx"}));

    TSaveTarget late(Utf8("late.xlsx"), false);
    std::ofstream(Utf8("late.xlsx")) << "came first";
    EXPECT_ENGINE_ERROR(late.Commit(), adapter_error::FileAlreadyExists);
    EXPECT_EQ(Read("late.xlsx"), "came first");
}

}  // namespace
}  // namespace varnex
