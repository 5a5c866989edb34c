// Save of a workbook as .xls through TXlsFile: dispatch by extension, the compound file around the
// "Workbook" stream, and failed saves that leave nothing behind.
#include <gtest/gtest.h>

#include <fstream>

#include "biff8_test_support.h"
#include "facade/xls_file.h"
#include "io/file_stream.h"
#include "xls/biff8/biff8_save_data.h"
#include "xls/ole2/ole2_file.h"
#include "xls_save_support.h"

namespace varnex::biff8test {
namespace {

using xlstest::ReadAll;

class XlsSaveDispatch : public xlstest::TSaveFolderTest {};

// The records of the "Workbook" stream of a saved file.
std::vector<TRecord> WorkbookRecords(const std::string& path)
{
    TMemoryStream file(ReadAll(path));
    TOle2File ole(file, false);
    EXPECT_TRUE(ole.SelectStream(u"Workbook", false));
    TBytes stream(static_cast<std::size_t>(ole.StreamSize()));
    ole.ReadBytes(stream.data(), stream.size());
    return ParseRecords(stream, true);
}

TEST_F(XlsSaveDispatch, XlsNamesAndNamesWithoutExtensionWriteBiff8)
{
    TXlsFile file(1, true);
    file.SetCellValue(1, 1, TCellValue::FromString(TRichString{u"hello", {}}));
    file.SetCellValue(1, 2, TCellValue::FromNumber(2.5));
    for (const char* name : {"book.xls", "UPPER.XLS", "noextension", "data.dat"}) {
        file.Save(Path(name));
        std::vector<TRecord> records = WorkbookRecords(Utf8(name));
        ASSERT_GE(records.size(), 2u) << name;
        EXPECT_EQ(records.front().Id, biff8::rid::BOF) << name;
        EXPECT_EQ(records.back().Id, biff8::rid::EOF_) << name;
        EXPECT_EQ(OfId(records, biff8::rid::LABELSST).size(), 1u) << name;
        EXPECT_EQ(file.FileName(), Path(name));
    }
    EXPECT_EQ(Files(), (std::vector<std::string>{"UPPER.XLS", "book.xls", "data.dat", "noextension"}));
}

TEST_F(XlsSaveDispatch, FailedSaveLeavesNoFileAndKeepsTheOldOne)
{
    TXlsFile file(1, true);
    file.SetPageHeader(std::u16string(256, u'h'));
    EXPECT_ENGINE_ERROR(file.Save(Path("new.xls")), adapter_error::HeaderFooterTooLong);
    std::ofstream(Utf8("old.xls")) << "old content";
    EXPECT_ENGINE_ERROR(file.Save(Path("old.xls")), adapter_error::HeaderFooterTooLong);
    EXPECT_EQ(Files(), std::vector<std::string>{"old.xls"});
    std::ifstream in(Utf8("old.xls"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old content");
}

TEST_F(XlsSaveDispatch, BeyondBiff8LimitsTheSaveFailsInsteadOfTruncating)
{
    struct TCase {
        int Row, Col, Error;
    } cases[] = {{65537, 1, adapter_error::InvalidRow}, {1, 257, adapter_error::InvalidColumn}};
    for (const TCase& c : cases) {
        TXlsFile file(1, true);
        file.SetCellValue(c.Row, c.Col, TCellValue::FromNumber(1));
        EXPECT_ENGINE_ERROR(file.Save(Path("big.xls")), c.Error);
        EXPECT_TRUE(Files().empty());
    }
    TXlsFile edge(1, true);
    edge.SetCellValue(65536, 256, TCellValue::FromNumber(1));
    edge.Save(Path("edge.xls"));
    std::vector<TRecord> dims = OfId(WorkbookRecords(Utf8("edge.xls")), biff8::rid::DIMENSIONS);
    ASSERT_EQ(dims.size(), 1u);
    EXPECT_EQ(Hex(dims[0].Data), "FF FF 00 00 00 00 01 00 FF 00 00 01 00 00");
}

TEST_F(XlsSaveDispatch, HiddenActiveSheetAndNoVisibleSheetFail)
{
    TXlsFile file(2, true);
    file.Workbook().Globals.Sheets[0].Visible = TXlsSheetVisible::Hidden;
    file.SetActiveSheet(1);
    EXPECT_ENGINE_ERROR(file.Save(Path("a.xls")), adapter_error::NoSelectedVisibleSheet);
    file.Workbook().Globals.Sheets[1].Visible = TXlsSheetVisible::VeryHidden;
    file.Workbook().Sheet(0).Window.TabSelected = false;
    file.SetActiveSheet(2);
    EXPECT_ENGINE_ERROR(file.Save(Path("a.xls")), adapter_error::NoSelectedVisibleSheet);
    EXPECT_TRUE(Files().empty());
}

}  // namespace
}  // namespace varnex::biff8test
