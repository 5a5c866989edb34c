// Date and time functions over serial day numbers of the workbook's date system.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "base/ascii.h"
#include "calc/calc_coercion.h"
#include "calc/function_table.h"
#include "calc/serial_date.h"

namespace varnex {

namespace {

bool DateArg(TFunctionCall& call, int i, TCivilDate& out, double* serial = nullptr)
{
    double v = 0;
    if (!call.Number(i, v)) return false;
    auto date = DateFromSerial(v, call.Context.Date1904());
    if (!date) {
        call.Fail(TCalcError::ErrNum);
        return false;
    }
    out = *date;
    if (serial) *serial = v;
    return true;
}

TCalcValue SerialResult(TFunctionCall& call, std::optional<double> serial)
{
    if (!serial) return call.Fail(TCalcError::ErrNum);
    return TCalcValue::MakeNumber(*serial);
}

TCalcValue Date(TFunctionCall& call)
{
    long long y = 0, m = 0, d = 0;
    if (!call.Integer(0, y) || !call.Integer(1, m) || !call.Integer(2, d)) return call.Failure();
    if (y < 0 || y > 9999 || std::llabs(m) > 120000 || std::llabs(d) > 4000000) return call.Fail(TCalcError::ErrNum);
    return SerialResult(
        call, SerialFromDate(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d), call.Context.Date1904()));
}

template <int Part>
TCalcValue DatePart(TFunctionCall& call)
{
    TCivilDate date;
    if (!DateArg(call, 0, date)) return call.Failure();
    return TCalcValue::MakeNumber(Part == 0 ? date.Year : Part == 1 ? date.Month : date.Day);
}

// HOUR, MINUTE, SECOND of the serial's fraction, rounded to the second.
template <int Part>
TCalcValue TimePart(TFunctionCall& call)
{
    double v = 0;
    if (!call.Number(0, v)) return call.Failure();
    if (v < 0) return call.Fail(TCalcError::ErrNum);
    const long long seconds = static_cast<long long>(std::floor((v - std::floor(v)) * 86400 + 0.5)) % 86400;
    return TCalcValue::MakeNumber(Part == 0 ? seconds / 3600 : Part == 1 ? (seconds / 60) % 60 : seconds % 60);
}

TCalcValue Time(TFunctionCall& call)
{
    long long h = 0, m = 0, s = 0;
    if (!call.Integer(0, h) || !call.Integer(1, m) || !call.Integer(2, s)) return call.Failure();
    const double total = h * 3600.0 + m * 60.0 + static_cast<double>(s);
    if (total < 0 || h > 32767 || m > 32767 || s > 32767) return call.Fail(TCalcError::ErrNum);
    return TCalcValue::MakeNumber(std::fmod(total, 86400.0) / 86400.0);
}

TCalcValue Today(TFunctionCall& call) { return TCalcValue::MakeNumber(std::floor(call.Context.Now())); }
TCalcValue Now(TFunctionCall& call) { return TCalcValue::MakeNumber(call.Context.Now()); }

// The date `months` months on, on the same day or the month's last (EDATE), or on the month's last day
// (EOMONTH).
template <bool EndOfMonth>
TCalcValue MonthsOn(TFunctionCall& call)
{
    TCivilDate date;
    long long months = 0;
    if (!DateArg(call, 0, date) || !call.Integer(1, months)) return call.Failure();
    if (std::llabs(months) > 120000) return call.Fail(TCalcError::ErrNum);
    long long total = static_cast<long long>(date.Year) * 12 + (date.Month - 1) + months;
    if (total < 0) return call.Fail(TCalcError::ErrNum);
    const int year = static_cast<int>(total / 12), month = static_cast<int>(total % 12) + 1;
    if (year > 9999 || year < 1900) return call.Fail(TCalcError::ErrNum);
    const int last = DaysInMonth(year, month);
    const int day = EndOfMonth ? last : std::min(std::max(date.Day, 1), last);
    return SerialResult(call, SerialFromDate(year, month, day, call.Context.Date1904()));
}

TCalcValue Weekday(TFunctionCall& call)
{
    double v = 0;
    long long type = 1;
    if (!call.Number(0, v) || !call.Integer(1, type, 1)) return call.Failure();
    if (v < 0) return call.Fail(TCalcError::ErrNum);
    const int w = WeekdayOfSerial(v, call.Context.Date1904());  // 0 = Sunday
    switch (type) {
    case 1: return TCalcValue::MakeNumber(w + 1);
    case 2: return TCalcValue::MakeNumber((w + 6) % 7 + 1);
    case 3: return TCalcValue::MakeNumber((w + 6) % 7);
    default:
        if (type >= 11 && type <= 17) return TCalcValue::MakeNumber((w - (type - 10) % 7 + 7) % 7 + 1);
        return call.Fail(TCalcError::ErrNum);
    }
}

TCalcValue Days(TFunctionCall& call)
{
    double end = 0, start = 0;
    if (!call.Number(0, end) || !call.Number(1, start)) return call.Failure();
    return TCalcValue::MakeNumber(std::floor(end) - std::floor(start));
}

TCalcValue DateValue(TFunctionCall& call)
{
    std::u16string text;
    if (!call.Text(0, text)) return call.Failure();
    auto v = ParseNumberText(text, call.Context.Date1904());
    if (!v) return call.Fail(TCalcError::ErrValue);
    return TCalcValue::MakeNumber(std::floor(*v));
}

TCalcValue TimeValue(TFunctionCall& call)
{
    std::u16string text;
    if (!call.Text(0, text)) return call.Failure();
    auto v = ParseNumberText(text, call.Context.Date1904());
    if (!v) return call.Fail(TCalcError::ErrValue);
    return TCalcValue::MakeNumber(*v - std::floor(*v));
}

// DAYS360 by the US (NASD) method, or the European one when asked.
TCalcValue Days360(TFunctionCall& call)
{
    TCivilDate a, b;
    bool european = false;
    if (!DateArg(call, 0, a) || !DateArg(call, 1, b) || !call.Boolean(2, european, false)) return call.Failure();
    int d1 = a.Day, d2 = b.Day;
    if (european) {
        d1 = std::min(d1, 30);
        d2 = std::min(d2, 30);
    } else {
        const bool aLastFeb = a.Month == 2 && a.Day == DaysInMonth(a.Year, 2);
        if (aLastFeb || d1 == 31) d1 = 30;
        if (d2 == 31 && d1 >= 30) d2 = 30;
    }
    return TCalcValue::MakeNumber((b.Year - a.Year) * 360.0 + (b.Month - a.Month) * 30.0 + (d2 - d1));
}

TCalcValue NetworkDays(TFunctionCall& call)
{
    double start = 0, end = 0;
    if (!call.Number(0, start) || !call.Number(1, end)) return call.Failure();
    start = std::floor(start);
    end = std::floor(end);
    const int sign = end >= start ? 1 : -1;
    if (sign < 0) std::swap(start, end);
    if (end - start > 4e6 || !call.Context.Spend(static_cast<uint64_t>(end - start)))
        return call.Fail(TCalcError::ErrNum);
    std::unordered_set<double> holidays;
    if (call.Count() > 2) {
        TFunctionCall h(call.Context, call.Args.subspan(2, 1));
        if (!h.ForEachNumber([&](double v) { holidays.insert(std::floor(v)); })) return h.Failure();
    }
    long long count = 0;
    for (double d = start; d <= end; ++d) {
        const int w = WeekdayOfSerial(d, call.Context.Date1904());
        if (w == 0 || w == 6) continue;
        if (holidays.count(d)) continue;
        ++count;
    }
    return TCalcValue::MakeNumber(static_cast<double>(sign * count));
}

TCalcValue IsoWeekNum(TFunctionCall& call)
{
    TCivilDate date;
    double serial = 0;
    if (!DateArg(call, 0, date, &serial)) return call.Failure();
    const bool date1904 = call.Context.Date1904();
    serial = std::floor(serial);
    const int weekday = WeekdayOfSerial(serial, date1904);  // 0 = Sunday
    // A week belongs to the year that holds its Thursday.
    const double thursday = serial + 4 - (weekday == 0 ? 7 : weekday);
    const auto thursdayDate = DateFromSerial(thursday, date1904);
    if (!thursdayDate) return call.Fail(TCalcError::ErrNum);
    const auto newYear = SerialFromDate(thursdayDate->Year, 1, 1, date1904);
    if (!newYear) return call.Fail(TCalcError::ErrNum);
    return TCalcValue::MakeNumber(std::floor((thursday - *newYear) / 7) + 1);
}

TCalcValue DateDif(TFunctionCall& call)
{
    TCivilDate start, end;
    double startSerial = 0, endSerial = 0;
    std::u16string unit;
    if (!DateArg(call, 0, start, &startSerial) || !DateArg(call, 1, end, &endSerial) || !call.Text(2, unit))
        return call.Failure();
    startSerial = std::floor(startSerial);
    endSerial = std::floor(endSerial);
    if (startSerial > endSerial) return call.Fail(TCalcError::ErrNum);
    for (char16_t& c : unit) c = AsciiUpper(c);
    // Whole months from start to end: a month is complete once the end reaches the start's day.
    const int months = (end.Year - start.Year) * 12 + (end.Month - start.Month) - (end.Day < start.Day ? 1 : 0);
    if (unit == u"D") return TCalcValue::MakeNumber(endSerial - startSerial);
    if (unit == u"M") return TCalcValue::MakeNumber(months);
    if (unit == u"Y") return TCalcValue::MakeNumber(months / 12);
    if (unit == u"YM") return TCalcValue::MakeNumber(months % 12);
    if (unit == u"MD") {
        if (end.Day >= start.Day) return TCalcValue::MakeNumber(end.Day - start.Day);
        const int previousMonth = end.Month == 1 ? 12 : end.Month - 1;
        const int previousYear = end.Month == 1 ? end.Year - 1 : end.Year;
        // From the last monthly anniversary, which a short month moves to its last day.
        const int length = DaysInMonth(previousYear, previousMonth);
        return TCalcValue::MakeNumber(length - std::min(start.Day, length) + end.Day);
    }
    if (unit == u"YD") {
        // The start moved into the last year that keeps it on or before the end.
        int year = end.Year;
        auto shifted = SerialFromDate(year, start.Month, std::min(start.Day, DaysInMonth(year, start.Month)),
                                      call.Context.Date1904());
        if (shifted && *shifted > endSerial) {
            --year;
            shifted = SerialFromDate(year, start.Month, std::min(start.Day, DaysInMonth(year, start.Month)),
                                     call.Context.Date1904());
        }
        if (!shifted) return call.Fail(TCalcError::ErrNum);
        return TCalcValue::MakeNumber(endSerial - *shifted);
    }
    return call.Fail(TCalcError::ErrNum);
}

}  // namespace

void AddDateFunctions(TFunctionTable& table)
{
    table.Add({u"DATE", Date, 3, 3});
    table.Add({u"YEAR", DatePart<0>, 1, 1});
    table.Add({u"MONTH", DatePart<1>, 1, 1});
    table.Add({u"DAY", DatePart<2>, 1, 1});
    table.Add({u"HOUR", TimePart<0>, 1, 1});
    table.Add({u"MINUTE", TimePart<1>, 1, 1});
    table.Add({u"SECOND", TimePart<2>, 1, 1});
    table.Add({u"TIME", Time, 3, 3});
    table.Add({u"TODAY", Today, 0, 0, 0, true});
    table.Add({u"NOW", Now, 0, 0, 0, true});
    table.Add({u"EDATE", MonthsOn<false>, 2, 2});
    table.Add({u"EOMONTH", MonthsOn<true>, 2, 2});
    table.Add({u"WEEKDAY", Weekday, 1, 2});
    table.Add({u"ISOWEEKNUM", IsoWeekNum, 1, 1});
    table.Add({u"DATEDIF", DateDif, 3, 3});
    table.Add({u"DAYS", Days, 2, 2});
    table.Add({u"DATEVALUE", DateValue, 1, 1});
    table.Add({u"TIMEVALUE", TimeValue, 1, 1});
    table.Add({u"DAYS360", Days360, 2, 3});
    table.Add({u"NETWORKDAYS", NetworkDays, 2, 3, 0b100});
}

}  // namespace varnex
