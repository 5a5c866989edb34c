// Texts and letters in number formats as spreadsheets show them: the literals of a text section around a
// string, and letters that are no date or time in a section that shows a number.
#include <gtest/gtest.h>

#include "workbook/number_format/number_format.h"
#include "workbook/number_format/number_format_cell_text.h"

namespace varnex {
namespace {

struct TShownCase {
    std::u16string Code;
    TCellValue Value;
    std::u16string Shown;
};

TCellValue Text(std::u16string text) { return TCellValue::FromString(TRichString{std::move(text)}); }
TCellValue Number(double value) { return TCellValue::FromNumber(value); }

TEST(NumberFormatShownText, TextSectionsAndLettersBesideDigits)
{
    const TShownCase cases[] = {
        // A text section puts its literals around the text.
        {u"\"literal \"@", Text(u"abc"), u"literal abc"},
        {u"@\" suffix\"", Text(u"abc"), u"abc suffix"},
        {u"\"[\"@\"]\"", Text(u""), u"[]"},
        {u"0.00;-0.00;\"zero\";\"text: \"@", Text(u"abc"), u"text: abc"},
        {u"0.00;-0.00;\"zero\";\"text: \"@", Number(0), u"zero"},
        {u"0;-0;0", Text(u"abc"), u"abc"},
        // A number under a code made only of a text section shows as General.
        {u"\"literal \"@", Number(1.5), u"1.5"},
        // Letters beside digit placeholders are text, the date and time letters among them too.
        {u"CHF #,##0.00", Number(1234.5), u"CHF 1,234.50"},
        {u"#,##0.00 CHF", Number(-1234.5), u"-1,234.50 CHF"},
        {u"0.0 kg", Number(2.25), u"2.3 kg"},
        {u"Day 0", Number(7), u"Day 7"},
        // Only the first point separates the fraction; a later one is text among the fraction digits.
        {u"0.0.0", Number(1.25), u"1.2.5"},
        {u"..0", Number(-12), u"-12..0"},
        // Without digit placeholders they keep their date and time meaning, seconds fractions included.
        {u"hh:mm", Number(0.5), u"12:00"},
        {u"mm:ss.00", Number(1.0 / 86400 * 61.25), u"01:01.25"},
        {u"[h]:mm:ss.0", Number(1.5), u"36:00:00.0"},
        {u"yyyy-mm-dd", Number(45000), u"2023-03-15"},
    };
    TNumberFormatCache cache;
    for (const TShownCase& c : cases)
        EXPECT_EQ(FormatCellText(c.Value, c.Code, cache, TFormatLocale::EnUs(), false), c.Shown)
            << std::string(c.Code.begin(), c.Code.end());
}

}  // namespace
}  // namespace varnex
