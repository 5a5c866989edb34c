// XF numbering, XF data bytes, XFCRC and XFEXT, FONT records.
#include <gtest/gtest.h>

#include "biff8_test_support.h"
#include "facade/xls_file.h"
#include "xls/biff8/biff8_globals.h"
#include "xls/biff8/biff8_style_records.h"
#include "xls/biff8/biff8_xf.h"

namespace varnex::biff8test {
namespace {

// Bit by bit long division by x^32 + 0xAF, most significant bit first, starting from zero.
std::uint32_t ReferenceChecksum(const std::vector<biff8::TXFBytes>& records)
{
    std::uint32_t crc = 0;
    for (const auto& r : records)
        for (std::uint8_t byte : r) {
            crc ^= static_cast<std::uint32_t>(byte) << 24;
            for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0xAFu : crc << 1;
        }
    return crc;
}

TFlxFormat ColoredFormat(TXlsFile& file)
{
    TFlxFormat f = file.GetFormat(0);
    f.Font.Color = TExcelColor::FromRGB(0x123456);
    f.FillPattern.Pattern = TFlxPatternStyle::Solid;
    f.FillPattern.FgColor = TExcelColor::FromRGB(0xFFEE00);
    f.Borders.Top.Style = TFlxBorderStyle::Thin;
    f.Borders.Top.Color = TExcelColor::FromRGB(0x000000);
    return f;
}

TEST(Biff8Xf, NewWorkbookKeepsItsLevelStylesAndNumbersCellXfOneAs21)
{
    TXlsFile file(1, true);
    file.AddFormat(ColoredFormat(file));
    biff8::TSaveData data(file.Workbook());
    biff8::BuildXFOrder(data);
    EXPECT_EQ(data.MadeUpLevelXFs, 0);
    EXPECT_EQ(data.CellXF(0), 15);
    EXPECT_EQ(data.CellXF(1), 21);
    EXPECT_EQ(data.CellXF(-1), 0);
    EXPECT_EQ(data.StyleMap[15], 16);
    EXPECT_EQ(data.XFOrder.size(), 22u);
}

TEST(Biff8Xf, MissingLevelStylesAreMadeUpAndCount)
{
    TWorkbook wb;
    for (int i = 0; i < 6; ++i) {
        TXFRecord style;
        style.IsStyle = true;
        style.Parent = kStyleParent;
        wb.Globals.StyleXFs.Append(style);
    }
    wb.Globals.CellXFs.Append(TXFRecord{});
    wb.Globals.CellXFs.Append([] {
        TXFRecord x;
        x.WrapText = true;
        return x;
    }());
    wb.Globals.Borders.FindOrAdd(TFlxBorders{});
    wb.Globals.Fills.FindOrAdd(TFlxFillPattern{});
    biff8::TSaveData data(wb);
    biff8::BuildXFOrder(data);
    EXPECT_EQ(data.MadeUpLevelXFs, 14);
    EXPECT_EQ(data.CellXF(1), 21);
    EXPECT_EQ(data.StyleMap[1], 16);
    biff8::TXFBytes madeUp = biff8::MadeUpLevelXFData();
    EXPECT_EQ(Hex(TBytes(madeUp.begin(), madeUp.end())), "00 00 00 00 F5 FF 20 00 00 F4 00 00 00 00 00 00 00 00 C0 20");

    wb.Globals.Styles.Add(TStyleRecord{LevelStyleName(1), 2, TBuiltInStyle::RowLevel, 0, false});
    wb.Globals.Styles.Add(TStyleRecord{LevelStyleName(2), 2, TBuiltInStyle::ColLevel, 0, false});
    biff8::TSaveData twice(wb);
    EXPECT_ENGINE_ERROR(biff8::BuildXFOrder(twice), adapter_error::FileInvalid);
}

TEST(Biff8Xf, RgbColoursGetPaletteIndexesAnXfExtAndTheXfCrc)
{
    TXlsFile file(1, true);
    int xf = file.AddFormat(ColoredFormat(file));
    file.SetCellValue(1, 1, TCellValue::FromNumber(1), xf);
    biff8::TSaveData data(file.Workbook());
    biff8::BuildXFOrder(data);
    std::vector<TRecord> records = Written([&](IDataStream& out) { biff8::WriteXFRecords(out, data); });
    std::vector<TRecord> xfs = OfId(records, biff8::rid::XF);
    ASSERT_EQ(xfs.size(), 21u + 1u);
    const TBytes& cell = xfs[21].Data;
    std::uint32_t more = U32(cell, 14);
    EXPECT_EQ((more >> 25) & 1, 1u) << "has-XFEXT bit";
    EXPECT_EQ((more >> 26) & 0x3F, 1u) << "solid fill";
    EXPECT_EQ(U16(cell, 18) & 0x7F, 8 + 5) << "yellow-ish fill: nearest standard entry 6 (FFFF00) is BIFF 13";
    EXPECT_EQ(more & 0x7F, 8u) << "black top border: entry 1, BIFF 8";

    std::vector<TRecord> crc = OfId(records, biff8::rid::XFCRC);
    ASSERT_EQ(crc.size(), 1u);
    std::vector<biff8::TXFBytes> written;
    for (const TRecord& r : xfs) {
        biff8::TXFBytes b{};
        std::copy(r.Data.begin(), r.Data.end(), b.begin());
        written.push_back(b);
    }
    EXPECT_EQ(U16(crc[0].Data, 0), biff8::rid::XFCRC);
    EXPECT_EQ(U16(crc[0].Data, 14), 22);
    EXPECT_EQ(U32(crc[0].Data, 16), ReferenceChecksum(written));
    EXPECT_EQ(biff8::XFChecksum(written), ReferenceChecksum(written));

    std::vector<TRecord> ext = OfId(records, biff8::rid::XFEXT);
    ASSERT_EQ(ext.size(), 1u);
    const TBytes& e = ext[0].Data;
    EXPECT_EQ(U16(e, 14), 21) << "BIFF XF number";
    EXPECT_EQ(U16(e, 18), 3) << "fill foreground, top border, font colour";
    EXPECT_EQ(Hex(TBytes(e.begin() + 20, e.begin() + 40)),
              "04 00 14 00 02 00 00 00 FF EE 00 FF 00 00 00 00 00 00 00 00");
    EXPECT_EQ(U16(e, 40), 7);
    EXPECT_EQ(U16(e, 60), 13);
    EXPECT_EQ(Hex(TBytes(e.begin() + 68, e.begin() + 72)), "12 34 56 FF");
    EXPECT_EQ(e.size(), 20u + 3u * 20u);
}

TEST(Biff8Xf, WorkbookWithoutRgbColoursWritesNoXfCrc)
{
    TXlsFile file(1, true);
    TFlxFormat f = file.GetFormat(0);
    f.Font.Color = TExcelColor::FromIndex(3);
    file.AddFormat(f);
    biff8::TSaveData data(file.Workbook());
    biff8::BuildXFOrder(data);
    std::vector<TRecord> records = Written([&](IDataStream& out) { biff8::WriteXFRecords(out, data); });
    EXPECT_TRUE(OfId(records, biff8::rid::XFCRC).empty());
    EXPECT_TRUE(OfId(records, biff8::rid::XFEXT).empty());
}

TEST(Biff8Xf, BorderStyleWithColourZeroGetsColour64AndAutomaticFillsDependOnThePattern)
{
    TXlsFile file(1, true);
    TFlxFormat f = file.GetFormat(0);
    f.Borders.Left.Style = TFlxBorderStyle::Medium;
    f.FillPattern.Pattern = TFlxPatternStyle::Solid;
    int k = file.AddFormat(f);
    biff8::TSaveData data(file.Workbook());
    biff8::BuildXFOrder(data);
    biff8::TXFBytes b = biff8::XFData(data, file.Workbook().Globals.CellXFs[k], false);
    TBytes bytes(b.begin(), b.end());
    EXPECT_EQ(U32(bytes, 10) & 0xF, 2u);
    EXPECT_EQ((U32(bytes, 10) >> 16) & 0x7F, 64u);
    EXPECT_EQ(U16(bytes, 18), 65 | (64 << 7)) << "solid: automatic foreground 65, background 64";
    EXPECT_EQ(U16(bytes, 4), 0x0001) << "locked, parent Normal (XF 0)";
}

TEST(Biff8Xf, FontsSkipNumberFourAndCarryTheirAttributes)
{
    TXlsFile file(1, true);
    TFlxFont font;
    font.Name = u"Courier New";
    font.Size20 = 280;
    font.Style = TFlxFontStyles::Bold | TFlxFontStyles::Italic | TFlxFontStyles::Subscript;
    font.Underline = TFlxUnderline::Single;
    font.Color = TExcelColor::FromRGB(0xFF0000);
    EXPECT_EQ(file.AddFont(font), 5);
    biff8::TSaveData data(file.Workbook());
    std::vector<TRecord> fonts = Written([&](IDataStream& out) { biff8::WriteFontRecords(out, data); });
    ASSERT_EQ(fonts.size(), 5u);
    EXPECT_EQ(Hex(TBytes(fonts[4].Data.begin(), fonts[4].Data.begin() + 16)),
              "18 01 06 00 0A 00 BC 02 02 00 01 00 00 00 0B 01");
}

TEST(Biff8Xf, FormatNumbersAbove382Fail)
{
    TXlsFile file(1, true);
    file.Workbook().Globals.NumberFormats.Set(382, u"0.0");
    biff8::TSaveData data(file.Workbook());
    EXPECT_ENGINE_ERROR(Written([&](IDataStream& out) { biff8::WriteFormatRecords(out, data); }), -1);
    file.Workbook().Globals.NumberFormats.Set(383, u"0.00");
    biff8::TSaveData more(file.Workbook());
    EXPECT_ENGINE_ERROR(Written([&](IDataStream& out) { biff8::WriteFormatRecords(out, more); }),
                        adapter_error::TooManyNumberFormats);
}

}  // namespace
}  // namespace varnex::biff8test
