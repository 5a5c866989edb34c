#include "program/huge_pages.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tablinor;

TEST(HugePages, RestartsOnlyWhenTheSystemGivesThemOnRequestAndNoTunablesAreSet)
{
    const struct {
        const char* tunables;
        const char* setting;
        bool restart;
    } cases[] = {
        {nullptr, "always [madvise] never\n", true},
        {nullptr, "[always] madvise never\n", false},  // every heap has them already
        {nullptr, "always madvise [never]\n", false},
        {nullptr, "", false},  // no such setting
        {"glibc.malloc.arena_max=2", "always [madvise] never\n", false},
    };
    for (const auto& c : cases) EXPECT_EQ(WantsHugePageRestart(c.tunables, c.setting), c.restart) << c.setting;
}

TEST(HugePages, TheProgramStartedAgainTakesItsOwnSettingOutOfTheEnvironment)
{
    char name[] = "huge_pages_test";
    char* argv[] = {name, nullptr};

    setenv("VARNEX_HUGE_PAGES_RESTART", "1", 1);
    setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=1", 1);
    RestartWithHugePages(argv);
    EXPECT_EQ(std::getenv("GLIBC_TUNABLES"), nullptr);
    EXPECT_EQ(std::getenv("VARNEX_HUGE_PAGES_RESTART"), nullptr);

    // Tunables that are not its own stay.
    setenv("VARNEX_HUGE_PAGES_RESTART", "1", 1);
    setenv("GLIBC_TUNABLES", "glibc.malloc.arena_max=2", 1);
    RestartWithHugePages(argv);
    EXPECT_STREQ(std::getenv("GLIBC_TUNABLES"), "glibc.malloc.arena_max=2");
    EXPECT_EQ(std::getenv("VARNEX_HUGE_PAGES_RESTART"), nullptr);
    unsetenv("GLIBC_TUNABLES");
}
