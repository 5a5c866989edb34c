// Worksheets written on a second thread: the package is the one a single thread writes, a failure
// is the single thread's failure, and no thread, spill file or partial file outlives the save.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "facade/format_io.h"
#include "facade/xls_file.h"
#include "io/save_target.h"
#include "io/spill_file.h"
#include "xlsx_package_support.h"
#include "xlsx_test_support.h"

namespace varnex {
namespace {

namespace fs = std::filesystem;

TXlsxSaveOptions Options(TSheetThread threads)
{
    TXlsxSaveOptions o = testing::FixedOptions();
    o.SheetThread = threads;
    return o;
}

std::vector<std::uint8_t> SaveBytes(TXlsFile& file, TSheetThread threads)
{
    TMemoryStream out;
    WriteXlsxPackage(out, file, Options(threads));
    return out.Bytes();
}

// Open files and threads of this process: a save must give back every one it took.
std::pair<std::size_t, std::size_t> FilesAndThreads()
{
    auto count = [](const char* dir) {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
        return n;
    };
    return {count("/proc/self/fd"), count("/proc/self/task")};
}

std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Unique and repeated texts, rich texts, numbers and booleans.
void FillRows(TXlsFile& file, int rows)
{
    TFlxFont bold;
    bold.Style = TFlxFontStyles::Bold;
    for (int r = 1; r <= rows; ++r) {
        file.SetCellValue(r, 1, TCellValue::FromString(TRichString(U16("row " + std::to_string(r)))));
        file.SetCellValue(r, 2, TCellValue::FromNumber(r * 1.25));
        file.SetCellValue(r, 3, TCellValue::FromString(TRichString(u"same text")));
        if (r % 7 == 0) file.SetCellValue(r, 4, TRichString(u"rich " + U16(std::to_string(r % 50)), {{2, bold}}));
        file.SetCellValue(r, 5, TCellValue::FromBoolean(r % 2 == 0));
    }
}

// A small sheet with what worksheets carry besides plain cells.
void FillDressedSheet(TXlsFile& file)
{
    file.SetCellValue(1, 1, TCellValue::FromError(TFlxFormulaErrorValue::ErrDiv0));
    file.SetCellValue(2, 1, TCellValue::FromFormula(u"=A3*2"));
    file.SetCellValue(3, 1, TCellValue::FromNumber(0.1));
    file.SetCellValue(3, 2, TCellValue::FromString(TRichString(u"row 1")));
    file.MergeCells(4, 1, 4, 3);
    file.SetRowHeight(5, 600);
    file.SetColWidth(2, 5000);
    file.SetPageHeader(u"&Cheader");
}

struct TWorkbookCase {
    const char* Name;
    int Sheets;
    std::function<void(TXlsFile&)> Fill;
};

TEST(XlsxSheetThread, GivesTheBytesOfASingleThread)
{
    const std::vector<TWorkbookCase> cases = {
        {"a big sheet, a dressed one and an empty one", 3,
         [](TXlsFile& f) {
             f.SetActiveSheet(1);
             FillRows(f, 30000);
             f.SetActiveSheet(2);
             FillDressedSheet(f);
             f.SetActiveSheet(1);
         }},
        {"numbers only, so no shared strings part", 1,
         [](TXlsFile& f) {
             for (int r = 1; r <= 3000; ++r) f.SetCellValue(r, 1, TCellValue::FromNumber(r));
         }},
        {"many sheets", 12,
         [](TXlsFile& f) {
             for (int s = 1; s <= 12; ++s) {
                 f.SetActiveSheet(s);
                 FillRows(f, 40 * s);
             }
         }},
        {"one empty sheet", 1, [](TXlsFile&) {}},
        {"links on two sheets, each with relationships of its own", 2,
         [](TXlsFile& f) {
             for (int s = 1; s <= 2; ++s) {
                 f.SetActiveSheet(s);
                 FillRows(f, 100);
                 f.AddHyperlink(
                     s, 1, THyperlink{{}, THyperlinkKind::Url, u"https://example.invalid/" + ToU16(s), {}, {}, {}});
             }
         }},
    };
    for (const TWorkbookCase& c : cases) {
        TXlsFile file(c.Sheets, true);
        c.Fill(file);
        const std::vector<std::uint8_t> serial = SaveBytes(file, TSheetThread::Never);
        EXPECT_EQ(SaveBytes(file, TSheetThread::Always), serial) << c.Name;
        EXPECT_EQ(SaveBytes(file, TSheetThread::Automatic), serial) << c.Name;
    }
}

class XlsxSheetThreadFailure : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tablinor_sheet_thread_XXXXXX";
        FDir = mkdtemp(pattern);
    }
    void TearDown() override { fs::remove_all(FDir); }

    // Number and message of the failure of a save through a temporary file, as workbooks are saved.
    std::pair<int, std::string> FailedSave(TXlsFile& file, TSheetThread threads)
    {
        try {
            TSaveTarget target(FDir + "/book.xlsx", true);
            WriteXlsxPackage(target.Stream(), file, Options(threads));
            target.Commit();
        } catch (const TEngineError& e) {
            return {e.Number(), e.what()};
        }
        return {-1, "no error"};
    }
    bool DirEmpty() const { return fs::is_empty(FDir); }

    std::string FDir;
};

TEST_F(XlsxSheetThreadFailure, RaisesTheErrorOfASingleThreadAndLeavesNothing)
{
    struct TCase {
        const char* Name;
        bool TooLongString;      // fails the shared strings part
        bool UnencodableHeader;  // fails the second worksheet
        int Number;
    };
    const TCase cases[] = {
        {"worksheet", false, true, adapter_error::CantEncodeString},
        {"shared strings", true, false, adapter_error::CantEncodeString},
        {"both: the shared strings come first", true, true, adapter_error::CantEncodeString},
    };
    for (const TCase& c : cases) {
        TXlsFile file(2, true);
        FillRows(file, 30000);
        if (c.TooLongString) file.SetCellValue(9, 9, TCellValue::FromString(TRichString(u"lone \xDC00 surrogate")));
        file.SetActiveSheet(2);
        FillRows(file, 10);
        if (c.UnencodableHeader) file.SetPageHeader(u"lone \xD800 surrogate");
        const auto before = FilesAndThreads();
        const auto serial = FailedSave(file, TSheetThread::Never);
        EXPECT_EQ(serial.first, c.Number) << c.Name;
        EXPECT_TRUE(DirEmpty()) << c.Name;
        EXPECT_EQ(FailedSave(file, TSheetThread::Always), serial) << c.Name;
        EXPECT_TRUE(DirEmpty()) << c.Name;
        EXPECT_EQ(FilesAndThreads(), before) << c.Name;
    }
}

TEST(XlsxSheetThread, FullDiskRaisesTheWriteErrorAndStopsTheThread)
{
    TXlsFile file(2, true);
    FillRows(file, 3000);
    file.SetActiveSheet(2);
    FillRows(file, 3000);
    const std::size_t full = SaveBytes(file, TSheetThread::Always).size();
    const auto before = FilesAndThreads();
    for (std::size_t limit : {std::size_t{0}, std::size_t{100}, full / 3, full / 2, full - 100, full - 1}) {
        testing::TFailingStream sink(limit);
        EXPECT_ENGINE_ERROR(WriteXlsxPackage(sink, file, Options(TSheetThread::Always)), adapter_error::FileWriteFailed)
            << limit;
    }
    EXPECT_EQ(FilesAndThreads(), before);
}

}  // namespace
}  // namespace varnex

namespace varnex {
namespace {

// A worksheet thread whose temporary file fails (a full temporary folder) does not fail the save:
// it starts again on one thread.
TEST(XlsxSheetThread, ASaveWhoseSpillFileFailsIsWrittenOnOneThread)
{
    TXlsFile file(1, true);
    FillRows(file, 40000);  // more cells than the thread asks for
    const fs::path folder = fs::temp_directory_path() / ("spill-failure-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path path = folder / "book.xlsx";
    TSpillFile::FailWritesForTesting(true);
    try {
        file.Save(path.u16string());
    } catch (...) {
        TSpillFile::FailWritesForTesting(false);
        fs::remove_all(folder);
        throw;
    }
    TSpillFile::FailWritesForTesting(false);

    TXlsFile read;
    read.Open(path.u16string());
    EXPECT_EQ(read.GetCellValue(40000, 1).String.Text, u"row 40000");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace varnex
