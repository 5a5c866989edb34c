// Values outside their type read leniently and counted; writers that emit only what the schema allows
// whatever the model holds; and the real workbooks of ../shared/real-files, when that folder is there.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/errors.h"
#include "facade/format_io.h"
#include "facade/xls_file.h"
#include "xlsx/write/style_elements.h"
#include "xlsx_loader_package.h"
#include "xlsx_package_support.h"
#include "xlsx_test_support.h"

using namespace varnex;
using namespace varnex::testing;

namespace {

void Load(TXlsFile& file, const TMiniPackage& package)
{
    TMemoryStream stream(package.Bytes());
    ASSERT_TRUE(ReadPackage(file, stream, true, u"book.xlsx"));
}

}  // namespace

TEST(LenientValues, PrintSettingsOutsideTheModelDropToTheirDefaults)
{
    TMiniPackage package;
    // -4 written as an unsigned 32-bit number, as one producer writes an unknown resolution.
    package.SheetExtra =
        "<printOptions gridLines=\"yes\"/><pageMargins left=\"x\" right=\"0.5\" top=\"1\" bottom=\"1\" header=\"0.3\" "
        "footer=\"0.3\"/><pageSetup paperSize=\"9\" orientation=\"portrait\" horizontalDpi=\"4294967292\" "
        "verticalDpi=\"4294967292\" copies=\"2\" firstPageNumber=\"99999\"/>";
    package.Styles =
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><fonts count=\"1\"><font>"
        "<sz val=\"11\"/><name val=\"Arial\"/><family val=\"32\"/><charset val=\"300\"/></font></fonts>"
        "<cellXfs count=\"1\"><xf/></cellXfs></styleSheet>";
    TXlsFile file;
    Load(file, package);
    const TPrinterSetup& setup = file.Workbook().Sheet(0).PageSetup.Setup;
    EXPECT_EQ(setup.PaperSize, 9);
    EXPECT_EQ(setup.HorizontalResolution, 600);
    EXPECT_EQ(setup.VerticalResolution, 600);
    EXPECT_EQ(setup.Copies, 2);
    EXPECT_EQ(setup.PageStart, 1);
    EXPECT_EQ(file.Workbook().Sheet(0).PageSetup.LeftMargin, 0);
    EXPECT_EQ(file.Workbook().Globals.Fonts.ByIndex(0).Font.Family, 0);
    // Two resolutions, the first page number, a margin, gridLines, family and charset.
    EXPECT_EQ(file.ReadNotes().LenientValues, 7u);
}

TEST(ReadNotes, CellsOutsideAnyRowAreCountedAndASheetTheyLeaveEmptyIsNamed)
{
    struct TCase {
        std::string SheetData;
        std::uint64_t Dropped;
        std::vector<std::u16string> EmptySheets;
    };
    const TCase cases[] = {
        {"<c r=\"A1\"><v>1</v></c><c r=\"B1\" t=\"str\"><v>x</v></c>", 2, {u"Sheet1"}},
        {"<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><c r=\"A2\"><v>2</v></c>", 1, {}},
        {"", 0, {}},
    };
    for (const TCase& c : cases) {
        TMiniPackage package;
        package.SheetData = c.SheetData;
        TXlsFile file;
        Load(file, package);
        EXPECT_EQ(file.ReadNotes().DroppedRecords, c.Dropped) << c.SheetData;
        EXPECT_EQ(file.ReadNotes().EmptySheets, c.EmptySheets) << c.SheetData;
    }
}

TEST(LenientValues, CountsAndCellValuesStayStrict)
{
    TMiniPackage package;
    package.SheetData = "<row r=\"1\"><c r=\"A1\"><v>not a number</v></c></row>";
    TXlsFile file;
    TMemoryStream stream(package.Bytes());
    EXPECT_EQ(EngineErrorOf([&] { ReadPackage(file, stream, true, u"book.xlsx"); }), adapter_error::InvalidNumber);
}

TEST(SchemaValidWriters, FontFamilyFromTheXlsByteOrLeftOut)
{
    // The schema's family runs from 0 to 14; an .xls FONT byte keeps it in its high half.
    const std::pair<int, int> cases[] = {{0, 0},    {2, 2},    {14, 14},  {0x20, 2},
                                         {0x12, 1}, {0x52, 5}, {0x60, 0}, {255, 0}};
    for (const auto& [model, written] : cases)
        EXPECT_EQ(xlsxw::XlsxFontFamily(static_cast<std::uint8_t>(model)), written);

    TXlsFile file(1, true);
    TFlxFont font = file.Workbook().Globals.Fonts.ByIndex(0).Font;
    font.Family = 0x20;
    file.Workbook().Globals.Fonts.AddFont(font);
    file.Workbook().Sheet(0).PageSetup.Setup.PageStart = -5;
    file.Workbook().Sheet(0).PageSetup.Setup.Options |= 0x0080;
    const TSavedPackage package = SaveToMemory(file);
    const std::string styles = Body(package[u"xl/styles.xml"]);
    EXPECT_EQ(styles.find("<family val=\"32\""), std::string::npos);
    EXPECT_NE(styles.find("<family val=\"2\""), std::string::npos);
    const std::string sheet = Body(package[u"xl/worksheets/sheet1.xml"]);
    EXPECT_EQ(sheet.find("firstPageNumber"), std::string::npos);
    EXPECT_EQ(sheet.find("useFirstPageNumber"), std::string::npos);
}

TEST(SchemaValidWriters, LongTextIsKeptInTheModelAndCountedWhenCut)
{
    const auto dir = std::filesystem::temp_directory_path() / ("tablinor_long_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    TXlsFile file(1, true);
    file.SetCellValue(1, 1, TCellValue::FromString(TRichString(std::u16string(40000, u'x'))));
    for (const char* name : {"long.xlsx", "long.xls"}) {
        file.Save(FromUtf8((dir / name).string()));
        EXPECT_EQ(file.TextsCutOnSave(), 1u) << name;
        TXlsFile back;
        back.Open(FromUtf8((dir / name).string()));
        EXPECT_EQ(back.GetCellValue(1, 1).String.Text.size(), 32767u) << name;
    }
    EXPECT_EQ(file.GetCellValue(1, 1).String.Text.size(), 40000u);
    std::filesystem::remove_all(dir);
}

// The workbooks other programs open: every one converts, with its sheets, and says what it took leniently.
TEST(RealFiles, OpenAndSaveAsXlsx)
{
    const std::filesystem::path dir = std::filesystem::path(TABLINOR_SOURCE_DIR) / ".." / "shared" / "real-files";
    if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no " << dir;
    struct TCase {
        const char* Name;
        int Sheets;
        bool Notes;
    };
    const TCase cases[] = {{"43493.xls", 1, true},  {"46904.xls", 1, false},
                           {"46368.xls", 3, false}, {"61045_govdocs1_626534.xls", 1, true},
                           {"61287.xls", 1, false}, {"OddStyleRecord.xls", 1, true},
                           {"45544.xlsx", 7, true}, {"58616.xlsx", 6, true},
                           {"59074.xls", 1, false}, {"WrongFormulaRecordType.xls", 1, false},
                           {"28772.xls", 1, false}};
    const auto out = std::filesystem::temp_directory_path() / ("tablinor_real_" + std::to_string(::getpid()));
    std::filesystem::create_directories(out);
    for (const TCase& c : cases) {
        const std::filesystem::path path = dir / c.Name;
        if (!std::filesystem::exists(path)) continue;
        TXlsFile file(1, true);
        ASSERT_NO_THROW(file.Open(FromUtf8(path.string()))) << c.Name;
        EXPECT_EQ(file.SheetCount(), c.Sheets) << c.Name;
        EXPECT_EQ(!file.ReadNotes().Empty(), c.Notes) << c.Name;
        EXPECT_NO_THROW(file.Save(FromUtf8((out / "converted.xlsx").string()))) << c.Name;
    }
    std::filesystem::remove_all(out);
}

TEST(RealFiles, EncryptedPackageNeedsItsPassword)
{
    const std::filesystem::path path =
        std::filesystem::path(TABLINOR_SOURCE_DIR) / ".." / "shared" / "real-files" / "58616.xlsx";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no " << path;
    TXlsFile file;
    file.SetOpenPassword(u"not the password");
    EXPECT_EQ(EngineErrorOf([&] { file.Open(FromUtf8(path.string())); }), adapter_error::InvalidPassword);
    file.SetOpenPassword(u"VelvetSweatshop");
    EXPECT_NO_THROW(file.Open(FromUtf8(path.string())));
    EXPECT_GT(file.Workbook().Sheet(0).Cells.CellCount(), 0u);
}
