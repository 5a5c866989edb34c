#include "report/produced_date.h"
#include "report/report_errors.h"

#include <gtest/gtest.h>

using namespace tablinor;

namespace {

const QDate kToday(2026, 12, 13);
constexpr double kHour = 1.0 / 24;

} // namespace

TEST(ProducedDate, ReadsTheLocaleOrder)
{
    const QLocale uk(QLocale::English, QLocale::UnitedKingdom);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    const QLocale iso(QLocale::Swedish, QLocale::Sweden);
    const struct {
        QLocale locale;
        const char* text;
        double value;
    } cases[] = {
        {uk, "12/11/2026", 46338},
        {us, "11/12/2026", 46338},
        {de, "12.11.2026 09:30", 46338 + 9.5 * kHour},
        {iso, "2026-11-12 09:30:36", 46338 + 9.51 * kHour},
        {uk, "1/1/1900", 2},
        {uk, "30/12/1899 0:00", 0},
        {uk, " 12/11/2026  9:30 ", 46338 + 9.5 * kHour},
        {uk, "12/11/26", 46338},                          // within fifty years of today
        {uk, "12/11/77", 46338 - 365.0 * 49 - 12},        // 1977
        {us, "11/12/2026 12:00 AM", 46338},
        {us, "11/12/2026 12:15 PM", 46338 + 12.25 * kHour},
        {us, "11/12/2026 9:30 pm", 46338 + 21.5 * kHour},
        {uk, "29/02/2024", 45351},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ReadLocaleDateTime(QString::fromUtf8(c.text), c.locale, kToday), c.value, 1e-9)
            << c.text << " " << c.locale.name().toStdString();
}

TEST(ProducedDate, RejectsWhatTheLocaleCannotRead)
{
    const QLocale uk(QLocale::English, QLocale::UnitedKingdom);
    const QLocale de(QLocale::German, QLocale::Germany);
    const struct {
        QLocale locale;
        const char* text;
    } cases[] = {
        {uk, ""},
        {uk, "12/11"},
        {uk, "31/02/2026"},
        {uk, "29/02/2025"},
        {uk, "12/13/2026"},
        {de, "12/11/2026"},
        {uk, "12/11/2026 24:00"},
        {uk, "12/11/2026 10:60"},
        {uk, "12/11/2026 13:00 PM"},
        {uk, "12/11/2026 10"},
        {uk, "12/11/2026 10:5"},
        {uk, "12/11/2026 10:00 tomorrow"},
        {uk, "12/11/20261"},
        {uk, "a12/11/2026"},
        {uk, "0/11/2026"},
    };
    for (const auto& c : cases) {
        try {
            ReadLocaleDateTime(QString::fromUtf8(c.text), c.locale, kToday);
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const TConvertError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("'%1' is not a valid date and time").arg(c.text));
        }
    }
}
