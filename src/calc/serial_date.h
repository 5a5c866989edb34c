// Dates as serial day numbers: the 1900 system (day 1 = 1900-01-01, with its day 60 = 1900-02-29 that
// never was) and the 1904 system (day 0 = 1904-01-01).
#pragma once
#include <optional>

namespace varnex {

struct TCivilDate {
    int Year = 1900, Month = 1, Day = 1;
};

// Serial of a date; month and day may lie outside their ranges and roll over, as DATE does. Nothing when
// the result falls outside the system's range (before its day 0 or after 9999-12-31).
std::optional<double> SerialFromDate(int year, int month, int day, bool date1904);
// Date of the integer part of a serial; serial 60 of the 1900 system is 1900-02-29, serial 0 is 1900-01-00.
std::optional<TCivilDate> DateFromSerial(double serial, bool date1904);
// Day of the week of a serial, 0 = Sunday.
int WeekdayOfSerial(double serial, bool date1904);
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

}  // namespace varnex
