#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/byte_cursor.h"

using namespace varnex;

// Reads are little-endian whatever the host; a read past the end takes nothing, gives 0 or no bytes and
// leaves the cursor failed for every read after it.
TEST(ByteCursor, ReadsLittleEndianAndFailsOnAShortRead)
{
    const std::vector<std::uint8_t> data = {0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00,
                                            0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F, 0xAA, 0xBB};
    TByteCursor in(data);
    EXPECT_EQ(in.U8(), 0x01);
    EXPECT_EQ(in.U16(), 0x1234);
    EXPECT_EQ(in.U32(), 0x12345678u);
    EXPECT_EQ(in.F64(), 1.0);
    EXPECT_EQ(in.Left(), 2u);
    EXPECT_FALSE(in.Failed());

    struct TCase {
        const char* Read;
        std::size_t Available;
    };
    const TCase cases[] = {{"U8", 0}, {"U16", 1}, {"U32", 3}, {"F64", 7}, {"Bytes", 2}, {"Skip", 2}};
    for (const TCase& c : cases) {
        const std::vector<std::uint8_t> shortData(c.Available, 0xFF);
        TByteCursor s(shortData);
        const std::string read = c.Read;
        if (read == "U8") EXPECT_EQ(s.U8(), 0);
        if (read == "U16") EXPECT_EQ(s.U16(), 0);
        if (read == "U32") EXPECT_EQ(s.U32(), 0u);
        if (read == "F64") EXPECT_EQ(s.F64(), 0.0);
        if (read == "Bytes") EXPECT_TRUE(s.Bytes(3).empty());
        if (read == "Skip") s.Skip(3);
        EXPECT_TRUE(s.Failed()) << c.Read;
        EXPECT_EQ(s.Left(), c.Available) << c.Read;
        EXPECT_EQ(s.U8(), 0) << c.Read << ": a failed cursor stays failed";
    }
}

TEST(ByteCursor, BytesAndSkipMoveToTheEnd)
{
    const std::vector<std::uint8_t> data = {1, 2, 3, 4};
    TByteCursor in(data);
    const auto head = in.Bytes(2);
    ASSERT_EQ(head.size(), 2u);
    EXPECT_EQ(head[1], 2);
    EXPECT_TRUE(in.Bytes(0).empty());
    in.Skip(1);
    EXPECT_EQ(in.U8(), 4);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_FALSE(in.Failed());
}
