#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "base/errors.h"
#include "facade/save_text_writer.h"
#include "facade/xls_file.h"
#include "io/save_target.h"
#include "xlsx_package_support.h"
#include "xlsx_test_support.h"

namespace varnex {
namespace {

namespace fs = std::filesystem;

class SaveDispatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tablinor_save_XXXXXX";
        FDir = mkdtemp(pattern);
    }
    void TearDown() override { fs::remove_all(FDir); }

    std::u16string Path(const std::string& name) const
    {
        std::string p = FDir + "/" + name;
        return std::u16string(p.begin(), p.end());
    }
    std::string Utf8(const std::string& name) const { return FDir + "/" + name; }
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(FDir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::string Head(const std::string& path, std::size_t n) { return testing::ReadFile(path).substr(0, n); }

    std::string FDir;
};

TEST_F(SaveDispatch, FormatByExtensionIgnoringLetterCase)
{
    TXlsFile file(1, true);
    file.SetCellValue(1, 1, TCellValue::FromString(TRichString(u"a\tb")));
    file.SetCellValue(1, 3, TCellValue::FromNumber(3.5));
    file.SetCellValue(2, 1, TCellValue::FromBoolean(false));

    file.Save(Path("upper.XLSX"));
    EXPECT_EQ(Head(Utf8("upper.XLSX"), 4), "PK\x03\x04");
    EXPECT_EQ(file.FileName(), Path("upper.XLSX"));

    file.Save(Path("text.csv"));
    EXPECT_EQ(testing::ReadFile(Utf8("text.csv")), "\"a\tb\"\t\t3.5\r\nFALSE\r\n");
    file.Save(Path("text.TXT"));
    EXPECT_EQ(testing::ReadFile(Utf8("text.TXT")), testing::ReadFile(Utf8("text.csv")));

    // A new workbook's last format is the old binary one: an unknown extension writes it.
    const std::string compoundFile("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    file.Save(Path("data.dat"));
    EXPECT_EQ(Head(Utf8("data.dat"), 8), compoundFile);
    file.Save(Path("old.xls"));
    EXPECT_EQ(Head(Utf8("old.xls"), 8), compoundFile);
    EXPECT_ENGINE_ERROR(file.Save(Path("pocket.pxl")), adapter_error::SaveFormatNotSupported);
    file.SetLastFileFormat(TWorkbookFormat::Xlsx);
    file.Save(Path("noextension"));
    EXPECT_EQ(Head(Utf8("noextension"), 2), "PK");
    EXPECT_EQ(Files(),
              (std::vector<std::string>{"data.dat", "noextension", "old.xls", "text.TXT", "text.csv", "upper.XLSX"}));
}

TEST_F(SaveDispatch, TemplateFlagAppliesDuringTheSaveOnly)
{
    TXlsFile file(1, true);
    file.Save(Path("book.xltx"));
    EXPECT_FALSE(file.IsTemplate());
    TMemoryStream in;
    std::string bytes = testing::ReadFile(Utf8("book.xltx"));
    testing::TSavedPackage package = testing::ReadPackage(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    EXPECT_NE(package[u"[Content_Types].xml"].find("spreadsheetml.template.main+xml"), std::string::npos);

    file.SetIsTemplate(true);
    file.Save(Path("book.xlsx"));
    EXPECT_TRUE(file.IsTemplate());
    bytes = testing::ReadFile(Utf8("book.xlsx"));
    package = testing::ReadPackage(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    EXPECT_NE(package[u"[Content_Types].xml"].find("spreadsheetml.sheet.main+xml"), std::string::npos);
}

TEST_F(SaveDispatch, WithoutOverwritingAnExistingFileIsRefusedAndKept)
{
    std::ofstream(Utf8("taken.xlsx")) << "old content";
    TXlsFile file;
    file.NewFile(1);
    EXPECT_ENGINE_ERROR(file.Save(Path("taken.xlsx")), adapter_error::FileAlreadyExists);
    EXPECT_EQ(testing::ReadFile(Utf8("taken.xlsx")), "old content");
    EXPECT_EQ(Files(), std::vector<std::string>{"taken.xlsx"});
    fs::remove(Utf8("taken.xlsx"));
    file.Save(Path("taken.xlsx"));
    EXPECT_EQ(Head(Utf8("taken.xlsx"), 2), "PK");
}

TEST_F(SaveDispatch, FailedSaveLeavesNoPartialFileAndKeepsTheOldOne)
{
    TXlsFile file(1, true);
    file.SetPageHeader(u"lone \xD800 surrogate");
    EXPECT_ENGINE_ERROR(file.Save(Path("new.xlsx")), adapter_error::CantEncodeString);
    EXPECT_TRUE(Files().empty());

    std::ofstream(Utf8("existing.xlsx")) << "previous save";
    EXPECT_ENGINE_ERROR(file.Save(Path("existing.xlsx")), adapter_error::CantEncodeString);
    EXPECT_EQ(testing::ReadFile(Utf8("existing.xlsx")), "previous save");
    EXPECT_EQ(Files(), std::vector<std::string>{"existing.xlsx"});
}

// A save to a descriptor (standard output) gives it the same bytes as the save to a file, and nothing
// when it fails.
TEST_F(SaveDispatch, ASaveToADescriptorWritesTheFileBytesOnlyOnceComplete)
{
    TXlsFile file(1, true);
    file.SetCellValue(1, 1, TCellValue::FromString(TRichString(u"piped")));
    file.SetSaveTime(std::chrono::system_clock::time_point(std::chrono::seconds(1700000000)));
    for (const char* name : {"book.xlsx", "book.xls"}) {
        file.Save(Path(name));
        const int fd = ::open(Utf8(std::string(name) + ".out").c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        TSaveTarget target(fd, "standard output");
        file.Save(target, std::string(name).ends_with(".xls") ? TWorkbookFormat::Xls : TWorkbookFormat::Xlsx);
        ::close(fd);
        EXPECT_EQ(testing::ReadFile(Utf8(std::string(name) + ".out")), testing::ReadFile(Utf8(name))) << name;
    }

    file.SetPageHeader(u"lone \xD800 surrogate");
    const int fd = ::open(Utf8("failed.out").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    TSaveTarget target(fd, "standard output");
    EXPECT_ENGINE_ERROR(file.Save(target, TWorkbookFormat::Xlsx), adapter_error::CantEncodeString);
    ::close(fd);
    EXPECT_EQ(testing::ReadFile(Utf8("failed.out")), "");
}

TEST_F(SaveDispatch, SheetValuesAreCommaSeparatedAsDisplayed)
{
    TXlsFile file(2, true);
    TFlxFormat money = file.GetFormat(0);
    money.Format = u"#,##0.00";
    file.SetCellValue(1, 1, TCellValue::FromString(TRichString(u"plain")));
    file.SetCellValue(1, 2, TCellValue::FromString(TRichString(u"a, b")));
    file.SetCellValue(1, 3, TCellValue::FromString(TRichString(u"say \"hi\"")));
    file.SetCellValue(2, 1, TCellValue::FromString(TRichString(u"two\nlines")));
    file.SetCellValue(2, 2, TCellValue::FromNumber(1234.5), file.AddFormat(money));
    file.SetCellValue(2, 4, TCellValue::FromString(TRichString(u"gr\u00FC\u00DFe \u65E5\u672C")));
    file.SetCellValue(4, 2, TCellValue::FromBoolean(true));
    file.SetCellValue(5, 1, TCellValue::FromString(TRichString(u"semi;colon\ttab")));
    const auto values = [&](int sheet, char16_t separator) {
        TMemoryStream out;
        WriteSheetValues(out, file, sheet, separator);
        return std::string(out.Bytes().begin(), out.Bytes().end());
    };
    // Every line has as many fields as the widest row; an empty row is a line of empty fields.
    EXPECT_EQ(values(0, u','), "plain,\"a, b\",\"say \"\"hi\"\"\",\r\n"
                               "\"two\nlines\",\"1,234.50\",,gr\xC3\xBC\xC3\x9F"
                               "e \xE6\x97\xA5\xE6\x9C\xAC\r\n"
                               ",,,\r\n"
                               ",TRUE,,\r\n"
                               "semi;colon\ttab,,,\r\n");
    const std::string semicolons = values(0, u';');
    EXPECT_EQ(semicolons.substr(0, semicolons.find("\r\n")), "plain;a, b;\"say \"\"hi\"\"\";");
    const std::string tabs = values(0, u'\t');
    EXPECT_EQ(tabs.substr(tabs.rfind("\r\n", tabs.size() - 3) + 2), "\"semi;colon\ttab\"\t\t\t\r\n");
    EXPECT_EQ(values(1, u','), "");
}

TEST_F(SaveDispatch, ErrorsBeforeWriting)
{
    TXlsFile closed;
    EXPECT_ENGINE_ERROR(closed.Save(Path("x.xlsx")), core_error::NoOpenFile);
    TXlsFile file(1, true);
    EXPECT_ENGINE_ERROR(file.Save(Path("missing/folder/x.xlsx")), adapter_error::FileCreateFailed);
    file.SetStrictXml(true);
    EXPECT_ENGINE_ERROR(file.Save(Path("macro.xlsm")), core_error::StrictWithMacros);
    EXPECT_TRUE(Files().empty());
}

TEST_F(SaveDispatch, ActiveSheetIsSelectedAndHiddenSheetsAreNot)
{
    TXlsFile file(3, true);
    file.Workbook().Globals.Sheets[2].Visible = TXlsSheetVisible::Hidden;
    file.Workbook().Sheet(2).Window.TabSelected = true;
    file.SetActiveSheet(2);
    file.Save(Path("sel.xlsx"));
    std::string bytes = testing::ReadFile(Utf8("sel.xlsx"));
    testing::TSavedPackage package = testing::ReadPackage(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    // A visible sheet keeps the mark it had.
    EXPECT_NE(package[u"xl/worksheets/sheet1.xml"].find("tabSelected=\"1\""), std::string::npos);
    EXPECT_NE(package[u"xl/worksheets/sheet2.xml"].find("tabSelected=\"1\""), std::string::npos);
    EXPECT_EQ(package[u"xl/worksheets/sheet3.xml"].find("tabSelected"), std::string::npos);
    EXPECT_NE(
        package[u"xl/workbook.xml"].find("<sheet name=\"Sheet3\" sheetId=\"3\" r:id=\"flId3\" state=\"hidden\" />"),
        std::string::npos);
}

TEST_F(SaveDispatch, ReopenSetPropertiesDeleteAndSaveAgain)
{
    {
        TXlsFile file(1, true);
        TFlxFormat bold = file.GetFormat(0);
        bold.Font.Style = TFlxFontStyles::Bold;
        file.SetCellValue(1, 1, TCellValue::FromString(TRichString(u"kept")), file.AddFormat(bold));
        file.SetCellValue(2, 2, TCellValue::FromNumber(2.5));
        file.Save(Path("report.xlsx"));
    }
    TXlsFile reopened;
    reopened.Open(Path("report.xlsx"));
    reopened.SetStandardProperty(2, u"Vudi Vazuzor");
    reopened.SetStandardProperty(4, u"Tablinor Html to Excel");
    reopened.SetStandardProperty(6, u"Mode: a\nLeft File: l\nRight File: r");
    EXPECT_ENGINE_ERROR(reopened.Save(Path("report.xlsx")), adapter_error::FileAlreadyExists);
    fs::remove(Utf8("report.xlsx"));
    reopened.Save(Path("report.xlsx"));
    reopened.Save(Path("copy_without_extension"));

    for (const char* name : {"report.xlsx", "copy_without_extension"}) {
        std::string bytes = testing::ReadFile(Utf8(name));
        testing::TSavedPackage package = testing::ReadPackage(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        const std::string& core = package[u"docProps/core.xml"];
        EXPECT_NE(core.find("<dc:title>Vudi Vazuzor</dc:title><dc:creator>Tablinor Html to Excel</dc:creator>"
                            "<dc:description>Mode: a\nLeft File: l\nRight File: r</dc:description>"
                            "<cp:lastModifiedBy>Tablinor Html to Excel</cp:lastModifiedBy>"),
                  std::string::npos)
            << core;
    }
    TXlsFile check;
    check.Open(Path("copy_without_extension"));
    EXPECT_EQ(check.GetCellValue(1, 1).String.Text, u"kept");
    EXPECT_EQ(check.GetCellValue(2, 2).Number, 2.5);
    EXPECT_TRUE(check.GetFormat(check.GetCellFormat(1, 1)).Font.Style & TFlxFontStyles::Bold);
}

}  // namespace
}  // namespace varnex
