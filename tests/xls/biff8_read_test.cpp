// Reading BIFF8 workbook streams: framing, substreams, strings, formats, cells and the active sheet.
#include "base/errors.h"
#include "biff8_read_support.h"
#include "support/engine_error.h"
#include "xls/read/biff8_sheet_reader.h"

#include <functional>
#include <gtest/gtest.h>

namespace varnex::biff8test {
namespace {

using varnex::testing::EngineErrorOf;

TBytes OneSheet(const std::function<void(TStreamBytes&)>& cells, const TBytes& globalsExtra = {})
{
    TStreamBytes s;
    s.Globals({"Data"}, globalsExtra);
    s.Bof(0x0010);
    cells(s);
    s.Eof();
    return s.B;
}

// SST data: total and unique counts, then the entries as given.
TBytes Sst(std::uint32_t count, const TBytes& entries) { return TData().U32(count).U32(count).Bytes(entries).B; }

TEST(Biff8Read, CellValuesAndFormats)
{
    const TBytes sst = TStreamBytes().Rec(0x00FC, Sst(1, TData().Str16("Name").B)).B;
    auto wb = ReadStreamBytes(OneSheet(
        [](TStreamBytes& s) {
            s.LabelSst(0, 0, 0);
            s.Number(1, 0, 12.5, 2);
            s.Rec(0x027E, TData().U16(1).U16(1).U16(1).U32((100u << 2) | 2 | 1));  // RK 1.00
            s.Rec(0x00BD, TData().U16(2).U16(3).U16(1).U32(7u << 2 | 2).U16(2).U32(8u << 2 | 2).U16(4));
            s.Rec(0x00BE, TData().U16(3).U16(0).U16(1).U16(2).U16(1));
            s.Rec(0x0205, TData().U16(4).U16(0).U16(1).U8(1).U8(0));
            s.Rec(0x0205, TData().U16(4).U16(1).U16(1).U8(0x07).U8(1));
            s.Rec(0x0204, TData().U16(5).U16(0).U16(1).Str16("label"));
            s.Rec(0x0204, TData().U16(5).U16(1).U16(1).U16(0));  // 8 bytes: no option byte
        },
        sst));
    ASSERT_EQ(wb->SheetCount(), 1);
    EXPECT_EQ(wb->Globals.Sheets[0].Name, u"Data");
    const TCellList& cells = wb->Sheet(0).Cells;
    const TSST& strings = wb->Globals.SST;
    const TCell* a1 = cells.Find(0, 0);
    ASSERT_TRUE(a1);
    ASSERT_EQ(a1->Kind, TCellKind::String);
    EXPECT_EQ(strings.Text(a1->SSTIndex), u"Name");
    EXPECT_EQ(strings.RefCount(a1->SSTIndex), 1u);
    EXPECT_EQ(cells.Find(1, 0)->Number, 12.5);
    EXPECT_EQ(wb->Globals.CellXFs[static_cast<int>(cells.Find(1, 0)->FormatIndex)].FormatId, 14);
    EXPECT_EQ(cells.Find(1, 1)->Number, 1.0);
    EXPECT_EQ(cells.Find(2, 3)->Number, 7.0);
    EXPECT_EQ(cells.Find(2, 4)->Number, 8.0);
    EXPECT_EQ(cells.Find(2, 4)->FormatIndex, 1u);
    EXPECT_EQ(cells.Find(3, 1)->Kind, TCellKind::Blank);
    EXPECT_EQ(cells.Find(4, 0)->Kind, TCellKind::Boolean);
    EXPECT_EQ(cells.Find(4, 1)->Error, TFlxFormulaErrorValue::ErrDiv0);
    EXPECT_EQ(strings.Text(cells.Find(5, 0)->SSTIndex), u"label");
    EXPECT_EQ(strings.Text(cells.Find(5, 1)->SSTIndex), u"");
}

TEST(Biff8Read, RkNumbers)
{
    EXPECT_EQ(biff8::DecodeRK((123u << 2) | 2), 123.0);
    EXPECT_EQ(biff8::DecodeRK((static_cast<std::uint32_t>(-5) << 2) | 2), -5.0);
    EXPECT_EQ(biff8::DecodeRK((1234u << 2) | 3), 12.34);
    EXPECT_EQ(biff8::DecodeRK(0x3FF00000u), 1.0);
    EXPECT_EQ(biff8::DecodeRK(0x3FF00001u), 0.01);
}

// Framing and sequence failures, each with its error number.
TEST(Biff8Read, FramingTable)
{
    struct TCase {
        const char* Name;
        std::function<TBytes()> Make;
        int Error;
    };
    const TCase cases[] = {
        {"length 8233 accepted", [] { return OneSheet([](TStreamBytes& s) { s.Rec(0x1234, TBytes(8233, 0)); }); }, -1},
        {"length 8234 fails", [] { return OneSheet([](TStreamBytes& s) { s.Rec(0x1234, TBytes(8234, 0)); }); }, 4},
        {"zero padding after the last EOF",
         [] {
             TBytes b = OneSheet([](TStreamBytes&) {});
             b.resize(b.size() + 600, 0);
             return b;
         },
         -1},
        {"last EOF missing",
         [] {
             TBytes b = OneSheet([](TStreamBytes& s) { s.Number(0, 0, 1); });
             b.resize(b.size() - 4);
             return b;
         },
         -1},
        {"stream ends inside a record",
         [] {
             TBytes b = OneSheet([](TStreamBytes& s) { s.Number(0, 0, 1); });
             b.resize(b.size() - 8);
             return b;
         },
         13},
        {"CONTINUE where a record starts", [] { return TStreamBytes().Rec(0x003C, TBytes(4, 0)).B; }, 4},
        {"record between substreams",
         [] {
             TStreamBytes s;
             s.Globals({"A"});
             s.Number(0, 0, 1);
             return s.B;
         },
         4},
        {"old BOF version",
         [] {
             TStreamBytes s;
             s.Bof(0x0005, 0x0500);
             return s.B;
         },
         16},
        {"fewer sheets than BOUNDSHEET",
         [] {
             TStreamBytes s;
             s.Globals({"A", "B"});
             s.Bof(0x10).Eof();
             return s.B;
         },
         4},
        {"LABELSST index equal to the count",
         [] {
             return OneSheet([](TStreamBytes& s) { s.LabelSst(0, 0, 1); },
                             TStreamBytes().Rec(0x00FC, Sst(1, TData().Str16("a").B)).B);
         },
         4},
        {"WINDOW2 of 12 bytes", [] { return OneSheet([](TStreamBytes& s) { s.Rec(0x023E, TBytes(12, 0)); }); }, 4},
        {"WINDOW2 of 18 bytes", [] { return OneSheet([](TStreamBytes& s) { s.Rec(0x023E, TBytes(18, 0)); }); }, -1},
        {"STRING without FORMULA", [] { return OneSheet([](TStreamBytes& s) { s.Rec(0x0207, TData().Str16("x")); }); },
         4},
        {"SHRFMLA without FORMULA", [] { return OneSheet([](TStreamBytes& s) { s.Rec(0x04BC, TBytes(10, 0)); }); }, 4},
        // Left out and counted, as other readers do.
        {"OBJ outside a drawing", [] { return OneSheet([](TStreamBytes& s) { s.Rec(0x005D, TBytes(8, 0)); }); }, -1},
        {"OBJ after a drawing",
         [] { return OneSheet([](TStreamBytes& s) { s.Rec(0x00EC, TBytes(8, 0)).Rec(0x005D, TBytes(8, 0)); }); }, -1},
        {"SCREENTIP not after HLINK", [] { return OneSheet([](TStreamBytes& s) { s.Rec(0x0800, TBytes(8, 0)); }); }, 4},
        {"string longer than its record",
         [] {
             return OneSheet(
                 [](TStreamBytes& s) { s.Rec(0x0204, TData().U16(0).U16(0).U16(0).U16(50).U8(0).Latin("ab")); });
         },
         14},
        {"SST entry longer than the record",
         [] {
             return OneSheet([](TStreamBytes&) {},
                             TStreamBytes().Rec(0x00FC, Sst(1, TData().U16(9).U8(0).Latin("abc").B)).B);
         },
         14},
        {"column beyond the sheet", [] { return OneSheet([](TStreamBytes& s) { s.Number(0, 20000, 1); }); }, 38},
        {"MULRK running past the last column",
         [] {
             return OneSheet([](TStreamBytes& s) {
                 TData d;
                 d.U16(0).U16(16383);
                 for (int i = 0; i < 2; ++i) d.U16(1).U32(2);
                 s.Rec(0x00BD, d.U16(16384));
             });
         },
         38},
        {"FILEPASS",
         [] {
             TStreamBytes s;
             s.Bof(5).Rec(0x002F, TBytes(6, 0));
             return s.B;
         },
         52},
    };
    for (const TCase& c : cases) {
        const TBytes bytes = c.Make();
        EXPECT_EQ(EngineErrorOf([&] { ReadStreamBytes(bytes); }), c.Error) << c.Name;
    }
}

TEST(Biff8Read, MissingEofStillClosesTheSheet)
{
    TBytes b = OneSheet([](TStreamBytes& s) { s.Number(3, 2, 9); });
    b.resize(b.size() - 4);
    auto wb = ReadStreamBytes(b);
    ASSERT_EQ(wb->SheetCount(), 1);
    EXPECT_EQ(wb->Sheet(0).Cells.Find(3, 2)->Number, 9.0);
}

TEST(Biff8Read, SstSplitSwitchesTo16BitCharacters)
{
    // A 100-character 8-bit string: 60 characters in the SST, the last 40 as 16-bit in a CONTINUE.
    std::string first(60, 'a');
    TData cont;
    cont.U8(0x01);
    for (int i = 0; i < 40; ++i) cont.U16(static_cast<std::uint16_t>(0x0100 + i));
    TData second;
    second.Str16("next");
    cont.Bytes(second.B);
    TStreamBytes g;
    g.Rec(0x00FC, TData().U32(2).U32(2).U16(100).U8(0).Latin(first));
    g.Rec(0x003C, cont);
    auto wb = ReadStreamBytes(OneSheet([](TStreamBytes& s) { s.LabelSst(0, 0, 0).LabelSst(0, 1, 1); }, g.B));
    const TSST& sst = wb->Globals.SST;
    const std::u16string_view text = sst.Text(wb->Sheet(0).Cells.Find(0, 0)->SSTIndex);
    ASSERT_EQ(text.size(), 100u);
    EXPECT_EQ(text.substr(0, 60), std::u16string(60, u'a'));
    EXPECT_EQ(text[60], u'\u0100');
    EXPECT_EQ(text[99], static_cast<char16_t>(0x0100 + 39));
    EXPECT_TRUE(sst.Is16Bit(wb->Sheet(0).Cells.Find(0, 0)->SSTIndex));
    EXPECT_EQ(sst.Text(wb->Sheet(0).Cells.Find(0, 1)->SSTIndex), u"next");
}

TEST(Biff8Read, SstRunsContinueWithoutOptionByte)
{
    TStreamBytes g;
    g.Rec(0x00FC, TData().U32(1).U32(1).U16(4).U8(0x08).U16(2).Latin("abcd").U16(0).U16(0));
    g.Rec(0x003C, TData().U16(2).U16(1));
    // Fonts 0 and 1 exist; font 1 names model font 1.
    TStreamBytes s;
    s.Bof(5).Font().Font("Bold", 200, 700).XF(true).XF(false).BoundSheet("S");
    s.B.insert(s.B.end(), g.B.begin(), g.B.end());
    s.Eof().Bof(0x10).LabelSst(0, 0, 0).Eof();
    auto wb = ReadStreamBytes(s.B);
    const auto runs = wb->Globals.SST.Runs(wb->Sheet(0).Cells.Find(0, 0)->SSTIndex);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].FirstChar, 2u);
    EXPECT_EQ(runs[1].FontIndex, 1u);
}

TEST(Biff8Read, DuplicateSstEntriesShareOneEntry)
{
    const TBytes sst = TStreamBytes().Rec(0x00FC, Sst(3, TData().Str16("same").Str16("other").Str16("same").B)).B;
    auto wb = ReadStreamBytes(
        OneSheet([](TStreamBytes& s) { s.LabelSst(0, 0, 0).LabelSst(1, 0, 2).LabelSst(2, 0, 2); }, sst));
    const TCellList& cells = wb->Sheet(0).Cells;
    const std::uint32_t slot = cells.Find(0, 0)->SSTIndex;
    EXPECT_EQ(cells.Find(1, 0)->SSTIndex, slot);
    EXPECT_EQ(wb->Globals.SST.RefCount(slot), 3u);
    // "other" is used by no cell and is gone after the read.
    EXPECT_EQ(wb->Globals.SST.Count(), 1u);
}

TEST(Biff8Read, HostileSstCountAllocatesNothingLarge)
{
    const TBytes sst = TStreamBytes().Rec(0x00FC, TData().U32(0xFFFFFFFF).U32(0xFFFFFFFF).Str16("x")).B;
    auto wb = ReadStreamBytes(OneSheet([](TStreamBytes& s) { s.LabelSst(0, 0, 0); }, sst));
    EXPECT_EQ(wb->Globals.SST.Count(), 1u);
}

TEST(Biff8Read, CellFormatRule)
{
    // XF 0 style, 1 and 2 cells, 3 a second style XF.
    TStreamBytes s;
    s.Bof(5).Font().XF(true).XF(false).XF(false, 0, 14).XF(true, 0, 10).BoundSheet("S").Eof();
    s.Bof(0x10).Number(0, 0, 1, 2).Number(0, 1, 1, 3).Number(0, 2, 1, 99).Number(0, 3, 1, 0).Eof();
    auto wb = ReadStreamBytes(s.B);
    const TCellList& cells = wb->Sheet(0).Cells;
    EXPECT_EQ(cells.Find(0, 0)->FormatIndex, 1u);
    EXPECT_EQ(cells.Find(0, 1)->FormatIndex, 0u);  // a style XF
    EXPECT_EQ(cells.Find(0, 2)->FormatIndex, 0u);  // beyond the table
    EXPECT_EQ(cells.Find(0, 3)->FormatIndex, 0u);
    EXPECT_EQ(wb->Globals.StyleXFs.Count(), 2);
    EXPECT_EQ(wb->Globals.CellXFs.Count(), 2);
}

TEST(Biff8Read, ActiveTabOutOfRangeSelectsTheFirstSheet)
{
    TStreamBytes s;
    s.Bof(5).Font().XF(true).XF(false).Window1(3).BoundSheet("A").BoundSheet("B").Eof();
    const TBytes selected = TData().U16(0x06B6).U16(0).U16(0).U16(64).U16(0).U16(0).U16(0).U16(0).U16(0).B;
    s.Bof(0x10).Rec(0x023E, TData().U16(0x04B6).Zeros(16)).Eof();
    s.Bof(0x10).Rec(0x023E, selected).Eof();
    auto wb = ReadStreamBytes(s.B);
    EXPECT_EQ(wb->Globals.ActiveTab, 0);
    EXPECT_TRUE(wb->Sheet(0).Window.TabSelected);
    EXPECT_FALSE(wb->Sheet(1).Window.TabSelected);
}

TEST(Biff8Read, ChartAndMacroSheetsKeepTheirPlace)
{
    TStreamBytes s;
    s.Bof(5).Font().XF(true).XF(false).BoundSheet("Chart", 2).BoundSheet("Data").Eof();
    s.Bof(0x20).Bof(0x20).Rec(0x1002, TBytes(8, 0)).Eof().Eof();
    s.Bof(0x10).Number(0, 0, 5).Eof();
    auto wb = ReadStreamBytes(s.B);
    ASSERT_EQ(wb->SheetCount(), 2);
    EXPECT_EQ(wb->Globals.Sheets[1].Name, u"Data");
    EXPECT_EQ(wb->Sheet(1).Cells.Find(0, 0)->Number, 5.0);
}

TEST(Biff8Read, RowLimitSkipsLaterRows)
{
    auto wb = ReadStreamBytes(OneSheet([](TStreamBytes& s) { s.Number(0, 0, 1).Number(5, 0, 2); }), 3);
    EXPECT_TRUE(wb->Sheet(0).Cells.Find(0, 0));
    EXPECT_FALSE(wb->Sheet(0).Cells.Find(5, 0));
}

TEST(Biff8Read, RowsColumnsAndWindow)
{
    auto wb = ReadStreamBytes(OneSheet([](TStreamBytes& s) {
        s.Rec(0x0208,
              TData().U16(2).U16(0).U16(1).U16(0x8000 | 500).U16(0).U16(0).U16(0x0020 | 0x0040 | 0x0080 | 2).U16(2));
        s.Rec(0x0208, TData().U16(2).U16(0).U16(1).U16(300).U16(0).U16(0).U16(0).U16(0));
        s.Rec(0x007D, TData().U16(1).U16(3).U16(4000).U16(2).U16(1).U16(0));
        s.Rec(0x023E, TData().U16(0x02B6 | 0x0008).Zeros(10).U16(150).Zeros(4));
        s.Rec(0x0041, TData().U16(1).U16(2).U16(2).U16(1).U8(0).U8(0));
        s.Rec(0x00E5, TData().U16(1).U16(0).U16(1).U16(0).U16(2));
    }));
    const TSheet& sheet = wb->Sheet(0);
    const TRow* row = sheet.Cells.Row(2);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Record.Height, 500);
    EXPECT_TRUE(row->Record.Hidden);
    EXPECT_TRUE(row->Record.CustomHeight);
    EXPECT_EQ(row->Record.OutlineLevel, 2);
    EXPECT_EQ(row->Record.FormatIndex, 1);
    ASSERT_EQ(sheet.Columns.Items().size(), 1u);
    EXPECT_EQ(sheet.Columns.Items()[0].Width, 4000);
    EXPECT_EQ(sheet.Columns.Items()[0].LastColumn, 3);
    EXPECT_TRUE(sheet.Window.FrozenPanes);
    EXPECT_EQ(sheet.Window.FrozenRows, 2);
    EXPECT_EQ(sheet.Window.FrozenCols, 1);
    EXPECT_EQ(sheet.Window.Zoom, 150);
    EXPECT_TRUE(sheet.Window.TabSelected);
    ASSERT_EQ(sheet.MergedCells.size(), 1u);
    EXPECT_EQ(sheet.MergedCells[0], (TCellRange{0, 0, 1, 2}));
}

TEST(Biff8Read, FormulaCachedResults)
{
    auto wb = ReadStreamBytes(OneSheet([](TStreamBytes& s) {
        s.Rec(0x0006, TData().U16(0).U16(0).U16(1).F64(3.0).U16(0).U32(0).U16(0));
        s.Rec(0x0006, TData().U16(0).U16(1).U16(1).U8(0).Zeros(5).U16(0xFFFF).U16(0).U32(0).U16(0));
        s.Rec(0x0207, TData().Str16("text"));
        s.Rec(0x0006, TData().U16(0).U16(2).U16(1).U8(1).U8(0).U8(1).Zeros(3).U16(0xFFFF).U16(0).U32(0).U16(0));
        s.Rec(0x0006, TData().U16(0).U16(3).U16(1).U8(2).U8(0).U8(0x2A).Zeros(3).U16(0xFFFF).U16(0).U32(0).U16(0));
    }));
    const TCellList& cells = wb->Sheet(0).Cells;
    EXPECT_EQ(cells.Find(0, 0)->Number, 3.0);
    EXPECT_EQ(wb->Globals.SST.Text(cells.Find(0, 1)->SSTIndex), u"text");
    EXPECT_TRUE(cells.Find(0, 2)->Boolean);
    EXPECT_EQ(cells.Find(0, 3)->Error, TFlxFormulaErrorValue::ErrNA);
}

TEST(Biff8Read, FormulaTextsResolveSheetsAndNames)
{
    auto formula = [](TStreamBytes& s, std::uint16_t col, const TBytes& rgce) {
        s.Rec(0x0006, TData()
                          .U16(0)
                          .U16(col)
                          .U16(1)
                          .F64(0)
                          .U16(0)
                          .U32(0)
                          .U16(static_cast<std::uint16_t>(rgce.size()))
                          .Bytes(rgce));
    };
    TStreamBytes g;
    g.Rec(0x01AE, TData().U16(2).U16(0x0401));
    g.Rec(0x0017, TData().U16(1).U16(0).U16(1).U16(1));
    g.Rec(0x0018,
          TData().U16(0).U8(0).U8(5).U16(7).U16(0).U16(0).U32(0).U8(0).Latin("Total").Bytes({0x3A, 0, 0, 0, 0, 0, 0}));
    TStreamBytes s;
    s.Globals({"Data", "Second Sheet"}, g.B);
    s.Bof(0x10);
    formula(s, 0, {0x1E, 1, 0, 0x1E, 2, 0, 0x03});
    formula(s, 1, {0x23, 1, 0, 0, 0});
    formula(s, 2, {0x3A, 0, 0, 0, 0, 0, 0xC0});
    formula(s, 3, {0xFF});  // not understood: the cached result stays
    s.Eof().Bof(0x10).Eof();
    auto wb = ReadStreamBytes(s.B);
    const TCellList& cells = wb->Sheet(0).Cells;
    auto text = [&](std::uint16_t col) {
        const TCell* c = cells.Find(0, col);
        return c && c->Kind == TCellKind::Formula ? cells.Formulas().Text(c->FormulaIndex) : std::u16string(u"?");
    };
    EXPECT_EQ(text(0), u"=1+2");
    EXPECT_EQ(text(1), u"=Total");
    EXPECT_EQ(text(2), u"='Second Sheet'!A1");
    EXPECT_EQ(cells.Find(0, 3)->Kind, TCellKind::Number);
    ASSERT_EQ(wb->Globals.Names.size(), 1u);
    EXPECT_EQ(wb->Globals.Names[0].Name, u"Total");
    EXPECT_EQ(wb->Globals.Names[0].Formula, u"='Second Sheet'!$A$1");
}

TEST(Biff8Read, XfCrcDecidesWhetherXfExtApplies)
{
    // XFEXT giving cell XF 1 an RGB fill colour, an RGB text colour and the minor font scheme.
    const TBytes ext = TData()
                           .U16(0x087D)
                           .Zeros(12)
                           .U16(1)
                           .U16(0)
                           .U16(3)
                           .U16(4)
                           .U16(20)
                           .U16(2)
                           .U16(0)
                           .U8(0x12)
                           .U8(0x34)
                           .U8(0x56)
                           .U8(0xFF)
                           .Zeros(8)
                           .U16(13)
                           .U16(20)
                           .U16(2)
                           .U16(0)
                           .U8(0xAB)
                           .U8(0xCD)
                           .U8(0xEF)
                           .U8(0xFF)
                           .Zeros(8)
                           .U16(14)
                           .U16(5)
                           .U8(2)
                           .B;
    auto read = [&](bool matching) {
        TStreamBytes s;
        s.Bof(5).Font().XF(true).XF(false);
        // Checksum of the two XF records above.
        const std::uint32_t crc = [&] {
            TStreamBytes x;
            x.XF(true).XF(false);
            std::uint32_t c = 0;
            auto entry = [](std::uint32_t i) {
                std::uint32_t v = i << 24;
                for (int b = 0; b < 8; ++b) v = (v & 0x80000000u) ? (v << 1) ^ 0xAFu : v << 1;
                return v;
            };
            for (std::size_t at = 0; at < x.B.size(); at += 24)
                for (std::size_t k = 4; k < 24; ++k) c = (c << 8) ^ entry(((c >> 24) ^ x.B[at + k]) & 0xFF);
            return c;
        }();
        s.Rec(0x087C, TData().U16(0x087C).Zeros(12).U16(2).U32(matching ? crc : crc + 1));
        s.Rec(0x087D, ext);
        s.BoundSheet("S").Eof().Bof(0x10).Eof();
        return ReadStreamBytes(s.B);
    };
    auto applied = read(true);
    const TFlxFillPattern& fill = applied->Globals.Fills[applied->Globals.CellXFs[0].FillIndex];
    EXPECT_EQ(fill.FgColor.ColorType, TColorType::RGB);
    EXPECT_EQ(fill.FgColor.RGB, 0x123456u);
    const TFlxFont& font = applied->Globals.Fonts.ByIndex(applied->Globals.CellXFs[0].FontIndex).Font;
    EXPECT_EQ(font.Color.RGB, 0xABCDEFu);
    EXPECT_EQ(font.Scheme, TFontScheme::Minor);
    // The style XF keeps the plain font.
    EXPECT_EQ(applied->Globals.Fonts.ByIndex(applied->Globals.StyleXFs[0].FontIndex).Font.Color.ColorType,
              TColorType::Automatic);
    auto ignored = read(false);
    EXPECT_NE(ignored->Globals.Fills[ignored->Globals.CellXFs[0].FillIndex].FgColor.ColorType, TColorType::RGB);
    EXPECT_EQ(ignored->Globals.Fonts.ByIndex(ignored->Globals.CellXFs[0].FontIndex).Font.Color.ColorType,
              TColorType::Automatic);
}

TEST(Biff8Read, DefaultsWhenTheGlobalsHoldNothing)
{
    TStreamBytes s;
    s.Bof(5).Eof().Bof(0x10).Number(0, 0, 1).Eof();
    auto wb = ReadStreamBytes(s.B);
    const TWorkbookGlobals& g = wb->Globals;
    EXPECT_EQ(g.Fonts.Count(), 1);
    EXPECT_EQ(g.Fonts.AtPosition(0).Font.Name, u"Arial");
    EXPECT_EQ(g.CellXFs.Count(), 1);
    EXPECT_GE(g.Styles.Find(u"Normal"), 0);
    EXPECT_EQ(wb->SheetCount(), 1);
    EXPECT_EQ(g.Sheets[0].Name, u"Sheet1");
}

}  // namespace
}  // namespace varnex::biff8test
