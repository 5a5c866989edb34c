#include "program/processor_share.h"

#include <gtest/gtest.h>

using namespace tablinor;

TEST(ProcessorShare, EachJobGetsItsShareOfTheProcessorsAndAtLeastOne)
{
    const struct {
        int Usable, Jobs, Threads;
    } cases[] = {
        {8, 1, 8}, {8, 2, 4}, {8, 3, 2}, {8, 8, 1}, {8, 16, 1}, {1, 4, 1}, {4, 0, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SaveThreadsPerJob(c.Usable, c.Jobs), c.Threads) << c.Usable << " processors, " << c.Jobs << " jobs";
}
