// Records real writers make that the format's description does not foresee: read as other readers read them,
// each counted in the workbook's notes so that the warning line names what was taken leniently or left out.
#include "base/errors.h"
#include "biff8_read_support.h"

#include <gtest/gtest.h>

namespace varnex::biff8test {
namespace {

TBytes OneSheet(const std::function<void(TStreamBytes&)>& cells, const TBytes& globalsExtra = {})
{
    TStreamBytes s;
    s.Globals({"Data"}, globalsExtra);
    s.Bof(0x0010);
    cells(s);
    s.Eof();
    return s.B;
}

TBytes GlobalsRecords(const std::function<void(TStreamBytes&)>& records)
{
    TStreamBytes s;
    records(s);
    return s.B;
}

TEST(Biff8OddRecords, ShortFormatKeepsTheCharactersItHolds)
{
    auto wb = ReadStreamBytes(OneSheet([](TStreamBytes& s) { s.Number(0, 0, 1.5); }, GlobalsRecords([](auto& g) {
                                           // Counts 10 characters, holds 6.
                                           g.Rec(0x041E, TData().U16(164).U16(10).U8(0).Latin("0.0000"));
                                           // A built-in id with an empty text and stray bytes after it.
                                           g.Rec(0x041E, TData().U16(44).U16(0).U8(0x3A).Latin("junk"));
                                       })));
    EXPECT_EQ(wb->Globals.NumberFormats.Code(164), u"0.0000");
    EXPECT_EQ(wb->Globals.NumberFormats.Defined().count(44), 0u);
    EXPECT_EQ(wb->Notes.LenientValues, 1u);
    EXPECT_EQ(wb->Sheet(0).Cells.Find(0, 0)->Number, 1.5);
}

TEST(Biff8OddRecords, UserStyleWithoutNameIsLeftOut)
{
    auto wb = ReadStreamBytes(OneSheet([](TStreamBytes&) {}, GlobalsRecords([](auto& g) {
                                           g.Rec(0x0293, TData().U16(0x8000).U8(0).U8(0xFF));  // Normal
                                           g.Rec(0x0293, TData().U32(0));  // no built-in flag, no name
                                       })));
    EXPECT_LT(wb->Globals.Styles.Find(u""), 0);
    EXPECT_GE(wb->Globals.Styles.Find(u"Normal"), 0);
    EXPECT_EQ(wb->Notes.DroppedRecords, 1u);
}

TEST(Biff8OddRecords, EmptyStringsWithoutTheirOptionByte)
{
    auto wb = ReadStreamBytes(OneSheet([](TStreamBytes& s) {
        s.Rec(0x0014, TData().U16(0));  // HEADER: an empty text ends after its count
        s.Rec(0x0015, TData().U16(0));  // FOOTER
        s.Number(0, 0, 2);
    }));
    EXPECT_TRUE(wb->Sheet(0).PageSetup.Header.empty());
    EXPECT_EQ(wb->Sheet(0).Cells.Find(0, 0)->Number, 2.0);
    EXPECT_TRUE(wb->Notes.Empty());
}

TEST(Biff8OddRecords, ObjectsOutsideADrawingAreLeftOutAndCounted)
{
    auto wb = ReadStreamBytes(OneSheet([](TStreamBytes& s) {
        s.Number(0, 0, 1);
        s.Rec(0x005D, TBytes(26, 0));  // OBJ with no MSODRAWING before it
        s.Rec(0x01B6, TBytes(18, 0));  // TXO
        s.Number(1, 0, 2);
    }));
    EXPECT_EQ(wb->Sheet(0).Cells.Find(1, 0)->Number, 2.0);
    EXPECT_EQ(wb->Notes.DroppedRecords, 2u);
}

TEST(Biff8OddRecords, CellCutShortIsCountedAndTheSheetItLeavesEmptyNamed)
{
    // A MULRK too short for the one cell it starts: the record is there, no cell comes of it.
    auto wb = ReadStreamBytes(OneSheet([](TStreamBytes& s) { s.Rec(0x00BD, TData().U16(0).U16(0).U16(15).U16(0)); }));
    EXPECT_EQ(wb->Sheet(0).Cells.CellCount(), 0u);
    EXPECT_EQ(wb->Notes.EmptySheets, std::vector<std::u16string>{u"Data"});
    EXPECT_EQ(wb->Notes.DroppedRecords, 1u);
    // A sheet with no cell records at all is simply empty.
    EXPECT_TRUE(ReadStreamBytes(OneSheet([](TStreamBytes&) {}))->Notes.Empty());
}

TEST(Biff8OddRecords, FormulaUnderTheOlderIdIsRead)
{
    auto wb = ReadStreamBytes(OneSheet([](TStreamBytes& s) {
        // The BIFF8 layout under id 0x0406: the cached result 3.
        s.Rec(0x0406, TData().U16(0).U16(0).U16(1).F64(3.0).U16(0).U32(0).U16(0));
    }));
    const TCell* cell = wb->Sheet(0).Cells.Find(0, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->Number, 3.0);
}

TEST(Biff8OddRecords, CleanFileLeavesNoNotes)
{
    auto wb = ReadStreamBytes(OneSheet([](TStreamBytes& s) { s.Number(0, 0, 1); }));
    EXPECT_TRUE(wb->Notes.Empty());
}

}  // namespace
}  // namespace varnex::biff8test
