// Worksheet records: row blocks, ROW limits, cell record kinds and grouping, DIMENSIONS, COLINFO,
// page setup and merged cells.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "biff8_test_support.h"
#include "facade/xls_file.h"
#include "xls/biff8/biff8_cells.h"
#include "xls/biff8/biff8_save_data.h"
#include "xls/biff8/biff8_sheet.h"
#include "xls/biff8/biff8_xf.h"

namespace varnex::biff8test {
namespace {

std::vector<TRecord> SheetRecords(const TXlsFile& file, int sheet = 0)
{
    biff8::TSaveData data(file.Workbook());
    biff8::BuildXFOrder(data);
    std::vector<TRecord> records = Written([&](IDataStream& out) { biff8::WriteSheet(out, data, sheet); });
    EXPECT_EQ(biff8::SheetSize(data, sheet), records.back().Offset + 4) << "size pass and write pass disagree";
    return records;
}

// Records from DIMENSIONS up to WINDOW2, as names.
std::string CellPart(const std::vector<TRecord>& records)
{
    std::vector<TRecord> part;
    bool in = false;
    for (const TRecord& r : records) {
        if (r.Id == biff8::rid::DIMENSIONS) in = true;
        else if (r.Id == biff8::rid::WINDOW2) break;
        else if (in) part.push_back(r);
    }
    return Names(part);
}

TEST(Biff8Cells, RowsAreWrittenInBlocksOf32RowRecordsThenTheirCells)
{
    TXlsFile file(1, true);
    for (int r = 1; r <= 41; ++r) file.SetCellValue(r, 1, TCellValue::FromNumber(r + 1.0 / 3));
    std::vector<TRecord> records = SheetRecords(file);
    std::string expected;
    for (int i = 0; i < 32; ++i) expected += "ROW ";
    for (int i = 0; i < 32; ++i) expected += "NUMBER ";
    for (int i = 0; i < 9; ++i) expected += "ROW ";
    for (int i = 0; i < 9; ++i) expected += "NUMBER ";
    expected.pop_back();
    EXPECT_EQ(CellPart(records), expected);
}

TEST(Biff8Cells, AdjacentBlanksAndRkNumbersAreGrouped)
{
    TXlsFile file(1, true);
    int xf = file.AddFormat([&] {
        TFlxFormat f = file.GetFormat(0);
        f.WrapText = true;
        return f;
    }());
    for (int c = 1; c <= 10; ++c) file.SetCellValue(1, c, TCellValue::Empty(), xf);
    file.SetCellValue(2, 1, TCellValue::FromNumber(1));
    file.SetCellValue(2, 2, TCellValue::FromNumber(2.5));
    file.SetCellValue(2, 3, TCellValue::FromNumber(1.0 / 3));  // not RK: NUMBER breaks the run
    file.SetCellValue(2, 4, TCellValue::FromNumber(-7));
    file.SetCellValue(2, 6, TCellValue::FromNumber(8));  // gap: single RK
    file.SetCellValue(2, 7, TCellValue::Empty(), xf);    // single blank
    file.SetCellValue(2, 8, TCellValue::FromBoolean(true));
    file.SetCellValue(2, 9, TCellValue::FromError(TFlxFormulaErrorValue::ErrDiv0));
    std::vector<TRecord> records = SheetRecords(file);
    EXPECT_EQ(CellPart(records), "ROW ROW MULBLANK MULRK NUMBER RK RK BLANK BOOLERR BOOLERR");

    const TBytes mulblank = OfId(records, biff8::rid::MULBLANK)[0].Data;
    ASSERT_EQ(mulblank.size(), 2u + 2u + 10u * 2u + 2u);
    EXPECT_EQ(U16(mulblank, 2), 0);
    EXPECT_EQ(U16(mulblank, 4), 21) << "cell XF 1 is BIFF XF 21 in a new workbook";
    EXPECT_EQ(U16(mulblank, 24), 9);
    const TBytes mulrk = OfId(records, biff8::rid::MULRK)[0].Data;
    EXPECT_EQ(Hex(mulrk), "01 00 00 00 0F 00 06 00 00 00 0F 00 00 00 04 40 01 00");
    std::vector<TRecord> boolerr = OfId(records, biff8::rid::BOOLERR);
    EXPECT_EQ(Hex(boolerr[0].Data), "01 00 07 00 0F 00 01 00");
    EXPECT_EQ(Hex(boolerr[1].Data), "01 00 08 00 0F 00 07 01");
}

TEST(Biff8Cells, RkEncodingIsUsedOnlyWhenItDecodesExactly)
{
    auto decode = [](std::uint32_t rk) {
        double v;
        if (rk & 2) v = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
        else {
            std::uint64_t bits = static_cast<std::uint64_t>(rk & ~3u) << 32;
            std::memcpy(&v, &bits, 8);
        }
        return (rk & 1) ? v / 100 : v;
    };
    struct TCase {
        double Value;
        bool Rk;
    } cases[] = {{0, true},          {1, true},         {-1, true},       {536870911, true},
                 {-536870912, true}, {536870912, true}, {2.5, true},      {0.01, true},
                 {12345.67, true},   {-0.5, true},      {1e300, false},   {0.1, true},
                 {0.3, true},        {1e-300, false},   {1.0 / 3, false}, {123456789012.0, false},
                 {-0.0, true},       {5368709.12, true}};
    for (const TCase& c : cases) {
        std::uint32_t rk = 0;
        bool encoded = biff8::EncodeRK(c.Value, rk);
        EXPECT_EQ(encoded, c.Rk) << c.Value;
        if (encoded) {
            EXPECT_EQ(decode(rk), c.Value) << c.Value;
            EXPECT_EQ(std::signbit(decode(rk)), std::signbit(c.Value)) << c.Value;
        }
    }
}

TEST(Biff8Cells, DimensionsCoverTheUsedRangeWithinBiff8Limits)
{
    struct TCase {
        std::vector<std::pair<int, int>> Cells;  // 1-based
        std::string Dimensions;
    } cases[] = {
        {{}, "00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        {{{3, 2}, {5, 4}}, "02 00 00 00 05 00 00 00 01 00 04 00 00 00"},
        {{{1, 256}}, "00 00 00 00 01 00 00 00 FF 00 00 01 00 00"},
        {{{65536, 1}}, "FF FF 00 00 00 00 01 00 00 00 01 00 00 00"},
    };
    for (const TCase& c : cases) {
        TXlsFile file(1, true);
        for (auto [r, col] : c.Cells) file.SetCellValue(r, col, TCellValue::FromNumber(1));
        std::vector<TRecord> records = SheetRecords(file);
        EXPECT_EQ(Hex(OfId(records, biff8::rid::DIMENSIONS)[0].Data), c.Dimensions);
        if (c.Cells.empty()) {
            EXPECT_TRUE(OfId(records, biff8::rid::ROW).empty());
        }
    }
}

TEST(Biff8Cells, RowRecordsTakeGroupColumnsHeightsAndFormats)
{
    TXlsFile file(1, true);
    file.SetCellValue(6, 3, TCellValue::FromNumber(1));   // row 5, group 0
    file.SetCellValue(7, 8, TCellValue::FromNumber(1));   // row 6, group 0
    file.SetCellValue(20, 5, TCellValue::FromNumber(1));  // row 19, group 1
    file.SetRowHeight(20, 9000);
    file.SetRowHeight(30, 400);  // row without cells but with its own height
    file.SetRowHidden(40, true);
    std::vector<TRecord> rows = OfId(SheetRecords(file), biff8::rid::ROW);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(Hex(rows[0].Data), "05 00 02 00 08 00 FF 00 00 00 00 00 00 01 0F 00") << "default height, XF 15";
    EXPECT_EQ(Hex(rows[2].Data), "13 00 04 00 05 00 00 20 00 00 00 00 40 01 0F 00") << "8192 twips, custom height";
    EXPECT_EQ(U16(rows[3].Data, 0), 29);
    EXPECT_EQ(U16(rows[3].Data, 6), 400);
    EXPECT_EQ(U16(rows[3].Data, 2), 4) << "the span of its 16-row group";
    EXPECT_EQ(U16(rows[3].Data, 4), 5);
    EXPECT_EQ(U16(rows[4].Data, 12) & 0x20, 0x20) << "hidden";
}

TEST(Biff8Cells, StringCellsWriteTheirSharedStringIndex)
{
    TXlsFile file(1, true);
    file.SetCellValue(1, 1, TCellValue::FromString(TRichString{u"first", {}}));
    file.SetCellValue(1, 2, TCellValue::FromString(TRichString{u"second", {}}));
    file.SetCellValue(2, 1, TCellValue::FromString(TRichString{u"first", {}}));
    std::vector<TRecord> labels = OfId(SheetRecords(file), biff8::rid::LABELSST);
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(Hex(labels[0].Data), "00 00 00 00 0F 00 00 00 00 00");
    EXPECT_EQ(Hex(labels[1].Data), "00 00 01 00 0F 00 01 00 00 00");
    EXPECT_EQ(Hex(labels[2].Data), "01 00 00 00 0F 00 00 00 00 00");
}

TEST(Biff8Cells, PageSetupHeaderFooterMarginsAndColumns)
{
    TXlsFile file(1, true);
    file.SetPageHeader(u"&CTitle \u20AC");
    file.SetPrintLandscape(true);
    file.SetPrintHCentered(true);
    file.Workbook().Sheet(0).PageSetup.LeftMargin = 60;
    file.Workbook().Sheet(0).PageSetup.TopMargin = 0.5;
    file.SetColWidth(1, 3657);
    file.SetColWidth(2, 3657);
    file.SetColWidth(4, 1000);
    file.SetColWidth(6, 70000);   // wider than 255 characters: written as 255
    file.SetColWidth(300, 1000);  // beyond column 256: not written
    std::vector<TRecord> records = SheetRecords(file);
    EXPECT_EQ(Hex(OfId(records, biff8::rid::HEADER)[0].Data),
              "09 00 01 26 00 43 00 54 00 69 00 74 00 6C 00 65 00 20 00 AC 20");
    EXPECT_TRUE(OfId(records, biff8::rid::FOOTER)[0].Data.empty());
    EXPECT_EQ(Hex(OfId(records, biff8::rid::HCENTER)[0].Data), "01 00");
    ASSERT_EQ(OfId(records, biff8::rid::LEFTMARGIN).size(), 1u);
    double left;
    std::memcpy(&left, OfId(records, biff8::rid::LEFTMARGIN)[0].Data.data(), 8);
    EXPECT_EQ(left, 49.0);
    EXPECT_TRUE(OfId(records, biff8::rid::RIGHTMARGIN).empty());
    EXPECT_EQ(OfId(records, biff8::rid::TOPMARGIN).size(), 1u);
    const TBytes setup = OfId(records, biff8::rid::SETUP)[0].Data;
    EXPECT_EQ(setup.size(), 34u);
    EXPECT_EQ(Hex(TBytes(setup.begin(), setup.begin() + 16)), "01 00 64 00 01 00 01 00 01 00 00 00 58 02 58 02");
    std::vector<TRecord> cols = OfId(records, biff8::rid::COLINFO);
    ASSERT_EQ(cols.size(), 3u);
    EXPECT_EQ(U16(cols[2].Data, 4), 255 * 256);
    EXPECT_EQ(Hex(cols[0].Data), "00 00 01 00 49 0E 0F 00 00 00 00 00");
    EXPECT_EQ(Hex(cols[1].Data), "03 00 03 00 E8 03 0F 00 00 00 00 00");
}

TEST(Biff8Cells, HeaderOf256CharactersFails)
{
    TXlsFile file(1, true);
    file.SetPageFooter(std::u16string(255, u'f'));
    EXPECT_ENGINE_ERROR(SheetRecords(file), -1);
    file.SetPageFooter(std::u16string(256, u'f'));
    EXPECT_ENGINE_ERROR(SheetRecords(file), adapter_error::HeaderFooterTooLong);
}

TEST(Biff8Cells, MergedCellsSplitAt1026RangesPerRecord)
{
    TXlsFile file(1, true);
    for (int i = 0; i < 1030; ++i) file.MergeCells(i * 2 + 1, 1, i * 2 + 2, 2);
    std::vector<TRecord> merged = OfId(SheetRecords(file), biff8::rid::MERGEDCELLS);
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(U16(merged[0].Data, 0), 1026);
    EXPECT_EQ(merged[0].Data.size(), 2u + 1026u * 8u);
    EXPECT_EQ(U16(merged[1].Data, 0), 4);
    EXPECT_EQ(Hex(TBytes(merged[0].Data.begin() + 2, merged[0].Data.begin() + 10)), "00 00 01 00 00 00 01 00");
}

TEST(Biff8Cells, FrozenPanesWritePaneAndOneSelectionPerPane)
{
    TXlsFile file(1, true);
    TWindowOptions& w = file.Workbook().Sheet(0).Window;
    w.FrozenPanes = true;
    w.FrozenRows = 1;
    std::vector<TRecord> records = SheetRecords(file);
    EXPECT_EQ(Hex(OfId(records, biff8::rid::PANE)[0].Data), "00 00 01 00 01 00 00 00 02 00");
    std::vector<TRecord> selections = OfId(records, biff8::rid::SELECTION);
    ASSERT_EQ(selections.size(), 2u);
    EXPECT_EQ(selections[0].Data[0], 3);
    EXPECT_EQ(selections[1].Data[0], 2);
    EXPECT_EQ(U16(OfId(records, biff8::rid::WINDOW2)[0].Data, 0) & 0x0108, 0x0108);
}

TEST(Biff8Cells, AnAutoFilterWritesItsButtonCountBeforeTheDimensions)
{
    TXlsFile file(1, true);
    file.SetCellValue(1, 2, TCellValue::FromNumber(1));
    EXPECT_TRUE(OfId(SheetRecords(file), biff8::rid::AUTOFILTERINFO).empty());
    file.SetAutoFilter(1, 2, 40, 5);
    const std::vector<TRecord> records = SheetRecords(file);
    const std::vector<TRecord> info = OfId(records, biff8::rid::AUTOFILTERINFO);
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(Hex(info[0].Data), "04 00");
    EXPECT_LT(info[0].Offset, OfId(records, biff8::rid::DIMENSIONS)[0].Offset);
    EXPECT_EQ(file.GetNamedRange(1), (TNamedRange{u"\x0D", 1, u"=Sheet1!$B$1:$E$40", true}));
}

}  // namespace
}  // namespace varnex::biff8test
