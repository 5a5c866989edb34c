// The bytes of a new workbook's package, pinned part by part against tests/xlsx/data/new_workbook.
// Regenerate after a deliberate change with TABLINOR_UPDATE_GOLDEN=1 and review the diff.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "xlsx_package_support.h"
#include "xlsx_test_support.h"

namespace varnex {
namespace {

const std::u16string NewWorkbookOrder[] = {u"xl/workbook.xml",   u"xl/theme/theme1.xml", u"xl/styles.xml",
                                           u"xl/worksheets/sheet1.xml", u"docProps/core.xml", u"docProps/app.xml",
                                           u"_rels/.rels",       u"xl/_rels/workbook.xml.rels", u"[Content_Types].xml"};

std::string GoldenPath(const std::u16string& entry)
{
    std::string name(entry.begin(), entry.end());
    for (char& c : name)
        if (c == '/') c = '_';
    return std::string(TABLINOR_SOURCE_DIR) + "/tests/xlsx/data/new_workbook/" + name;
}

TEST(XlsxGolden, NewWorkbookPackageMatchesMemberByMember)
{
    TXlsFile file(1, true);
    testing::TSavedPackage package = testing::SaveToMemory(file);
    ASSERT_EQ(package.Order, std::vector<std::u16string>(std::begin(NewWorkbookOrder), std::end(NewWorkbookOrder)));
    const bool update = std::getenv("TABLINOR_UPDATE_GOLDEN") != nullptr;
    for (const std::u16string& entry : package.Order) {
        const std::string path = GoldenPath(entry);
        if (update) std::ofstream(path, std::ios::binary) << package[entry];
        EXPECT_EQ(package[entry], testing::ReadFile(path)) << "member " << path;
    }
}

TEST(XlsxGolden, SavingTwiceGivesTheSameBytes)
{
    TXlsFile file(2, true);
    file.SetCellValue(1, 1, TCellValue::FromString(TRichString(u"same")));
    testing::TSavedPackage first = testing::SaveToMemory(file);
    testing::TSavedPackage second = testing::SaveToMemory(file);
    EXPECT_EQ(first.Parts, second.Parts);
}

}  // namespace
}  // namespace varnex
