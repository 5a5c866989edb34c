// A save computes the formulas that read the cells set since the last calculation, as the workbook's
// calculation mode asks, and stores their results in the file it writes.
#include <gtest/gtest.h>

#include "facade/xls_file.h"
#include "support/temp_folder.h"

namespace varnex::testing {
namespace {

class SaveRecalculation : public TTempFolderTest {};

TFormulaResult ResultAt(const TXlsFile& xls, int row, int col) { return xls.GetCellValue(row, col).FormulaResult; }

TEST_F(SaveRecalculation, ComputesWhatReadsTheChangedCellsAndWritesIt)
{
    TXlsFile xls(1, true);
    xls.SetCellValue(1, 1, TCellValue::FromNumber(2));
    xls.SetCellValue(1, 2, TCellValue::FromFormula(u"=A1*3"));
    xls.SetCellValue(1, 3, TCellValue::FromFormula(u"=B1+1", TFormulaResult::FromNumber(99)));
    xls.SetCellValue(2, 1, TCellValue::FromFormula(u"=7", TFormulaResult::FromNumber(42)));  // reads nothing set
    EXPECT_TRUE(xls.CellsChanged());
    xls.Save(Path("first.xlsx"));
    EXPECT_FALSE(xls.Modified());
    EXPECT_FALSE(xls.CellsChanged());
    EXPECT_EQ(ResultAt(xls, 1, 2), TFormulaResult::FromNumber(6));
    EXPECT_EQ(ResultAt(xls, 1, 3), TFormulaResult::FromNumber(7));
    EXPECT_EQ(ResultAt(xls, 2, 1), TFormulaResult::FromNumber(7));  // it was set, so it counts as changed

    xls.SetCellValue(1, 1, TCellValue::FromNumber(5));
    xls.Save(Path("second.xls"));
    for (const char* name : {"first.xlsx", "second.xls"}) {
        TXlsFile read;
        read.Open(Path(name));
        const bool second = std::string(name) == "second.xls";
        EXPECT_EQ(ResultAt(read, 1, 2), TFormulaResult::FromNumber(second ? 15 : 6)) << name;
        EXPECT_EQ(ResultAt(read, 1, 3), TFormulaResult::FromNumber(second ? 16 : 7)) << name;
    }
}

TEST_F(SaveRecalculation, FollowsTheCalculationMode)
{
    struct TCase {
        int Mode;
        bool SaveRecalc;
        bool Computed;
    };
    for (const TCase& c :
         {TCase{1, false, true}, TCase{2, false, true}, TCase{0, true, true}, TCase{0, false, false}}) {
        TXlsFile xls(1, true);
        xls.Workbook().Globals.CalcOptions.Mode = c.Mode;
        xls.Workbook().Globals.CalcOptions.SaveRecalc = c.SaveRecalc;
        xls.SetCellValue(1, 1, TCellValue::FromNumber(2));
        xls.SetCellValue(1, 2, TCellValue::FromFormula(u"=A1*3", TFormulaResult::FromNumber(1)));
        xls.Save(Path("mode.xlsx"));
        EXPECT_EQ(ResultAt(xls, 1, 2), TFormulaResult::FromNumber(c.Computed ? 6 : 1)) << c.Mode << c.SaveRecalc;
        EXPECT_FALSE(xls.Modified());
        EXPECT_FALSE(xls.CellsChanged());
    }
}

TEST_F(SaveRecalculation, AnOpenedWorkbookKeepsItsResultsUntilACellChanges)
{
    TXlsFile xls(1, true);
    xls.SetCellValue(1, 1, TCellValue::FromNumber(2));
    xls.SetCellValue(1, 2, TCellValue::FromFormula(u"=A1*3"));
    xls.SetCellValue(1, 3, TCellValue::FromFormula(u"=A1*4"));
    xls.Save(Path("book.xlsx"));
    TXlsFile read(1, true);
    read.Open(Path("book.xlsx"));
    EXPECT_FALSE(read.CellsChanged());
    // A stored result the file holds stays as it is when nothing changed.
    read.Workbook().Sheet(0).Cells.SetFormulaResult(0, TFormulaResult::FromNumber(-1));
    read.Save(Path("again.xlsx"));
    EXPECT_EQ(ResultAt(read, 1, 2), TFormulaResult::FromNumber(-1));
    // Many changes count as all: every formula is computed.
    for (int row = 10; row < 5000; ++row) read.SetCellValue(row, 5, TCellValue::FromNumber(row));
    read.Save(Path("again.xlsx"));
    EXPECT_EQ(ResultAt(read, 1, 2), TFormulaResult::FromNumber(6));
    EXPECT_EQ(ResultAt(read, 1, 3), TFormulaResult::FromNumber(8));
}

}  // namespace
}  // namespace varnex::testing
