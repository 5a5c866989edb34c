#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/errors.h"
#include "facade/open_format_probe.h"
#include "facade/xls_file.h"
#include "support/temp_folder.h"
#include "xlsx_loader_package.h"
#include "xlsx_test_support.h"

using namespace varnex;
using namespace varnex::testing;

namespace {

class OpenDispatch : public varnex::testing::TTempFolderTest {
protected:
    std::u16string Write(const std::string& name, const std::string& bytes)
    {
        const std::filesystem::path path = FDir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return FromUtf8(path.string());
    }
};

// A compound file whose directory holds one stream entry of that name.
std::string CompoundFile(const std::u16string& streamName)
{
    std::string bytes("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    bytes.resize(512, '\0');
    std::string entry(128, '\0');
    for (std::size_t i = 0; i < streamName.size(); ++i) entry[2 * i] = static_cast<char>(streamName[i]);
    entry[64] = static_cast<char>((streamName.size() + 1) * 2);
    entry[66] = 2;
    return bytes + entry + std::string(384, '\0');
}

std::string AsString(const std::vector<std::uint8_t>& b) { return std::string(b.begin(), b.end()); }

}  // namespace

TEST_F(OpenDispatch, RecognisesFormatsByContent)
{
    struct TCase {
        const char* name;
        std::string bytes;
        int error;
    } cases[] = {
        {"empty.xlsx", "", adapter_error::ZeroBytes},
        {"data.csv", "a,b\n1,2\n", adapter_error::UnsupportedFormat},
        {"tabs.txt", "a\tb\n1\t2\n", adapter_error::UnsupportedFormat},
        // Compound files with a workbook stream go to the .xls reader; these have no allocation table.
        {"legacy.xls", CompoundFile(u"Workbook"), adapter_error::FileInvalid},
        {"older.xls", CompoundFile(u"Book"), adapter_error::FileInvalid},
        // An encrypted package goes to the decryption, which finds no EncryptionInfo to read.
        {"locked.xlsx", CompoundFile(u"EncryptedPackage"), adapter_error::FileInvalid},
        {"other.doc", CompoundFile(u"WordDocument"), adapter_error::UnsupportedFormat},
        // A bare BIFF4 worksheet goes to its loader, which finds a record cut off.
        {"biff4.xls", std::string("\x09\x04\x06\x00\x00\x00\x10\x00\x00\x00\x03\x02\x0e\x00\x00", 15),
         adapter_error::EndOfStream},
        {"not-really.xlsx", "PK\x03\x04 but no archive follows", adapter_error::InvalidZipFile},
    };
    for (const TCase& c : cases) {
        TXlsFile file;
        EXPECT_ENGINE_ERROR(file.Open(Write(c.name, c.bytes)), c.error) << c.name;
        EXPECT_EQ(file.FileName(), u"") << c.name;
    }
}

// The one probe of the automatic open and of the converter: what the first bytes say a file holds.
TEST_F(OpenDispatch, ProbeTellsWhatAnInputHolds)
{
    struct TCase {
        const char* name;
        std::string bytes;
        TInputKind kind;
        char16_t delimiter = u'\t';
        TTextEncoding encoding = TTextEncoding::Default;
    } cases[] = {
        {"empty.xlsx", "", TInputKind::Empty},
        {"book.xls", CompoundFile(u"Workbook"), TInputKind::Compound},
        {"book.xlsx", "PK\x03\x04rest", TInputKind::Package},
        {"biff4.xls", std::string("\x09\x04\x06\x00\x00\x00\x10\x00", 8), TInputKind::BareBiff},
        {"report.txt", "<!DOCTYPE HTML>\n<Body><table>", TInputKind::Html},
        {"report.html", std::string("\xFF\xFE<\0h\0t\0m\0l\0>\0", 14), TInputKind::Html},
        {"stray.html", std::string("<html>\x01\x02", 8), TInputKind::Html},
        {"data.csv", "\n\na;b,c\n", TInputKind::DelimitedText, u','},
        {"data.txt", "a;b,c\n", TInputKind::DelimitedText, u','},
        {"data.dat", "x\ty;z\n", TInputKind::DelimitedText, u'\t'},
        {"latin.csv", "caf\xE9;th\xE9\n", TInputKind::DelimitedText, u';', TTextEncoding::Latin1},
        {"utf8.csv", "caf\xC3\xA9;b\n", TInputKind::DelimitedText, u';'},
        {"words.txt", "just some words\n", TInputKind::Unknown},
        {"picture.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), TInputKind::Unknown},
    };
    for (const TCase& c : cases) {
        TMemoryStream stream(std::vector<std::uint8_t>(c.bytes.begin(), c.bytes.end()));
        const std::string name(c.name);
        const TInputProbe probe = ProbeInput(stream, std::u16string(name.begin(), name.end()));
        EXPECT_EQ(probe.Kind, c.kind) << c.name;
        EXPECT_EQ(stream.Position(), 0) << c.name;
        if (c.kind != TInputKind::DelimitedText) continue;
        EXPECT_EQ(probe.Delimiter, c.delimiter) << c.name;
        EXPECT_EQ(probe.Encoding, c.encoding) << c.name;
    }
}

TEST_F(OpenDispatch, OpensAPackageAndSetsNameAndActiveSheet)
{
    TMiniPackage package;
    package.WorkbookInner =
        "<bookViews><workbookView activeTab=\"1\"/></bookViews><sheets>"
        "<sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"B\" sheetId=\"2\" r:id=\"rId2\"/></sheets>";
    const std::u16string path = Write("book.bin", AsString(package.Bytes()));
    TXlsFile file;
    file.Open(path);
    EXPECT_EQ(file.FileName(), path);
    EXPECT_EQ(file.ActiveSheet(), 2);
    EXPECT_EQ(file.LastFileFormat(), TWorkbookFormat::Xlsx);

    TXlsFile explicitFormat;
    explicitFormat.Open(path, TWorkbookFormat::Xlsm, u'\t', 1, 1, {}, TTextEncoding::Default, false);
    EXPECT_EQ(explicitFormat.SheetCount(), 2);
}

TEST_F(OpenDispatch, ExplicitFormatsCheckWhatTheyGet)
{
    const std::u16string text = Write("plain.txt", "x");
    TXlsFile file;
    EXPECT_ENGINE_ERROR(file.Open(text, TWorkbookFormat::Xls, u'\t', 1, 1, {}, TTextEncoding::Default, false),
                        adapter_error::NotXls);
    EXPECT_ENGINE_ERROR(
        file.Open(text, static_cast<TWorkbookFormat>(6), u'\t', 1, 1, {}, TTextEncoding::Default, false),
        adapter_error::UnsupportedFormat);
    EXPECT_ENGINE_ERROR(file.Open(text, TWorkbookFormat::Xlsx, u'\t', 1, 1, {}, TTextEncoding::Default, false),
                        adapter_error::InvalidZipFile);
    EXPECT_ENGINE_ERROR(file.Open(text, TWorkbookFormat::Pxl, u'\t', 1, 1, {}, TTextEncoding::Default, false),
                        adapter_error::XlsReadNotSupported);
    EXPECT_NE(EngineErrorOf([&] { file.Open(FromUtf8((FDir / "missing.xlsx").string())); }), -1);
}

TEST_F(OpenDispatch, ReadsDelimitedTextWhenAskedTo)
{
    const std::u16string path =
        Write("data.txt",
              "\xEF\xBB\xBFname\tvalue\r\n\"tab\tinside\"\t-2.5\r\n\"say \"\"hi\"\"\"\t1e3\n\xC3\xA9t\xC3\xA9\t\n");
    TXlsFile file;
    file.Open(path, TWorkbookFormat::Text, u'\t', 1, 1, {}, TTextEncoding::Default, false);
    EXPECT_EQ(file.GetCellValue(1, 1).String.Text, u"name");
    EXPECT_EQ(file.GetCellValue(2, 1).String.Text, u"tab\tinside");
    EXPECT_EQ(file.GetCellValue(2, 2).Number, -2.5);
    EXPECT_EQ(file.GetCellValue(3, 1).String.Text, u"say \"hi\"");
    EXPECT_EQ(file.GetCellValue(3, 2).Number, 1000.0);
    EXPECT_EQ(file.GetCellValue(4, 1).String.Text, u"\u00e9t\u00e9");
    EXPECT_EQ(file.GetCellValue(4, 2).Kind, TCellType::Empty);
    EXPECT_EQ(file.LastFileFormat(), TWorkbookFormat::Xls);
    EXPECT_EQ(file.FileName(), path);

    const std::u16string csv = Write("data.csv", "a;b\n");
    const TColumnImportType formats[] = {TColumnImportType::Skip, TColumnImportType::Text};
    file.Open(csv, TWorkbookFormat::Text, u';', 3, 2, formats, TTextEncoding::Default, false);
    EXPECT_EQ(file.GetCellValue(3, 2).Kind, TCellType::Empty);
    EXPECT_EQ(file.GetCellValue(3, 3).String.Text, u"b");

    const std::u16string empty = Write("empty.txt", "");
    file.Open(empty, TWorkbookFormat::Text, u'\t', 1, 1, {}, TTextEncoding::Default, false);
    EXPECT_EQ(file.SheetCount(), 1);
}
