#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "base/errors.h"
#include "facade/format_io.h"
#include "facade/xls_file.h"
#include "xlsx/package/package_reader.h"
#include "xlsx_loader_package.h"
#include "xlsx_test_support.h"

using namespace varnex;
using namespace varnex::testing;

namespace {

int ErrorOfBytes(const std::vector<std::uint8_t>& bytes)
{
    TXlsFile file;
    return EngineErrorOf([&] {
        TMemoryStream stream(bytes);
        ReadPackage(file, stream, false, u"broken.xlsx");
    });
}

std::vector<TPackagePart> Without(std::vector<TPackagePart> parts, const std::string& name)
{
    std::erase_if(parts, [&](const TPackagePart& p) { return p.Name == name; });
    return parts;
}

// Offset of the central directory header of an entry.
std::size_t CentralHeaderOf(const std::vector<std::uint8_t>& zip, const std::string& name)
{
    for (std::size_t i = 0; i + 46 < zip.size(); ++i)
        if (Le32(zip, i) == 0x02014B50 && Le16(zip, i + 28) == name.size() &&
            std::memcmp(zip.data() + i + 46, name.data(), name.size()) == 0)
            return i;
    ADD_FAILURE() << "no entry " << name;
    return 0;
}

void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::string Nested(const std::string& open, const std::string& close, int depth)
{
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

const std::string Mc = "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";

}  // namespace

TEST(XlsxLoaderBroken, EachBrokenPackageGivesItsError)
{
    struct TCase {
        const char* name;
        std::function<void(TMiniPackage&)> change;
        int error;
    } cases[] = {
        {"broken_sheets_missing", [](TMiniPackage& p) { p.WorkbookInner = "<sheets/>"; }, adapter_error::FileInvalid},
        {"broken_sst_index_past_end",
         [](TMiniPackage& p) {
             p.SharedStrings = "<si><t>a</t></si>";
             p.SheetData = "<row><c t=\"s\"><v>1</v></c></row>";
         },
         adapter_error::FileInvalid},
        {"broken_sst_index_negative",
         [](TMiniPackage& p) {
             p.SharedStrings = "<si><t>a</t></si>";
             p.SheetData = "<row><c t=\"s\"><v>-1</v></c></row>";
         },
         adapter_error::FileInvalid},
        {"broken_sst_index_without_table", [](TMiniPackage& p) { p.SheetData = "<row><c t=\"s\"><v>0</v></c></row>"; },
         adapter_error::FileInvalid},
        {"broken_cell_past_xfd", [](TMiniPackage& p) { p.SheetData = "<row><c r=\"XFE1\"><v>1</v></c></row>"; },
         core_error::InvalidCell},
        {"broken_cell_four_letters", [](TMiniPackage& p) { p.SheetData = "<row><c r=\"AAAA1\"><v>1</v></c></row>"; },
         core_error::InvalidCell},
        {"broken_cell_without_letters", [](TMiniPackage& p) { p.SheetData = "<row><c r=\"12\"><v>1</v></c></row>"; },
         core_error::InvalidCell},
        {"broken_cells_running_past_xfd",
         [](TMiniPackage& p) { p.SheetData = "<row><c r=\"XFD1\"/><c><v>1</v></c></row>"; }, core_error::InvalidCell},
        {"broken_row_past_limit", [](TMiniPackage& p) { p.SheetData = "<row r=\"1048577\"/>"; },
         adapter_error::InvalidRow},
        {"broken_row_in_the_billions", [](TMiniPackage& p) { p.SheetData = "<row r=\"4000000000\"/>"; },
         adapter_error::InvalidRow},
        {"broken_row_zero", [](TMiniPackage& p) { p.SheetData = "<row r=\"0\"/>"; }, adapter_error::InvalidRow},
        {"broken_boolean_attribute", [](TMiniPackage& p) { p.SheetData = "<row customHeight=\"yes\"/>"; },
         core_error::InvalidCellValue},
        {"broken_boolean_value", [](TMiniPackage& p) { p.SheetData = "<row><c t=\"b\"><v>maybe</v></c></row>"; },
         core_error::InvalidCellValue},
        {"broken_integer_attribute", [](TMiniPackage& p) { p.SheetData = "<row><c s=\"x1\"><v>1</v></c></row>"; },
         adapter_error::InvalidNumber},
        {"broken_number_value", [](TMiniPackage& p) { p.SheetData = "<row><c><v>1,5</v></c></row>"; },
         adapter_error::InvalidNumber},
        {"broken_date_value", [](TMiniPackage& p) { p.SheetData = "<row><c t=\"d\"><v>2023-02-29</v></c></row>"; },
         core_error::InvalidCellValue},
        {"broken_document_type",
         [](TMiniPackage& p) {
             p.Extra.push_back({"xl/worksheets/sheet1.xml", "<!DOCTYPE lol [<!ENTITY lol \"lol\">]><worksheet/>"});
         },
         adapter_error::InvalidXml},
        {"broken_deep_nesting", [](TMiniPackage& p) { p.SheetExtra = Nested("<x>", "</x>", 10000); },
         adapter_error::InvalidXml},
        {"broken_attribute_flood",
         [](TMiniPackage& p) {
             std::string flood = "<row";
             for (int i = 0; i < 100000; ++i) flood += " a" + std::to_string(i) + "=\"\"";
             p.SheetData = flood + "/>";
         },
         adapter_error::InvalidXml},
        {"broken_alternate_content_101_deep",
         [](TMiniPackage& p) {
             p.SheetData =
                 Nested("<mc:AlternateContent " + Mc + "><mc:Fallback>", "</mc:Fallback></mc:AlternateContent>", 101);
         },
         adapter_error::FileInvalid},
        {"broken_invalid_utf8", [](TMiniPackage& p) { p.SheetData = "<row><c t=\"str\"><v>\xC3\x28</v></c></row>"; },
         adapter_error::InvalidCharacters},
        {"broken_truncated_part",
         [](TMiniPackage& p) {
             p.Extra.push_back({"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row r=\"1\"><c"});
         },
         adapter_error::EndOfXml},
        {"broken_two_byte_part",
         [](TMiniPackage& p) {
             p.Extra.push_back({"xl/worksheets/sheet1.xml", "<w"});
         },
         adapter_error::InvalidXml},
        {"broken_relationships_root",
         [](TMiniPackage& p) {
             p.Extra.push_back({"xl/_rels/workbook.xml.rels", "<Types/>"});
         },
         adapter_error::InvalidFile},
        {"broken_content_types_child",
         [](TMiniPackage& p) {
             p.Extra.push_back(
                 {"[Content_Types].xml", "<Types><Default Extension=\"xml\" ContentType=\"a\"/><Other/></Types>"});
         },
         adapter_error::InvalidFile},
        {"broken_main_part_without_content_type",
         [](TMiniPackage& p) {
             p.Extra.push_back(
                 {"[Content_Types].xml", "<Types><Default Extension=\"rels\" ContentType=\"a\"/></Types>"});
         },
         adapter_error::NoContentType},
        {"broken_no_office_document",
         [](TMiniPackage& p) {
             p.Extra.push_back(
                 {"_rels/.rels",
                  "<Relationships><Relationship Id=\"r\" Type=\"other\" Target=\"x.xml\"/></Relationships>"});
         },
         adapter_error::FileInvalid},
        {"broken_sheet_relationship_unknown",
         [](TMiniPackage& p) { p.WorkbookInner = "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId99\"/></sheets>"; },
         adapter_error::KeyNotFound},
    };
    for (const TCase& c : cases) {
        TMiniPackage package;
        c.change(package);
        EXPECT_EQ(ErrorOfBytes(package.Bytes()), c.error) << c.name;
    }
}

TEST(XlsxLoaderBroken, MissingPartsAndDamagedArchivesGiveTheirErrors)
{
    const TMiniPackage package;
    EXPECT_EQ(ErrorOfBytes(ZipOf(Without(package.Parts(), "[Content_Types].xml"))), adapter_error::KeyNotFound);
    EXPECT_EQ(ErrorOfBytes(ZipOf(Without(package.Parts(), "xl/worksheets/sheet1.xml"))), adapter_error::KeyNotFound);

    const std::vector<std::uint8_t> whole = package.Bytes();
    for (std::size_t keep : {std::size_t(0), std::size_t(21), whole.size() / 2, whole.size() - 1}) {
        const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep));
        EXPECT_EQ(ErrorOfBytes(cut), adapter_error::InvalidZipFile) << "cut at " << keep;
    }

    // A sheet that declares more than the reader accepts is refused before anything is inflated.
    std::vector<std::uint8_t> huge = whole;
    Put32(huge, CentralHeaderOf(huge, "xl/worksheets/sheet1.xml") + 24, 0xF0000000u);
    EXPECT_EQ(ErrorOfBytes(huge), adapter_error::PartTooLarge);

    // An entry that inflates beyond its declared size is cut there, and its XML then ends early.
    std::vector<std::uint8_t> longer = whole;
    Put32(longer, CentralHeaderOf(longer, "xl/worksheets/sheet1.xml") + 24, 40);
    EXPECT_EQ(ErrorOfBytes(longer), adapter_error::EndOfXml);

    // Deflate data that is not deflate data.
    std::vector<std::uint8_t> corrupt = whole;
    const std::size_t central = CentralHeaderOf(corrupt, "xl/worksheets/sheet1.xml");
    const std::size_t local = Le32(corrupt, central + 42);
    const std::size_t data = local + 30 + Le16(corrupt, local + 26) + Le16(corrupt, local + 28);
    std::memset(corrupt.data() + data, 0xFF, 8);
    EXPECT_EQ(ErrorOfBytes(corrupt), adapter_error::DecompressionError);
}

TEST(XlsxLoaderBroken, HugeDeclaredRangesCostNothing)
{
    TMiniPackage package;
    package.SheetBefore =
        "<dimension ref=\"A1:XFD1048576\"/><cols><col min=\"1\" max=\"2000000000\" width=\"3\"/></cols>";
    package.SheetData = "<row r=\"1\" spans=\"1:2000000000\"><c r=\"A1\"><v>1</v></c></row>";
    TXlsFile file;
    TMemoryStream stream(package.Bytes());
    ASSERT_TRUE(ReadPackage(file, stream, false));
    ASSERT_EQ(file.Workbook().Sheet(0).Columns.Items().size(), 1u);
    EXPECT_EQ(file.Workbook().Sheet(0).Columns.Items()[0].LastColumn, 16383);
    EXPECT_EQ(file.Workbook().Sheet(0).Cells.RowCount(), 1u);
}

TEST(XlsxLoaderBroken, AFailedReadLeavesTheOpenWorkbook)
{
    TXlsFile file(1, true);
    file.SetCellValue(1, 1, TCellValue::FromNumber(5));
    TMiniPackage package;
    package.SheetData = "<row><c r=\"XFE1\"><v>1</v></c></row>";
    TMemoryStream stream(package.Bytes());
    EXPECT_ENGINE_ERROR(ReadPackage(file, stream, false), core_error::InvalidCell);
    EXPECT_EQ(file.GetCellValue(1, 1).Number, 5.0);
}
