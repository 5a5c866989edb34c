#include "base/errors.h"
#include "grid/comparison_grid.h"
#include "report/application_title.h"
#include "report/report_loader.h"
#include "report/title_rule.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

using namespace tablinor;

namespace {

QString Fixture(const char* name) { return QStringLiteral(TABLINOR_TEST_DATA "/titles/") + QString::fromUtf8(name); }

// A visible grid with `cols` columns whose title row reads "report0", "report1", ...
TComparisonGrid ReportGrid(int cols)
{
    TComparisonGrid grid;
    grid.SetColCount(cols);
    grid.SetRowCount(3);
    for (int c = 0; c < cols; ++c) grid.SetCells(c, 0, QStringLiteral("report%1").arg(c));
    return grid;
}

std::vector<QString> TitleRow(const TComparisonGrid& grid)
{
    std::vector<QString> row;
    for (int c = 0; c < grid.ColCount(); ++c) row.push_back(grid.Cells(c, 0));
    return row;
}

struct TRecorder {
    std::vector<QString> Captions;
    int Yields = 0;
    TReportProgress Progress()
    {
        TReportProgress p;
        p.Caption = [this](const QString& c) { Captions.push_back(c); };
        p.ProcessMessages = [this] { ++Yields; };
        return p;
    }
};

void ExpectEmptiedScratch(const TComparisonGrid& titles)
{
    EXPECT_EQ(titles.ColCount(), 1);
    EXPECT_EQ(titles.RowCount(), 1);
    EXPECT_EQ(titles.Cells(0, 0), "");
    EXPECT_EQ(titles.UpdateCount(), 0);
}

}  // namespace

TEST(BestTitleRow, FirstStrictlyBestRowAmongTheFirst51)
{
    struct TCase {
        const char* name;
        std::vector<std::pair<int, int>> filled;  // (row, filled cells from column 0)
        int rows;
        int expected;
    };
    const std::vector<TCase> cases = {
        {"row 3 with five beats row 1 with four", {{0, 4}, {2, 5}}, 10, 2},
        {"a tie goes to the upper row", {{1, 3}, {4, 3}, {6, 2}}, 10, 1},
        {"all empty gives row 0", {}, 60, 0},
        {"row 51 is not scanned", {{3, 2}, {51, 9}}, 60, 3},
        {"row 50 is the last scanned", {{3, 2}, {50, 9}}, 60, 50},
        {"a grid shorter than 51 rows", {{1, 1}}, 2, 1},
    };
    for (const TCase& c : cases) {
        TComparisonGrid titles;
        titles.SetColCount(10);
        titles.SetRowCount(c.rows);
        for (const auto& [row, count] : c.filled)
            for (int col = 0; col < count; ++col) titles.SetCells(col, row, "t");
        EXPECT_EQ(BestTitleRow(titles), c.expected) << c.name;
    }
}

TEST(BestTitleRow, CellsOfControlCharactersAndSpacesDoNotCount)
{
    TComparisonGrid titles;
    titles.SetColCount(4);
    titles.SetRowCount(3);
    for (int c = 0; c < 4; ++c) titles.SetCells(c, 0, QString::fromUtf16(u" \t\r\n\x01 "));
    titles.SetCells(0, 1, QString::fromUtf16(u"\u00A0"));  // above code 32: counts
    EXPECT_EQ(BestTitleRow(titles), 1);
}

// The same active sheet written by different producers; formula cells (column F, and E in LibreOffice's
// files, which store the boolean constant as a formula) show their values, computed where the file holds
// none (openpyxl) or asks for a full calculation (XlsxWriter stores 0).
struct TProducerCase {
    const char* file;
    std::vector<QString> titles;  // data file columns A to F
};

const std::vector<TProducerCase>& ProducerCases()
{
    static const std::vector<TProducerCase> cases = {
        {"titles_openpyxl.xlsx", {"Name", "12.50", "2024-03-05", "Padded", "TRUE", "3"}},
        {"titles_xlsxwriter.xlsx", {"Name", "12.50", "2024-03-05", "Padded", "TRUE", "3"}},
        {"titles_xlsxwriter_low_memory.xlsx", {"Name", "12.50", "2024-03-05", "Padded", "TRUE", "3"}},
        {"titles_gnumeric.xlsx", {"Name", "12.50", "2024-03-05", "Padded", "TRUE", "3"}},
        {"titles_libreoffice.xlsx", {"Name", "12.50", "2024-03-05", "Padded", "TRUE", "3"}},
        // xlwt stores an empty text as every formula's result, and nothing asks for a calculation.
        {"titles_xlwt.xls", {"Name", "12.50", "2024-03-05", "Padded", "TRUE", ""}},
        {"titles_libreoffice.xls", {"Name", "12.50", "2024-03-05", "Padded", "TRUE", "3"}},
    };
    return cases;
}

TEST(RetrieveTitles, TakesTheBestRowOfTheActiveSheetFromEachProducer)
{
    for (const TProducerCase& c : ProducerCases()) {
        SCOPED_TRACE(c.file);
        // Two columns more than the data file has: those titles become empty.
        TComparisonGrid grid = ReportGrid(10);
        TComparisonGrid titles;
        RetrieveTitles(Fixture(c.file), grid, titles, {});
        const std::vector<QString> row = TitleRow(grid);
        EXPECT_EQ(row[0], "report0");
        EXPECT_EQ(row[1], "report1");
        for (std::size_t i = 0; i < c.titles.size(); ++i) EXPECT_EQ(row[i + 2], c.titles[i]) << "data column " << i;
        EXPECT_EQ(row[8], "");
        EXPECT_EQ(row[9], "");
        EXPECT_EQ(grid.Cells(2, 1), "") << "only the title row changes";
        ExpectEmptiedScratch(titles);
    }
}

TEST(RetrieveTitles, EmptyRowsAtTheStart)
{
    struct TCase {
        const char* file;
        std::vector<QString> titles;
    };
    const std::vector<TCase> cases = {
        {"titles_blank_start.xlsx", {"First", "Second", "Third"}},  // titles in row 40
        {"titles_after_row_51.xlsx", {"", "", ""}},                 // first 51 rows empty
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.file);
        TComparisonGrid grid = ReportGrid(5);
        TComparisonGrid titles;
        RetrieveTitles(Fixture(c.file), grid, titles, {});
        EXPECT_EQ(TitleRow(grid), (std::vector<QString>{"report0", "report1", c.titles[0], c.titles[1], c.titles[2]}));
        ExpectEmptiedScratch(titles);
    }
}

TEST(RetrieveTitles, GridsOfFewerThanThreeColumnsKeepTheirTitles)
{
    TComparisonGrid grid = ReportGrid(2);
    TComparisonGrid titles;
    RetrieveTitles(Fixture("titles_openpyxl.xlsx"), grid, titles, {});
    EXPECT_EQ(TitleRow(grid), (std::vector<QString>{"report0", "report1"}));
    ExpectEmptiedScratch(titles);
}

TEST(RetrieveTitles, CaptionsAndYields)
{
    TRecorder recorder;
    TComparisonGrid grid = ReportGrid(6);
    TComparisonGrid titles;
    RetrieveTitles(Fixture("titles_openpyxl.xlsx"), grid, titles, recorder.Progress());
    EXPECT_EQ(recorder.Captions, (std::vector<QString>{ApplicationTitle() + " - Loading file titles_openpyxl.xlsx",
                                                       ApplicationTitle() + " - Retreiving titles"}));
    // After each caption, each scored row, each step of the pick and each copied column.
    EXPECT_EQ(recorder.Yields, 2 + 51 + 51 + 4);
}

TEST(RetrieveTitles, AFileThatDoesNotOpenRaisesTheEngineErrorAndChangesNothing)
{
    QTemporaryDir dir;
    struct TCase {
        const char* name;
        QByteArray bytes;
        int error;
    };
    const std::vector<TCase> cases = {
        {"data.csv", "Name,Price\nx,1\n", varnex::adapter_error::UnsupportedFormat},  // delimited text is not detected
        {"empty.xlsx", "", varnex::adapter_error::ZeroBytes},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        TRecorder recorder;
        TComparisonGrid grid = ReportGrid(4);
        TComparisonGrid titles;
        titles.SetColCount(2);
        titles.SetCells(1, 0, "kept");
        try {
            RetrieveTitles(path, grid, titles, recorder.Progress());
            ADD_FAILURE() << "no error";
        } catch (const varnex::TEngineError& e) {
            EXPECT_EQ(e.Number(), c.error);
        }
        EXPECT_EQ(recorder.Captions.back(), ApplicationTitle() + " - Loading file " + c.name);
        EXPECT_EQ(TitleRow(grid), (std::vector<QString>{"report0", "report1", "report2", "report3"}));
        EXPECT_EQ(titles.Cells(1, 0), "kept");
        EXPECT_EQ(titles.UpdateCount(), 0);
    }
}

TEST(TitlesFromDataFile, AReportNamingAnExistingDataFileLoadsItsTitles)
{
    QTemporaryDir dir;
    const QString data = dir.filePath("compared data.xlsx");
    ASSERT_TRUE(QFile::copy(Fixture("titles_xlsxwriter.xlsx"), data));
    const auto writeReport = [&](const QString& left, const QString& right) {
        const QString path = dir.filePath("report.html");
        QFile::remove(path);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("<html><body>\nLeft file: " + left + "\nRight file: " + right +
                    "\n<table>\n<tr>\n<td>A</td>\n<td>B</td>\n<td>k</td>\n<td>v</td>\n</tr>\n"
                    "<tr>\n<td>x</td>\n<td></td>\n<td>1</td>\n<td>2</td>\n</tr>\n</table>\n</body></html>\n")
                       .toUtf8());
        return path;
    };
    struct TCase {
        const char* name;
        QString left, right;
        QString title2, title3;
    };
    const std::vector<TCase> cases = {
        {"left exists", data, "/no/such/right.xlsx", "Name", "12.50"},
        {"only right exists", "/no/such/left.xlsx", data, "Name", "12.50"},
        {"neither exists", "/no/such/left.xlsx", "/no/such/right.xlsx", "k", "v"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TComparisonGrid grid;
        TComparisonGrid titles;
        tyHeader header;
        LoadReport(writeReport(c.left, c.right), DefaultConfig(), {grid, titles, header}, {}, TitlesFromDataFile());
        EXPECT_EQ(TitleRow(grid), (std::vector<QString>{"A", "B", c.title2, c.title3}));
        EXPECT_EQ(grid.Cells(2, 1), "1");
        EXPECT_EQ(titles.Cells(0, 0), "");
        EXPECT_EQ(titles.UpdateCount(), 0);
    }
}

TEST(TitlesFromDataFile, AnOpenErrorEndsTheLoadBeforeColumnsAreSized)
{
    QTemporaryDir dir;
    const QString data = dir.filePath("data.csv");
    QFile csv(data);
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("a,b\n");
    csv.close();
    const QString report = dir.filePath("report.html");
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(("<body>\nLeft file: " + data +
                "\n<table>\n<tr>\n<td>A</td>\n<td>B</td>\n<td>a very long title of a column</td>\n</tr>\n</table>\n")
                   .toUtf8());
    file.close();
    TComparisonGrid grid;
    TComparisonGrid titles;
    tyHeader header;
    TRecorder recorder;
    EXPECT_THROW(LoadReport(report, DefaultConfig(), {grid, titles, header}, recorder.Progress(), TitlesFromDataFile()),
                 varnex::TAdapterError);
    EXPECT_EQ(recorder.Captions.back(), ApplicationTitle() + " - Loading file data.csv");
    EXPECT_EQ(grid.ColWidths(2), TComparisonGrid::kDefaultColWidth);
    EXPECT_EQ(grid.Cells(2, 0), "a very long title of a column");
    EXPECT_EQ(grid.UpdateCount(), 0);
}
