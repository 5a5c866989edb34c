// "Precision as displayed": numbers kept as their format shows them, and the engine storing them so.
#include <gtest/gtest.h>

#include "calc/precision_as_displayed.h"
#include "calc_test_book.h"

namespace varnex::testing {
namespace {

TEST(PrecisionAsDisplayed, RoundsToWhatTheFormatShows)
{
    struct TCase {
        double Value;
        const char16_t* Code;
        double Expected;
    } cases[] = {
        {1.0 / 3, u"0.00", 0.33},
        {2.675, u"0.00", 2.68},  // half away from zero on the 15-digit value
        {-2.5, u"0", -3},
        {1234.5678, u"#,##0.0", 1234.6},
        {0.12345, u"0.0%", 0.123},
        {1234567, u"#,##0.0,", 1234600},  // a trailing comma shows thousands
        {123456, u"0.00E+00", 123000},
        {-1.26, u"0.0;(0.00)", -1.26},  // the negative section shows two decimals
        {-1.26, u"0.0", -1.3},
        {1.0 / 3, u"General", 1.0 / 3},  // no fixed precision
        {1.0 / 3, u"", 1.0 / 3},
        {45000.123456, u"yyyy-mm-dd", 45000.123456},
        {0.3, u"# ?/?", 0.3},
        {1.0 / 3, u"@", 1.0 / 3},
        {7.77, u"[<10]0.0;0", 7.8},
    };
    for (const TCase& c : cases)
        EXPECT_DOUBLE_EQ(RoundAsDisplayed(c.Value, c.Code), c.Expected)
            << c.Value << " " << std::string(c.Code, c.Code + std::char_traits<char16_t>::length(c.Code));
}

TEST(PrecisionAsDisplayed, TheEngineStoresNumbersAsTheirCellsShowThem)
{
    for (bool fullPrecision : {true, false}) {
        TCalcTestBook book;
        TWorkbookGlobals& globals = book.Book.Globals;
        globals.CalcOptions.FullPrecision = fullPrecision;
        TXFRecord twoDecimals;
        twoDecimals.FormatId = globals.NumberFormats.FindOrAdd(u"0.00");
        globals.CellXFs.Append(twoDecimals);  // format 0, the one the test book's cells take
        book.Set(u"A1", u"=1/3");
        book.Set(u"B1", u"=A1*3");     // reads the stored value
        book.Set(u"C1", u"=\"x\"&1");  // texts are kept
        book.Recalculate();
        EXPECT_DOUBLE_EQ(book.Result(u"A1").Number, fullPrecision ? 1.0 / 3 : 0.33);
        EXPECT_DOUBLE_EQ(book.Result(u"B1").Number, fullPrecision ? 1 : 0.99);
        EXPECT_EQ(book.Result(u"C1"), TFormulaResult::FromString(u"x1"));
    }
}

}  // namespace
}  // namespace varnex::testing
