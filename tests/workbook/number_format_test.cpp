// Number format behaviour beyond the reference table: locales, built-in ids, strings and cells, the
// parse cache, and codes no program would write.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "workbook/number_format/number_format.h"
#include "workbook/number_format/number_format_cell_text.h"

namespace varnex {
namespace {

TFormatLocale GermanLocale()
{
    TFormatLocale l;
    l.DecimalSeparator = u",";
    l.ThousandsSeparator = u".";
    l.DateSeparator = u".";
    l.ShortDatePattern = u"dd/mm/yyyy";
    l.MonthNames[2] = u"M\u00e4rz";
    l.MonthAbbreviations[2] = u"M\u00e4r";
    l.DayNames[3] = u"Mittwoch";
    l.AmString = u"vorm.";
    l.PmString = u"nachm.";
    return l;
}

TEST(NumberFormat, LocaleSuppliesSeparatorsNamesAndAmPm)
{
    const TFormatLocale de = GermanLocale();
    struct TRow {
        double Value;
        std::u16string_view Code;
        std::u16string_view Expected;
    };
    const TRow rows[] = {
        {1234567.891, u"#,##0.00", u"1.234.567,89"},
        {0.5, u"General", u"0,5"},
        {2.0 / 3, u"", u"0,666666667"},
        {1.5e20, u"General", u"1,5E+20"},
        {12345, u"0.00E+00", u"1,23E+04"},
        {0.1234, u"0.0%", u"12,3%"},
        {45000, u"dd/mm/yyyy", u"15.03.2023"},
        {45000, u"dddd d. mmmm", u"Mittwoch 15. M\u00e4rz"},
        {45000, u"mmm", u"M\u00e4r"},
        {0.123456, u"h:mm:ss.00", u"2:57:46,60"},
        {0.75, u"h:mm AM/PM", u"6:00 nachm."},
    };
    for (const TRow& r : rows)
        EXPECT_EQ(FormatNumber(r.Value, r.Code, de), r.Expected) << std::u16string(r.Code).size();
}

TEST(NumberFormat, BuiltinIdsTakeTheShortDateFromTheLocale)
{
    EXPECT_EQ(LocaleBuiltinFormatCode(14), u"m/d/yyyy");
    EXPECT_EQ(LocaleBuiltinFormatCode(22), u"m/d/yyyy h:mm");
    EXPECT_EQ(LocaleBuiltinFormatCode(14, GermanLocale()), u"dd/mm/yyyy");
    EXPECT_EQ(LocaleBuiltinFormatCode(22, GermanLocale()), u"dd/mm/yyyy h:mm");
    EXPECT_EQ(LocaleBuiltinFormatCode(0), u"");
    EXPECT_EQ(LocaleBuiltinFormatCode(5), u"");  // defined only by a file
    EXPECT_EQ(LocaleBuiltinFormatCode(48), u"##0.0E+0");
    EXPECT_EQ(FormatNumber(45000.5, LocaleBuiltinFormatCode(22)), u"3/15/2023 12:00");
    EXPECT_EQ(FormatNumber(45000.5, LocaleBuiltinFormatCode(22, GermanLocale()), GermanLocale()), u"15.03.2023 12:00");
}

// Files written by id alone (as openpyxl and XlsxWriter write these codes) show negatives in parentheses,
// without a minus sign of their own.
TEST(NumberFormat, BuiltinAccountingIdsShowNegativesInParentheses)
{
    struct TRow {
        int Id;
        double Value;
        std::u16string_view Expected;
    } rows[] = {
        {37, -1234, u"(1,234)"}, {37, 1234, u"1,234 "}, {38, -0.4, u"(0)"},
        {39, -0.5, u"(0.50)"},   {39, 0.5, u"0.50 "},   {40, -1234.5, u"(1,234.50)"},
    };
    for (const TRow& r : rows)
        EXPECT_EQ(FormatNumber(r.Value, LocaleBuiltinFormatCode(r.Id)), r.Expected) << r.Id << " " << r.Value;
}

TEST(NumberFormat, StringsUseOnlyATextSection)
{
    struct TRow {
        std::u16string_view Code;
        std::u16string_view Expected;
    };
    const TRow rows[] = {
        {u"0;-0;0;\"<\"@\">\"", u"<abc>"},
        {u"@\" kg\"", u"abc kg"},
        {u"0.00;@@", u"abcabc"},
        {u"0.00", u"abc"},
        {u"General", u"abc"},
        {u"", u"abc"},
        {u"0;0;0;", u""},
    };
    for (const TRow& r : rows) EXPECT_EQ(FormatString(u"abc", ParseNumberFormat(r.Code)), r.Expected);
    // A number under a text-only code is shown as General.
    EXPECT_EQ(FormatNumber(2.5, u"@"), u"2.5");
    EXPECT_EQ(FormatNumber(2.5, u"0.0;@"), u"2.5");
}

TEST(NumberFormat, NonFiniteValuesShowAsNumberError)
{
    for (double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(FormatNumber(v, u"0.00"), u"#NUM!");
        EXPECT_EQ(FormatNumber(v, u"yyyy-mm-dd"), u"#NUM!");
        EXPECT_EQ(FormatGeneral(v), u"#NUM!");
    }
}

TEST(NumberFormat, DatesEndWithTheCalendarOfEachSystem)
{
    EXPECT_EQ(FormatNumber(2958465.5, u"yyyy-mm-dd hh:mm"), u"9999-12-31 12:00");
    EXPECT_EQ(FormatNumber(2958465.999999999, u"yyyy-mm-dd"), u"########");  // rounds into year 10000
    EXPECT_EQ(FormatNumber(2957003, u"yyyy-mm-dd", TFormatLocale::EnUs(), true), u"9999-12-31");
    EXPECT_EQ(FormatNumber(2957004, u"yyyy-mm-dd", TFormatLocale::EnUs(), true), u"########");
    EXPECT_EQ(FormatNumber(-1, u"0.00;[h]:mm"), u"24:00");  // a negative section shows the magnitude
}

TEST(NumberFormat, CacheParsesEachCodeOnce)
{
    TNumberFormatCache cache;
    const TParsedFormat* first = &cache.Parsed(u"#,##0.00");
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(cache.Format(i * 1000.5, u"#,##0.00"), FormatNumber(i * 1000.5, u"#,##0.00"));
    cache.Format(1, u"0%");
    EXPECT_EQ(cache.Size(), 2u);
    EXPECT_EQ(&cache.Parsed(u"#,##0.00"), first);
    EXPECT_EQ(cache.Format(0.25, u""), u"0.25");
}

TEST(NumberFormat, CellTextByKind)
{
    TNumberFormatCache cache;
    EXPECT_EQ(FormatCellText(TCellValue::Empty(), u"0.00", cache), u"");
    EXPECT_EQ(FormatCellText(TCellValue::FromString(TRichString(u" 12.5 ")), u"0.00", cache), u" 12.5 ");
    EXPECT_EQ(FormatCellText(TCellValue::FromBoolean(true), u"0.00", cache), u"TRUE");
    EXPECT_EQ(FormatCellText(TCellValue::FromBoolean(false), u"", cache), u"FALSE");
    EXPECT_EQ(FormatCellText(TCellValue::FromFormula(u"SUM(A1:A3)"), u"0.00", cache), u"=SUM(A1:A3)");
    EXPECT_EQ(FormatCellText(TCellValue::FromFormula(u"=A1"), u"", cache), u"=A1");
    EXPECT_EQ(FormatCellText(TCellValue::FromNumber(1234.5), u"#,##0.00", cache), u"1,234.50");
    // A number follows the workbook's date system; a DateTime value is always a 1900 serial.
    EXPECT_EQ(FormatCellText(TCellValue::FromNumber(0), u"yyyy-mm-dd", cache, TFormatLocale::EnUs(), true),
              u"1904-01-01");
    EXPECT_EQ(FormatCellText(TCellValue::FromDateTime(45000), u"yyyy-mm-dd", cache, TFormatLocale::EnUs(), true),
              u"2023-03-15");
    const std::pair<TFlxFormulaErrorValue, std::u16string_view> errors[] = {
        {TFlxFormulaErrorValue::ErrNull, u"#NULL!"},   {TFlxFormulaErrorValue::ErrDiv0, u"#DIV/0!"},
        {TFlxFormulaErrorValue::ErrValue, u"#VALUE!"}, {TFlxFormulaErrorValue::ErrRef, u"#REF!"},
        {TFlxFormulaErrorValue::ErrName, u"#NAME?"},   {TFlxFormulaErrorValue::ErrNum, u"#NUM!"},
        {TFlxFormulaErrorValue::ErrNA, u"#N/A"},
    };
    for (const auto& [error, text] : errors) EXPECT_EQ(FormatCellText(TCellValue::FromError(error), u"0", cache), text);
}

TEST(NumberFormat, MalformedCodesKeepTheirTextAsLiterals)
{
    struct TRow {
        std::u16string_view Code;
        std::u16string_view Expected;
    };
    const TRow rows[] = {
        {u"0\"abc", u"5abc"},        // unclosed quote runs to the end
        {u"[Red0.00", u"[Red0.00"},  // unclosed bracket is text
        {u"0;0;0;@;0.00", u"5"},     // a fifth section is ignored
        {u"0\\", u"5"},              // escape with nothing after it
        {u"0_", u"5"},
        {u"0*", u"5"},
        {u"[$]0", u"5"},
        {u"[Magenta][Color99][DBNum1]0", u"5"},
        {u"#/", u"5/"},
    };
    for (const TRow& r : rows) EXPECT_EQ(FormatNumber(5, r.Code), r.Expected) << std::u16string(r.Code).size();
}

// Random codes over the language's own characters: every one must render, in bounded time and size.
TEST(NumberFormat, RandomCodesNeverFail)
{
    const std::u16string alphabet = u"0#?.,%E+-/ @\"\\_*[]<>=;$hmsdyAMP/ampGeneral12389";
    const double values[] = {0,
                             -0.0,
                             1,
                             -1,
                             0.5,
                             1e-300,
                             -1e300,
                             1e15,
                             2958465.9999,
                             45000.123,
                             -45000.5,
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::max()};
    std::mt19937 rng(12345);
    TNumberFormatCache cache;
    for (int i = 0; i < 3000; ++i) {
        std::u16string code;
        int length = static_cast<int>(rng() % 24);
        for (int k = 0; k < length; ++k) code.push_back(alphabet[rng() % alphabet.size()]);
        for (double v : values) {
            std::u16string shown = cache.Format(v, code);
            ASSERT_LT(shown.size(), 1000u) << "code of length " << code.size();
            FormatString(u"text", cache.Parsed(code));
        }
    }
}

}  // namespace
}  // namespace varnex
