#include "calc/serial_date.h"

#include <cmath>

namespace varnex {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
long long DaysFromCivil(long long y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

TCivilDate CivilFromDays(long long z)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp + (mp < 10 ? 3 : -9);
    return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

const long long kEpoch1900 = DaysFromCivil(1899, 12, 31);  // serial 0 of the 1900 system
const long long kEpoch1904 = DaysFromCivil(1904, 1, 1);
const long long kLastDay = DaysFromCivil(9999, 12, 31);

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

std::optional<double> SerialFromDate(int year, int month, int day, bool date1904)
{
    if (year < 0 || year > 9999) return std::nullopt;
    if (year < 1900 && !date1904) year += 1900;
    if (year < 1904 && date1904) year += 1900;
    if (year > 9999) return std::nullopt;
    // Roll months over into years, then count days from the first of that month.
    long long totalMonths = static_cast<long long>(year) * 12 + (month - 1);
    if (totalMonths < 0) return std::nullopt;
    const long long y = totalMonths / 12;
    const unsigned m = static_cast<unsigned>(totalMonths % 12) + 1;
    const long long days = DaysFromCivil(y, m, 1) + (static_cast<long long>(day) - 1);
    if (days > kLastDay) return std::nullopt;
    if (date1904) {
        const long long serial = days - kEpoch1904;
        if (serial < 0) return std::nullopt;
        return static_cast<double>(serial);
    }
    long long serial = days - kEpoch1900;
    if (serial >= 60) ++serial;  // the 1900 system counts 1900-02-29
    if (serial < 0) return std::nullopt;
    return static_cast<double>(serial);
}

std::optional<TCivilDate> DateFromSerial(double serial, bool date1904)
{
    if (!(serial >= 0) || serial > 2958465.999999) return std::nullopt;
    long long day = static_cast<long long>(std::floor(serial));
    if (date1904) return CivilFromDays(kEpoch1904 + day);
    if (day == 0) return TCivilDate{1900, 1, 0};
    if (day == 60) return TCivilDate{1900, 2, 29};
    if (day > 60) --day;
    return CivilFromDays(kEpoch1900 + day);
}

int WeekdayOfSerial(double serial, bool date1904)
{
    long long day = static_cast<long long>(std::floor(serial));
    if (date1904) day += 1462;
    // Serial 1 of the 1900 system is a Sunday in its own reckoning (the missing leap day shifts the early days).
    long long w = (day + 6) % 7;
    if (w < 0) w += 7;
    return static_cast<int>(w);
}

}  // namespace varnex
