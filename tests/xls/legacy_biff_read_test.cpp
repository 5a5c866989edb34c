// BIFF5/BIFF7 workbooks and bare BIFF2 to BIFF4 worksheets: hand-made record streams read through their
// BIFF8 rewriting, with 8-bit texts in the file's code page or the caller's encoding, formulas of every
// token form with their cached results, number formats and fonts, and XOR obfuscation.
#include "base/errors.h"
#include "base/utf.h"
#include "facade/xls_file.h"
#include "support/engine_error.h"
#include "xls/crypt/xor_obfuscation.h"
#include "xls/legacy/legacy_biff_reader.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace varnex {
namespace {

using TBytes = std::vector<std::uint8_t>;

class TRecords {
public:
    TRecords& Add(std::uint16_t id, const TBytes& data)
    {
        Put16(Bytes, id);
        Put16(Bytes, static_cast<std::uint16_t>(data.size()));
        Bytes.insert(Bytes.end(), data.begin(), data.end());
        return *this;
    }
    static void Put16(TBytes& b, std::uint16_t v)
    {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    TBytes Bytes;
};

TBytes operator+(TBytes a, const TBytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TBytes U16(std::uint16_t v) { return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)}; }
TBytes Str(std::string_view s) { return TBytes(s.begin(), s.end()); }
TBytes Str8(std::string_view s) { return TBytes{static_cast<std::uint8_t>(s.size())} + Str(s); }
TBytes Str16(std::string_view s) { return U16(static_cast<std::uint16_t>(s.size())) + Str(s); }
TBytes F64(double v)
{
    TBytes b(8);
    std::memcpy(b.data(), &v, 8);
    return b;
}
TBytes Cell(std::uint16_t row, std::uint16_t col, std::uint16_t xf) { return U16(row) + U16(col) + U16(xf); }
TBytes FormulaRecord(std::uint16_t row, const TBytes& result)
{
    return Cell(row, 1, 1) + result + U16(0) + TBytes(4, 0) + U16(3) + TBytes{0x1E, 0x01, 0x00};
}

// A BIFF5 workbook: code page 1251, a custom number format, one worksheet with text, numbers and formulas.
TBytes Biff5Book(bool withFilePass = false)
{
    TRecords r;
    r.Add(0x0809, U16(0x0500) + U16(0x0005) + U16(0) + U16(0));
    if (withFilePass) r.Add(0x002F, TBytes(4, 0));  // filled in by the caller
    r.Add(0x0042, U16(1251));
    const TBytes fontHead = U16(240) + U16(0x0002) + U16(0x7FFF) + U16(700) + U16(0) + TBytes{0, 0, 0, 0};
    r.Add(0x0031, fontHead + Str8("Arial"));
    r.Add(0x041E, U16(164) + Str8("0.000"));
    // XF 0: a style XF; XF 1: a cell XF with font 0, format 164, right aligned, a thin bottom border.
    r.Add(0x00E0, U16(0) + U16(0) + U16(0xFFF5) + TBytes{0x20, 0x00} + TBytes{0x40, 0x20, 0, 0} + TBytes(4, 0));
    r.Add(0x00E0, U16(0) + U16(164) + U16(0x0000) + TBytes{0x03, 0x04} + TBytes{0, 0, 0x40, 0} + TBytes(4, 0));
    r.Add(0x0085, TBytes(4, 0) + TBytes{0, 0} + Str8("\xcb\xe8\xf1\xf2"));  // "Лист"
    r.Add(0x000A, {});
    r.Add(0x0809, U16(0x0500) + U16(0x0010) + U16(0) + U16(0));
    r.Add(0x0204, Cell(0, 0, 1) + Str16("\xcf\xf0\xe8\xe2\xe5\xf2"));  // "Привет"
    r.Add(0x0203, Cell(1, 0, 1) + F64(2.5));
    r.Add(0x027E, Cell(2, 0, 1) + TBytes{0x02, 0x01, 0x00, 0x00});  // RK integer 64
    r.Add(0x0006, FormulaRecord(0, TBytes{0, 0, 0, 0, 0, 0, 0xFF, 0xFF}));
    r.Add(0x0207, Str16("\xe4\xe0"));  // "да"
    r.Add(0x0006, FormulaRecord(1, TBytes{1, 0, 1, 0, 0, 0, 0xFF, 0xFF}));
    r.Add(0x0006, FormulaRecord(2, TBytes{2, 0, 7, 0, 0, 0, 0xFF, 0xFF}));
    r.Add(0x0006, FormulaRecord(3, F64(-4.25)));
    r.Add(0x00D6, Cell(4, 0, 1) + Str16("rich") + TBytes{1, 0, 0});
    r.Add(0x000A, {});
    return r.Bytes;
}

std::unique_ptr<TXlsFile> ReadBiff5(const TBytes& book, const legacy::TLegacyReadOptions& options = {})
{
    biff8::TMemoryBiffSource source(book);
    auto file = std::make_unique<TXlsFile>();
    file->ReplaceWorkbook(legacy::ReadBiff5WorkbookStream(source, options), TWorkbookFormat::Xls, u"book.xls");
    return file;
}

using varnex::testing::EngineErrorOf;

TEST(LegacyBiff5, CellsTextsFormatsAndFormulaResults)
{
    auto file = ReadBiff5(Biff5Book());
    ASSERT_EQ(file->SheetCount(), 1);
    EXPECT_EQ(file->SheetName(), u"\u041b\u0438\u0441\u0442");
    EXPECT_EQ(file->GetCellValue(1, 1).String.Text, u"\u041f\u0440\u0438\u0432\u0435\u0442");
    EXPECT_EQ(file->GetCellValue(2, 1).Number, 2.5);
    EXPECT_EQ(file->GetCellValue(3, 1).Number, 64);
    EXPECT_EQ(file->GetCellValue(5, 1).String.Text, u"rich");
    // Formulas with their cached results: text from STRING, boolean, error, number.
    for (int row = 1; row <= 4; ++row) {
        EXPECT_EQ(file->GetCellValue(row, 2).Kind, TCellType::Formula);
        EXPECT_EQ(file->GetCellValue(row, 2).Formula, u"=1");
    }
    EXPECT_EQ(file->GetCellValue(1, 2).FormulaResult, TFormulaResult::FromString(u"\u0434\u0430"));
    EXPECT_EQ(file->GetCellValue(2, 2).FormulaResult, TFormulaResult::FromBoolean(true));
    EXPECT_EQ(file->GetCellValue(3, 2).FormulaResult.Kind, TFormulaResultKind::Error);
    EXPECT_EQ(file->GetCellValue(4, 2).FormulaResult, TFormulaResult::FromNumber(-4.25));
    // The cell XF in its BIFF5 layout: font, number format, alignment, border.
    const TFlxFormat format = file->GetFormat(file->GetCellFormat(2, 1));
    EXPECT_EQ(format.Format, u"0.000");
    EXPECT_EQ(format.Font.Name, u"Arial");
    EXPECT_EQ(format.Font.Size20, 240);
    EXPECT_TRUE(format.Font.Style & TFlxFontStyles::Bold);
    EXPECT_TRUE(format.Font.Style & TFlxFontStyles::Italic);
    EXPECT_EQ(static_cast<int>(format.HAlignment), static_cast<int>(THFlxAlignment::Right));
}

// A record with id 0 and data (the oldest DIMENSIONS) is not the end of the stream; without CODEPAGE the
// texts are read in the default code page.
TEST(LegacyBiff5, RecordZeroWithDataDoesNotEndTheSheet)
{
    TRecords r;
    r.Add(0x0809, U16(0x0500) + U16(0x0005) + U16(0) + U16(0));
    r.Add(0x0031, U16(200) + U16(0) + U16(0x7FFF) + U16(400) + U16(0) + TBytes{0, 0, 0, 0} + Str8("Arial"));
    r.Add(0x00E0, U16(0) + U16(0) + U16(0xFFF5) + TBytes{0x20, 0x00} + TBytes{0x40, 0x20, 0, 0} + TBytes(4, 0));
    r.Add(0x00E0, U16(0) + U16(0) + U16(0x0000) + TBytes{0x20, 0x00} + TBytes{0x40, 0x20, 0, 0} + TBytes(4, 0));
    r.Add(0x0085, TBytes(4, 0) + TBytes{0, 0} + Str8("MISSING"));
    r.Add(0x000A, {});
    r.Add(0x0809, U16(0x0500) + U16(0x0010) + U16(0) + U16(0));
    r.Add(0x0000, U16(0) + U16(2) + U16(0) + U16(1) + U16(0));
    r.Add(0x0204, Cell(0, 0, 1) + Str16("caf\xe9"));
    r.Add(0x0203, Cell(1, 0, 1) + F64(7));
    r.Add(0x000A, {});
    r.Bytes.insert(r.Bytes.end(), 8, 0);  // padding after the last record
    auto file = ReadBiff5(r.Bytes);
    EXPECT_EQ(file->SheetName(), u"MISSING");
    EXPECT_EQ(file->GetCellValue(1, 1).String.Text, u"caf\u00e9");
    EXPECT_EQ(file->GetCellValue(2, 1).Number, 7);
}

TEST(LegacyBiff5, EncodingPassedToOpenWins)
{
    legacy::TLegacyReadOptions options;
    options.EncodingName = "KOI8-R";
    auto file = ReadBiff5(Biff5Book(), options);
    // The same bytes in KOI8-R.
    EXPECT_EQ(file->GetCellValue(1, 1).String.Text, u"\u043e\u041f\u0425\u0411\u0415\u0420");
    options.EncodingName = "NO-SUCH-ENCODING";
    EXPECT_EQ(EngineErrorOf([&] { ReadBiff5(Biff5Book(), options); }), adapter_error::UnsupportedEncoding);
}

TEST(LegacyBiff5, XorObfuscatedBook)
{
    const std::string password = "ab12c";
    TBytes book = Biff5Book(true);
    // FILEPASS after the 12-byte BOF record: key and verifier.
    const std::uint16_t key = XorObfuscationKey(password);
    const std::uint16_t verifier = XorPasswordVerifier(password);
    book[16] = static_cast<std::uint8_t>(key);
    book[17] = static_cast<std::uint8_t>(key >> 8);
    book[18] = static_cast<std::uint8_t>(verifier);
    book[19] = static_cast<std::uint8_t>(verifier >> 8);
    const auto array = XorObfuscationArray(password);
    std::size_t pos = 20;
    while (pos + 4 <= book.size()) {
        const std::uint16_t id = static_cast<std::uint16_t>(book[pos] | (book[pos + 1] << 8));
        const std::size_t length = book[pos + 2] | (book[pos + 3] << 8);
        const std::size_t data = pos + 4;
        if (id != 0x0809) {
            for (std::size_t i = id == 0x0085 ? 4 : 0; i < length; ++i) {
                const auto v = static_cast<std::uint8_t>((book[data + i] << 5) | (book[data + i] >> 3));
                book[data + i] = static_cast<std::uint8_t>(v ^ array[(data + length + i) & 15]);
            }
        }
        pos = data + length;
    }
    legacy::TLegacyReadOptions options;
    options.Password = u"ab12c";
    auto file = ReadBiff5(book, options);
    EXPECT_EQ(file->GetCellValue(1, 1).String.Text, u"\u041f\u0440\u0438\u0432\u0435\u0442");
    EXPECT_EQ(file->GetCellValue(2, 1).Number, 2.5);
    options.Password = u"wrong";
    EXPECT_EQ(EngineErrorOf([&] { ReadBiff5(book, options); }), adapter_error::InvalidPassword);
}

// A bare BIFF2 worksheet, opened from a file by content: its sheet takes the file's name.
TEST(LegacyBareBiff, Biff2WorksheetOpensByContent)
{
    TRecords r;
    r.Add(0x0009, U16(0x0002) + U16(0x0010));
    r.Add(0x0031, U16(200) + U16(0x0001) + Str8("Courier"));
    r.Add(0x001E, Str8("General"));
    r.Add(0x001E, Str8("0.0%"));
    r.Add(0x0043, TBytes{0, 0, 0, 0});
    r.Add(0x0043, TBytes{0, 0, 1, 0});
    r.Add(0x0004, U16(0) + U16(0) + TBytes{1, 0, 0} + Str8("h\xe9llo"));
    r.Add(0x0003, U16(1) + U16(0) + TBytes{1, 0, 0} + F64(0.5));
    r.Add(0x0002, U16(2) + U16(0) + TBytes{0, 0, 0} + U16(7));
    r.Add(0x0005, U16(3) + U16(0) + TBytes{0, 0, 0} + TBytes{1, 0});
    r.Add(0x0044, U16(1));
    r.Add(0x0004, U16(4) + U16(1) + TBytes{63, 0, 0} + Str8("via IXFE"));
    r.Add(0x0006, U16(5) + U16(0) + TBytes{0, 0, 0} + F64(9) + TBytes{0, 1, 0x1E});
    r.Add(0x000A, {});
    const std::string path = ::testing::TempDir() + "old data.xls";
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(r.Bytes.data()), static_cast<std::streamsize>(r.Bytes.size()));
    }
    TXlsFile file;
    file.Open(FromUtf8(path));
    std::remove(path.c_str());
    ASSERT_EQ(file.SheetCount(), 1);
    EXPECT_EQ(file.SheetName(), u"old data");
    EXPECT_EQ(file.GetCellValue(1, 1).String.Text, u"h\u00e9llo");
    EXPECT_EQ(file.GetCellValue(2, 1).Number, 0.5);
    EXPECT_EQ(file.GetFormat(file.GetCellFormat(2, 1)).Format, u"0.0%");
    EXPECT_EQ(file.GetFormat(file.GetCellFormat(2, 1)).Font.Name, u"Courier");
    EXPECT_EQ(file.GetCellValue(3, 1).Number, 7);
    EXPECT_TRUE(file.GetCellValue(4, 1).Boolean);
    EXPECT_EQ(file.GetCellValue(5, 2).String.Text, u"via IXFE");
    EXPECT_EQ(file.GetFormat(file.GetCellFormat(5, 2)).Format, u"0.0%");
    EXPECT_EQ(file.GetCellValue(6, 1).Number, 9);
}

// The encoding given to Open decides the 8-bit texts; without one the format's default code page does.
TEST(LegacyBareBiff, EncodingGivenToOpen)
{
    TRecords r;
    r.Add(0x0009, U16(0x0002) + U16(0x0010));
    r.Add(0x0004, U16(0) + U16(0) + TBytes{0, 0, 0} + Str8("\x80 5"));
    r.Add(0x000A, {});
    const std::string path = ::testing::TempDir() + "euro.xls";
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(r.Bytes.data()), static_cast<std::streamsize>(r.Bytes.size()));
    }
    TXlsFile file;
    file.Open(FromUtf8(path));
    EXPECT_EQ(file.GetCellValue(1, 1).String.Text, u"\u20ac 5");
    file.Open(FromUtf8(path), TWorkbookFormat::Automatic, u'\t', 1, 1, {}, TTextEncoding::Latin1, false);
    EXPECT_EQ(file.GetCellValue(1, 1).String.Text, u"\u0080 5");
    std::remove(path.c_str());
}

// Gnumeric writes MERGEDCELLS into its BIFF7 files, in the BIFF8 layout.
TEST(LegacyBiff5, MergedCellsKept)
{
    TBytes book = Biff5Book();
    TRecords merged;
    merged.Add(0x00E5, U16(1) + U16(3) + U16(3) + U16(0) + U16(1));  // A4:B4
    book.insert(book.end() - 4, merged.Bytes.begin(), merged.Bytes.end());
    auto file = ReadBiff5(book);
    const auto& cells = file->Workbook().Sheet(0).MergedCells;
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].FirstRow, 3);
    EXPECT_EQ(cells[0].LastRow, 3);
    EXPECT_EQ(cells[0].FirstCol, 0);
    EXPECT_EQ(cells[0].LastCol, 1);
}

// A record whose continued data passes what one BIFF8 record holds is refused, never cut or wrapped.
TEST(LegacyBiff5, ContinuedDataBeyondTheRecordLimit)
{
    TBytes book = Biff5Book();
    TRecords colInfo;
    colInfo.Add(0x007D, TBytes(12, 0));
    for (int i = 0; i < 8; ++i) colInfo.Add(0x003C, TBytes(8224, 0));
    book.insert(book.end() - 4, colInfo.Bytes.begin(), colInfo.Bytes.end());
    biff8::TMemoryBiffSource source(book);
    EXPECT_EQ(EngineErrorOf([&] { legacy::TranslateBiff5Stream(source, {}); }), adapter_error::FileInvalid);
}

// BIFF4: two-byte XF numbers, FORMAT with its two leading bytes, FORMULA 0x0406, a cut-off stream.
TEST(LegacyBareBiff, Biff4WorksheetAndDamage)
{
    TRecords r;
    r.Add(0x0409, U16(0x0000) + U16(0x0010) + U16(0));
    r.Add(0x0231, U16(220) + U16(0x0002) + U16(0x7FFF) + Str8("Times"));
    r.Add(0x041E, U16(0) + Str8("General"));
    r.Add(0x041E, U16(0) + Str8("yyyy-mm-dd"));
    r.Add(0x0443, TBytes{0, 0, 0xF5, 0xFF, 0, 0} + TBytes(6, 0));
    r.Add(0x0443, TBytes{0, 1, 0x00, 0x00, 0x02, 0} + TBytes(6, 0));
    r.Add(0x0203, Cell(0, 0, 1) + F64(36000));
    r.Add(0x0204, Cell(0, 1, 0) + Str16("text"));
    r.Add(0x0406, Cell(1, 0, 0) + TBytes{0, 0, 0, 0, 0, 0, 0xFF, 0xFF} + U16(0) + U16(3) + TBytes{0x1E, 1, 0});
    r.Add(0x0207, Str16("cached"));
    const TBytes full = r.Bytes;
    biff8::TMemoryBiffSource source(full);
    legacy::TLegacyReadOptions options;
    options.SheetName = u"Four";
    TXlsFile file;
    file.ReplaceWorkbook(legacy::ReadBareBiffStream(source, options), TWorkbookFormat::Xls, u"four.xls");
    EXPECT_EQ(file.SheetName(), u"Four");
    EXPECT_EQ(file.GetCellValue(1, 1).Number, 36000);
    EXPECT_EQ(file.GetFormat(file.GetCellFormat(1, 1)).Format, u"yyyy-mm-dd");
    EXPECT_EQ(file.GetFormat(file.GetCellFormat(1, 1)).Font.Name, u"Times");
    EXPECT_EQ(file.GetCellValue(1, 2).String.Text, u"text");
    EXPECT_EQ(file.GetCellValue(2, 1).Formula, u"=1");
    EXPECT_EQ(file.GetCellValue(2, 1).FormulaResult, TFormulaResult::FromString(u"cached"));

    // Every cut of the stream reads or fails with a numbered error.
    for (std::size_t size = 0; size < full.size(); ++size) {
        const TBytes cut(full.begin(), full.begin() + size);
        biff8::TMemoryBiffSource part(cut);
        try {
            legacy::ReadBareBiffStream(part, options);
        } catch (const TAdapterError&) {}
    }
}

// ---- Formula tokens of the older versions, read through their BIFF8 form into formula text ----

TBytes Zeros(std::size_t n) { return TBytes(n, 0); }

// tRef3d/tArea3d of BIFF5: a negative EXTERNSHEET number for this workbook, 8 unused bytes, first and last sheet.
TBytes Sheets3d(std::uint16_t first, std::uint16_t last) { return U16(0xFFFF) + Zeros(8) + U16(first) + U16(last); }

struct TTokenCase {
    const char* What;
    TBytes Rgce;
    TBytes Rgcb;
    std::u16string Text;  // empty: the formula is not understood and the cell keeps its cached result
};

TBytes Biff5FormulaRecord(std::uint16_t row, std::uint16_t col, const TBytes& rgce, const TBytes& rgcb = {})
{
    return Cell(row, col, 0) + F64(42) + U16(0) + Zeros(4) + U16(static_cast<std::uint16_t>(rgce.size())) + rgce + rgcb;
}

// A BIFF5 book with the sheets "Data" and "Other Sheet", the name "Total", and one formula per row of Data.
TBytes Biff5FormulaBook(const std::vector<TTokenCase>& cases, const std::function<void(TRecords&)>& more = {})
{
    TRecords r;
    r.Add(0x0809, U16(0x0500) + U16(0x0005) + U16(0) + U16(0));
    // NAME "Total" = Data!$A$1:$A$5, in the BIFF5 layout.
    const TBytes total = TBytes{0x3B} + Sheets3d(0, 0) + U16(0) + U16(4) + TBytes{0, 0};
    r.Add(0x0018, U16(0) + TBytes{0, 5} + U16(static_cast<std::uint16_t>(total.size())) + U16(0) + U16(0) + Zeros(4) +
                      Str("Total") + total);
    r.Add(0x0085, Zeros(6) + Str8("Data"));
    r.Add(0x0085, Zeros(6) + Str8("Other Sheet"));
    r.Add(0x000A, {});
    r.Add(0x0809, U16(0x0500) + U16(0x0010) + U16(0) + U16(0));
    for (std::size_t i = 0; i < cases.size(); ++i)
        r.Add(0x0006, Biff5FormulaRecord(static_cast<std::uint16_t>(i), 0, cases[i].Rgce, cases[i].Rgcb));
    if (more) more(r);
    r.Add(0x000A, {});
    r.Add(0x0809, U16(0x0500) + U16(0x0010) + U16(0) + U16(0));
    r.Add(0x000A, {});
    return r.Bytes;
}

void ExpectFormulaTexts(TXlsFile& file, const std::vector<TTokenCase>& cases)
{
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].What);
        const TCellValue cell = file.GetCellValue(static_cast<int>(i) + 1, 1);
        if (cases[i].Text.empty()) {
            EXPECT_EQ(cell.Kind, TCellType::Number);
            EXPECT_EQ(cell.Number, 42);
        } else {
            EXPECT_EQ(cell.Kind, TCellType::Formula);
            EXPECT_EQ(cell.Formula, cases[i].Text);
            EXPECT_EQ(cell.FormulaResult, TFormulaResult::FromNumber(42));
        }
    }
}

TEST(LegacyFormulas, Biff5TokensReadAsFormulaText)
{
    const std::vector<TTokenCase> cases = {
        // References: relative flags in the row field, an 8-bit column.
        {"relative cell", {0x44, 0x00, 0xC0, 0x00}, {}, u"=A1"},
        {"absolute cell", {0x44, 0x05, 0x00, 0x02}, {}, u"=$C$6"},
        {"mixed cells", {0x44, 0x05, 0x80, 0x02, 0x44, 0x05, 0x40, 0x02, 0x03}, {}, u"=$C6+C$6"},
        {"area", {0x25, 0x00, 0xC0, 0x03, 0xC0, 0x00, 0x01}, {}, u"=A1:B4"},
        {"every row of the older grid", {0x25, 0x00, 0x00, 0xFF, 0x3F, 0x02, 0x02}, {}, u"=$C:$C"},
        {"whole row", {0x25, 0x00, 0x80, 0x00, 0x80, 0x00, 0xFF}, {}, u"=1:1"},
        {"3-D cell", TBytes{0x5A} + Sheets3d(1, 1) + TBytes{0x00, 0xC0, 0x00}, {}, u"='Other Sheet'!A1"},
        {"3-D area over two sheets",
         TBytes{0x3B} + Sheets3d(0, 1) + TBytes{0, 0, 1, 0, 0, 1},
         {},
         u"='Data:Other Sheet'!$A$1:$B$2"},
        {"deleted sheet", TBytes{0x5A} + Sheets3d(0xFFFF, 0xFFFF) + TBytes{0, 0, 0}, {}, u"=#REF!"},
        {"reference errors", {0x2A, 0, 0, 0, 0x2B, 0, 0, 0, 0, 0, 0, 0x03}, {}, u"=#REF!+#REF!"},
        {"defined name", TBytes{0x43} + U16(1) + Zeros(12), {}, u"=Total"},
        // Constants: an 8-bit string in the code page, booleans, errors, numbers, arrays.
        {"string", {0x17, 0x02, 'h', 0xE9}, {}, u"=\"h\u00e9\""},
        {"boolean and error", {0x1D, 0x01, 0x1C, 0x07, 0x03}, {}, u"=TRUE+#DIV/0!"},
        {"number", TBytes{0x1F} + F64(1.5), {}, u"=1.5"},
        {"array constant", TBytes{0x60} + Zeros(7), TBytes{2, 1, 0, 0x01} + F64(1) + TBytes{0x02, 1, 'x'},
         u"={1,\"x\"}"},
        // Operators and functions.
        {"precedence", {0x1E, 1, 0, 0x1E, 2, 0, 0x1E, 3, 0, 0x05, 0x03}, {}, u"=1+2*3"},
        {"unary and percent", {0x1E, 5, 0, 0x13, 0x14}, {}, u"=-5%"},
        {"union in parentheses", {0x29, 0x09, 0x00, 0x24, 0, 0xC0, 0, 0x24, 1, 0xC0, 0, 0x10, 0x15}, {}, u"=(A1,A2)"},
        {"intersection with its areas",
         TBytes{0x26} + Zeros(4) + U16(15) + TBytes{0x25, 0, 0xC0, 1, 0xC0, 0, 1} +
             TBytes{0x25, 0, 0xC0, 1, 0xC0, 1, 2, 0x0F},
         U16(1) + TBytes{0, 0, 1, 0, 1, 1}, u"=A1:B2 B1:C2"},
        {"fixed arguments", {0x1E, 2, 0, 0x41, 0x18, 0x00}, {}, u"=ABS(2)"},
        {"variable arguments", {0x1E, 1, 0, 0x16, 0x42, 0x02, 0x04, 0x00}, {}, u"=SUM(1,)"},
        {"SUM of one area", {0x25, 0, 0xC0, 2, 0xC0, 0, 0, 0x19, 0x10, 0, 0}, {}, u"=SUM(A1:A3)"},
        {"IF with jumps",
         {0x1D, 1, 0x19, 0x02, 7, 0, 0x1E, 1, 0, 0x19, 0x08, 6, 0, 0x1E, 2, 0, 0x19, 0x08, 3, 0, 0x42, 3, 1, 0},
         {},
         u"=IF(TRUE,1,2)"},
        {"CHOOSE with its jump table",
         {0x1E, 1,    0,  0x19, 0x04, 2, 0, 6,    0,    13, 0, 20,   0, 0x1E, 5, 0,
          0x19, 0x08, 10, 0,    0x1E, 6, 0, 0x19, 0x08, 3,  0, 0x42, 3, 100,  0},
         {},
         u"=CHOOSE(1,5,6)"},
        // What has no BIFF8 form, or is damaged, leaves the cached value.
        {"other workbook", TBytes{0x5A, 0x01, 0x00} + Zeros(12) + TBytes{0, 0xC0, 0}, {}, u""},
        {"external name", TBytes{0x39} + Zeros(24), {}, u""},
        {"cut short", {0x1E, 0x01}, {}, u""},
        {"unknown token", {0xFF}, {}, u""},
        {"array larger than its data", TBytes{0x60} + Zeros(7), TBytes{0, 0xFF, 0xFF, 0x01}, u""},
        {"string longer than the expression", {0x17, 0x09, 'a'}, {}, u""},
    };
    auto file = ReadBiff5(Biff5FormulaBook(cases));
    ExpectFormulaTexts(*file, cases);
    EXPECT_EQ(file->GetNamedRange(1).Formula, u"=Data!$A$1:$A$5");
}

// A shared formula's relative references are offsets: 14-bit signed rows, 8-bit signed columns.
TEST(LegacyFormulas, Biff5SharedFormulaOffsets)
{
    auto file = ReadBiff5(Biff5FormulaBook({}, [](TRecords& r) {
        const TBytes anchor = {0x01, 1, 0, 1, 0};
        r.Add(0x0006, Biff5FormulaRecord(1, 1, anchor));
        r.Add(0x04BC, U16(1) + U16(2) + TBytes{1, 1, 0, 2} + U16(4) + TBytes{0x4C, 0xFF, 0xFF, 0xFF});
        r.Add(0x0006, Biff5FormulaRecord(2, 1, anchor));
    }));
    EXPECT_EQ(file->GetCellValue(2, 2).Formula, u"=A1");
    EXPECT_EQ(file->GetCellValue(3, 2).Formula, u"=A2");
}

// Add-in functions are called through a name of the sheet's EXTERNSHEET list of add-ins; names of other lists
// (another workbook, this one) are not translated.
TEST(LegacyFormulas, Biff5AddInFunctionsThroughExternalNames)
{
    const auto call = [](std::uint16_t list, std::uint16_t index) {
        return TBytes{0x39} + U16(list) + Zeros(8) + U16(index) + Zeros(12) +
               TBytes{0x44, 0x00, 0xC0, 0x00, 0x1E, 0x01, 0x00, 0x42, 0x03, 0xFF, 0x00};
    };
    auto file = ReadBiff5(Biff5FormulaBook({}, [&](TRecords& r) {
        r.Add(0x0017, TBytes{1, 0x04});  // this workbook
        r.Add(0x0023, Zeros(6) + Str8("Local"));
        r.Add(0x0017, TBytes{1, 0x3A});  // add-in functions
        r.Add(0x0023, Zeros(6) + Str8("EDATE"));
        r.Add(0x0023, Zeros(6) + Str8("MYADDIN"));
        r.Add(0x0006, Biff5FormulaRecord(0, 1, call(2, 1)));
        r.Add(0x0006, Biff5FormulaRecord(1, 1, call(0xFFFE, 2)));
        r.Add(0x0006, Biff5FormulaRecord(2, 1, call(1, 1)));
        r.Add(0x0006, Biff5FormulaRecord(3, 1, call(2, 3)));
    }));
    EXPECT_EQ(file->GetCellValue(1, 2).Formula, u"=EDATE(A1,1)");
    EXPECT_EQ(file->GetCellValue(2, 2).Formula, u"=MYADDIN(A1,1)");
    EXPECT_EQ(file->GetCellValue(3, 2).Kind, TCellType::Number);
    EXPECT_EQ(file->GetCellValue(4, 2).Kind, TCellType::Number);
}

// Each truncation of a book with formulas of every kind reads or fails with a numbered error.
TEST(LegacyFormulas, Biff5CutsReadOrFail)
{
    const TBytes full = Biff5FormulaBook({{"3-D", TBytes{0x3B} + Sheets3d(0, 1) + TBytes{0, 0, 1, 0, 0, 1}, {}, u""},
                                          {"array", TBytes{0x60} + Zeros(7), TBytes{1, 1, 0, 0x02, 1, 'x'}, u""},
                                          {"name", TBytes{0x43} + U16(1) + Zeros(12), {}, u""}});
    for (std::size_t size = 0; size < full.size(); ++size) {
        const TBytes cut(full.begin(), full.begin() + size);
        try {
            ReadBiff5(cut);
        } catch (const TAdapterError&) {}
    }
}

// Bare BIFF2 to BIFF4 worksheets: one-byte function numbers in BIFF2 and BIFF3, one-byte attribute data and
// sub-expression sizes and shorter array constant tokens in BIFF2.
TEST(LegacyFormulas, OlderVersionsTokenForms)
{
    const auto read = [](std::uint16_t bof, const std::function<void(TRecords&)>& cells) {
        TRecords r;
        r.Add(bof, U16(0) + U16(0x0010) + (bof == 0x0009 ? TBytes{} : U16(0)));
        cells(r);
        r.Add(0x000A, {});
        biff8::TMemoryBiffSource source(r.Bytes);
        auto file = std::make_unique<TXlsFile>();
        file->ReplaceWorkbook(legacy::ReadBareBiffStream(source, {}), TWorkbookFormat::Xls, u"old.xls");
        return file;
    };
    const TBytes sumOfArea = {0x25, 0, 0xC0, 2, 0xC0, 0, 0};
    const TBytes intersection = {0x25, 0, 0xC0, 1, 0xC0, 0, 1, 0x25, 0, 0xC0, 1, 0xC0, 1, 2, 0x0F};  // A1:B2 B1:C2
    // BIFF2: cell attributes, 8-bit option flags and size.
    auto biff2 = read(0x0009, [&](TRecords& r) {
        const auto formula = [&](std::uint16_t row, const TBytes& rgce) {
            r.Add(0x0006, U16(row) + U16(0) + TBytes{0, 0, 0} + F64(1) +
                              TBytes{0, static_cast<std::uint8_t>(rgce.size())} + rgce);
        };
        formula(0, sumOfArea + TBytes{0x19, 0x10, 0});
        formula(1, {0x1E, 2, 0, 0x41, 0x18, 0x1E, 3, 0, 0x42, 1, 0x04, 0x03});
        formula(2, {0x1E, 1, 0, 0x19, 0x04, 1, 4, 9, 0x1E, 5, 0, 0x19, 0x08, 3, 0x42, 2, 100});
        formula(3, {0x1A, 0, 0, 0, 0});  // a token of other workbooks
        // An intersection whose value was kept: a one-byte sub-expression size, then the areas after the tokens.
        const TBytes isect = TBytes{0x26} + Zeros(4) + TBytes{15} + intersection;
        r.Add(0x0006, U16(4) + U16(0) + TBytes{0, 0, 0} + F64(1) + TBytes{0, static_cast<std::uint8_t>(isect.size())} +
                          isect + U16(1) + TBytes{0, 0, 1, 0, 1, 1});
        // An array constant: 6 unused bytes in the token.
        const TBytes array = TBytes{0x60} + Zeros(6) + TBytes{0x41, 0x18};
        r.Add(0x0006, U16(5) + U16(0) + TBytes{0, 0, 0} + F64(1) + TBytes{0, static_cast<std::uint8_t>(array.size())} +
                          array + TBytes{1, 1, 0, 0x01} + F64(-2));
    });
    EXPECT_EQ(biff2->GetCellValue(1, 1).Formula, u"=SUM(A1:A3)");
    EXPECT_EQ(biff2->GetCellValue(2, 1).Formula, u"=ABS(2)+SUM(3)");
    EXPECT_EQ(biff2->GetCellValue(3, 1).Formula, u"=CHOOSE(1,5)");
    EXPECT_EQ(biff2->GetCellValue(4, 1).Kind, TCellType::Number);
    EXPECT_EQ(biff2->GetCellValue(5, 1).Formula, u"=A1:B2 B1:C2");
    EXPECT_EQ(biff2->GetCellValue(6, 1).Formula, u"=ABS({-2})");
    // BIFF3: 16-bit XF, flags and size; one-byte function numbers.
    auto biff3 = read(0x0209, [&](TRecords& r) {
        const TBytes rgce = {0x1E, 2, 0, 0x21, 0x18, 0x19, 0x01, 0, 0};
        r.Add(0x0206, Cell(0, 0, 0) + F64(2) + U16(0) + U16(static_cast<std::uint16_t>(rgce.size())) + rgce);
        // A reference computed by a sub-expression, its size in two bytes from BIFF3 on.
        const TBytes memFunc = TBytes{0x29} + U16(15) + intersection;
        r.Add(0x0206, Cell(1, 0, 0) + F64(2) + U16(0) + U16(static_cast<std::uint16_t>(memFunc.size())) + memFunc);
    });
    EXPECT_EQ(biff3->GetCellValue(1, 1).Formula, u"=ABS(2)");
    EXPECT_EQ(biff3->GetCellValue(2, 1).Formula, u"=A1:B2 B1:C2");
    // BIFF4: two-byte function numbers, array constants with counts.
    auto biff4 = read(0x0409, [&](TRecords& r) {
        const TBytes rgce = TBytes{0x60} + Zeros(7) + TBytes{0x41, 0x18, 0x00};
        r.Add(0x0406, Cell(0, 0, 0) + F64(2) + U16(0) + U16(static_cast<std::uint16_t>(rgce.size())) + rgce +
                          TBytes{1, 1, 0, 0x01} + F64(-2));
    });
    EXPECT_EQ(biff4->GetCellValue(1, 1).Formula, u"=ABS({-2})");
}

// Names of bare BIFF2 to BIFF4 worksheets: the NAME layouts of each version (an 8-bit expression size in BIFF2, with
// the size repeated after the expression), their plain references to the one sheet, and the older name token (a NAME
// number and 5 unused bytes in BIFF2, 8 in BIFF3 and BIFF4).
TEST(LegacyFormulas, OlderVersionsNames)
{
    const TBytes total = {0x25, 0, 0, 4, 0, 0, 0};  // $A$1:$A$5
    const TBytes rate = TBytes{0x1F} + F64(0.5);
    const auto nameRecord = [](std::uint16_t bof, std::string_view name, const TBytes& rgce) {
        const auto length = static_cast<std::uint8_t>(name.size());
        const auto size = static_cast<std::uint8_t>(rgce.size());
        if (bof == 0x0009) return U16(0) + TBytes{0, length, size} + Str(name) + rgce + TBytes{size};
        return U16(0) + TBytes{0, length} + U16(size) + Str(name) + rgce;
    };
    for (const std::uint16_t bof : {0x0009, 0x0209, 0x0409}) {
        SCOPED_TRACE(bof);
        const auto name = [bof](std::uint16_t index) {
            return TBytes{0x43} + U16(index) + Zeros(bof == 0x0009 ? 5 : 8);
        };
        const std::vector<TTokenCase> cases = {
            {"defined name", name(1), {}, u"=Total"},
            {"name and number", name(2) + TBytes{0x1E, 1, 0, 0x03}, {}, u"=Rate+1"},
            {"name not read", name(4), {}, u""},
            {"name zero", name(0), {}, u""},
            {"name cut short", {0x43, 0x01, 0x00, 0x00}, {}, u""},
        };
        TRecords r;
        r.Add(bof, U16(0) + U16(0x0010) + (bof == 0x0009 ? TBytes{} : U16(0)));
        const std::uint16_t nameId = bof == 0x0009 ? 0x0018 : 0x0218;
        r.Add(nameId, nameRecord(bof, "Total", total));
        r.Add(nameId, nameRecord(bof, "Rate", rate));
        // A third name whose text and expression pass the end of its record.
        r.Add(nameId, U16(0) + TBytes{0, 200} + (bof == 0x0009 ? TBytes{40} : U16(40)) + Str("C"));
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const auto row = static_cast<std::uint16_t>(i);
            const TBytes& rgce = cases[i].Rgce;
            if (bof == 0x0009)
                r.Add(0x0006, U16(row) + U16(0) + TBytes{0, 0, 0} + F64(42) +
                                  TBytes{0, static_cast<std::uint8_t>(rgce.size())} + rgce);
            else
                r.Add(bof == 0x0209 ? 0x0206 : 0x0406,
                      Cell(row, 0, 0) + F64(42) + U16(0) + U16(static_cast<std::uint16_t>(rgce.size())) + rgce);
        }
        r.Add(0x000A, {});
        biff8::TMemoryBiffSource source(r.Bytes);
        TXlsFile file;
        file.ReplaceWorkbook(legacy::ReadBareBiffStream(source, {}), TWorkbookFormat::Xls, u"old.xls");
        ExpectFormulaTexts(file, cases);
        EXPECT_EQ(file.GetNamedRange(1).Formula, u"=Sheet!$A$1:$A$5");
        EXPECT_EQ(file.GetNamedRange(2).Formula, u"=0.5");
    }
}

// Array formulas of bare BIFF2 to BIFF4 worksheets: each cell of the range points at the first with an anchor token
// (an 8-bit column in BIFF2), and the ARRAY record after the first holds the expression (8-bit fields in BIFF2).
TEST(LegacyFormulas, OlderVersionsArrayFormulas)
{
    const TBytes product = {0x25, 0x00, 0xC0, 0x01, 0xC0, 0, 0, 0x1E, 2, 0, 0x05};  // A1:A2*2
    for (const std::uint16_t bof : {0x0009, 0x0209, 0x0409}) {
        SCOPED_TRACE(bof);
        const bool biff2 = bof == 0x0009;
        const auto size = [biff2](std::size_t n) {
            return biff2 ? TBytes{static_cast<std::uint8_t>(n)} : U16(static_cast<std::uint16_t>(n));
        };
        TRecords r;
        r.Add(bof, U16(0) + U16(0x0010) + (biff2 ? TBytes{} : U16(0)));
        const auto formula = [&](std::uint16_t row, const TBytes& rgce) {
            if (biff2)
                r.Add(0x0006, U16(row) + U16(1) + TBytes{0, 0, 0} + F64(42) + TBytes{0} + size(rgce.size()) + rgce);
            else r.Add(bof == 0x0209 ? 0x0206 : 0x0406, Cell(row, 1, 0) + F64(42) + U16(0) + size(rgce.size()) + rgce);
        };
        const auto anchor = [&](std::uint16_t row) { return TBytes{0x01} + U16(row) + (biff2 ? TBytes{1} : U16(1)); };
        const std::uint16_t arrayId = biff2 ? 0x0021 : 0x0221;
        formula(0, anchor(0));
        r.Add(arrayId, U16(0) + U16(1) + TBytes{1, 1} + size(0) + size(product.size()) + product);
        formula(1, anchor(0));
        // An array whose record is cut short, and one whose expression passes the end of its record.
        formula(2, anchor(2));
        r.Add(arrayId, U16(2) + U16(2) + TBytes{1});
        formula(3, anchor(3));
        r.Add(arrayId, U16(3) + U16(3) + TBytes{1, 1} + size(0) + size(200) + product);
        r.Add(0x000A, {});
        biff8::TMemoryBiffSource source(r.Bytes);
        TXlsFile file;
        file.ReplaceWorkbook(legacy::ReadBareBiffStream(source, {}), TWorkbookFormat::Xls, u"old.xls");
        EXPECT_EQ(file.GetCellValue(1, 2).Formula, u"=A1:A2*2");
        EXPECT_EQ(file.GetCellValue(2, 2).Formula, u"=A1:A2*2");
        EXPECT_EQ(file.GetCellValue(2, 2).FormulaResult, TFormulaResult::FromNumber(42));
        for (const int row : {3, 4}) {
            SCOPED_TRACE(row);
            EXPECT_EQ(file.GetCellValue(row, 2).Kind, TCellType::Number);
            EXPECT_EQ(file.GetCellValue(row, 2).Number, 42);
        }
    }
}

// Each truncation of BIFF2 and BIFF4 worksheets with a name, an array formula, a kept intersection and an array
// constant reads or fails with a numbered error; so does each byte of them set to 0xFF.
TEST(LegacyFormulas, OlderVersionsCutsReadOrFail)
{
    const TBytes intersection = {0x25, 0, 0xC0, 1, 0xC0, 0, 1, 0x25, 0, 0xC0, 1, 0xC0, 1, 2, 0x0F};
    for (const std::uint16_t bof : {0x0009, 0x0409}) {
        const bool biff2 = bof == 0x0009;
        const auto size = [biff2](std::size_t n) {
            return biff2 ? TBytes{static_cast<std::uint8_t>(n)} : U16(static_cast<std::uint16_t>(n));
        };
        TRecords r;
        r.Add(bof, U16(0) + U16(0x0010) + (biff2 ? TBytes{} : U16(0)));
        const TBytes total = {0x25, 0, 0, 4, 0, 0, 0};
        r.Add(biff2 ? 0x0018 : 0x0218, U16(0) + TBytes{0, 5} + size(total.size()) + Str("Total") + total);
        const auto formula = [&](std::uint16_t row, const TBytes& rgce, const TBytes& rgcb = {}) {
            if (biff2)
                r.Add(0x0006,
                      U16(row) + U16(1) + TBytes{0, 0, 0} + F64(42) + TBytes{0} + size(rgce.size()) + rgce + rgcb);
            else r.Add(0x0406, Cell(row, 1, 0) + F64(42) + U16(0) + size(rgce.size()) + rgce + rgcb);
        };
        formula(0, TBytes{0x43} + U16(1) + Zeros(biff2 ? 5 : 8));
        const TBytes anchor = TBytes{0x01} + U16(1) + (biff2 ? TBytes{1} : U16(1));
        formula(1, anchor);
        r.Add(biff2 ? 0x0021 : 0x0221, U16(1) + U16(2) + TBytes{1, 1} + size(0) + size(3) + TBytes{0x1E, 2, 0});
        formula(2, anchor);
        formula(3, TBytes{0x26} + Zeros(4) + size(intersection.size()) + intersection, U16(1) + Zeros(6));
        formula(4, TBytes{0x60} + Zeros(biff2 ? 6 : 7), TBytes{2, 1, 0, 0x01} + F64(1) + TBytes{0x02, 1, 'x'});
        r.Add(0x000A, {});
        const auto read = [](const TBytes& bytes) {
            try {
                biff8::TMemoryBiffSource source(bytes);
                TXlsFile file;
                file.ReplaceWorkbook(legacy::ReadBareBiffStream(source, {}), TWorkbookFormat::Xls, u"old.xls");
                file.GetCellValue(1, 2);
            } catch (const TAdapterError&) {}
        };
        for (std::size_t n = 0; n < r.Bytes.size(); ++n) {
            read(TBytes(r.Bytes.begin(), r.Bytes.begin() + static_cast<std::ptrdiff_t>(n)));
            TBytes changed = r.Bytes;
            changed[n] = 0xFF;
            read(changed);
        }
    }
}

}  // namespace
}  // namespace varnex
