#include "report/produced_date.h"

#include "report/report_errors.h"

#include <QTime>

#include <array>

namespace tablinor {

namespace {

struct TDateOrder {
    std::array<char, 3> Fields{'d', 'M', 'y'};
    QChar Separator = u'/';
};

// Field order and separator of the locale's short date format ("dd.MM.yy" -> d M y, '.').
TDateOrder ShortDateOrder(const QLocale& locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    TDateOrder order;
    int found = 0;
    bool separatorFound = false;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'\'') {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        const char f = c == u'd' ? 'd' : c == u'M' ? 'M' : c == u'y' ? 'y' : 0;
        if (f != 0) {
            if (found < 3 && (found == 0 || order.Fields[static_cast<std::size_t>(found - 1)] != f))
                order.Fields[static_cast<std::size_t>(found++)] = f;
        } else if (!separatorFound && !c.isLetter() && !c.isSpace() && found > 0) {
            order.Separator = c;
            separatorFound = true;
        }
    }
    return order;
}

class TScanner {
public:
    explicit TScanner(QStringView text) : FText(text) {}
    void SkipBlanks()
    {
        while (FPos < FText.size() && FText[FPos] == u' ')
            ++FPos;
    }
    bool Number(int& value, int maxDigits)
    {
        SkipBlanks();
        const qsizetype start = FPos;
        value = 0;
        while (FPos < FText.size() && FText[FPos] >= u'0' && FText[FPos] <= u'9' && FPos - start < maxDigits)
            value = value * 10 + (FText[FPos++].unicode() - u'0');
        Digits = static_cast<int>(FPos - start);
        return Digits > 0 && !(FPos < FText.size() && FText[FPos].isDigit());
    }
    bool Char(QChar c)
    {
        SkipBlanks();
        if (FPos < FText.size() && FText[FPos] == c) {
            ++FPos;
            return true;
        }
        return false;
    }
    bool Word(QStringView word)
    {
        SkipBlanks();
        if (word.isEmpty() || !FText.mid(FPos).startsWith(word, Qt::CaseInsensitive))
            return false;
        FPos += word.size();
        return true;
    }
    bool AtEnd()
    {
        SkipBlanks();
        return FPos >= FText.size();
    }
    int Digits = 0;

private:
    QStringView FText;
    qsizetype FPos = 0;
};

int ExpandYear(int year, int digits, QDate today)
{
    if (digits > 2)
        return year;
    const int centuryBase = today.year() - 50;
    year += centuryBase / 100 * 100;
    return year < centuryBase ? year + 100 : year;
}

bool ReadDate(TScanner& scan, const TDateOrder& order, QDate today, QDate& date)
{
    int day = 0, month = 0, year = 0, yearDigits = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        if (i > 0 && !scan.Char(order.Separator))
            return false;
        int value = 0;
        if (!scan.Number(value, 4))
            return false;
        switch (order.Fields[i]) {
        case 'd': day = value; break;
        case 'M': month = value; break;
        default: year = value; yearDigits = scan.Digits; break;
        }
    }
    date = QDate(ExpandYear(year, yearDigits, today), month, day);
    return date.isValid() && date.year() >= 1 && date.year() <= 9999;
}

bool ReadTime(TScanner& scan, const QLocale& locale, int& seconds)
{
    int hour = 0, minute = 0, second = 0;
    if (!scan.Number(hour, 2) || !scan.Char(u':') || !scan.Number(minute, 2) || scan.Digits != 2)
        return false;
    if (scan.Char(u':') && (!scan.Number(second, 2) || scan.Digits != 2))
        return false;
    const bool am = scan.Word(locale.amText()) || scan.Word(u"AM");
    const bool pm = !am && (scan.Word(locale.pmText()) || scan.Word(u"PM"));
    if (am || pm) {
        if (hour < 1 || hour > 12)
            return false;
        hour = hour % 12 + (pm ? 12 : 0);
    }
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    seconds = hour * 3600 + minute * 60 + second;
    return true;
}

} // namespace

double ReadLocaleDateTime(QStringView text, const QLocale& locale, QDate today)
{
    TScanner scan(text);
    QDate date;
    int seconds = 0;
    bool ok = ReadDate(scan, ShortDateOrder(locale), today, date);
    if (ok && !scan.AtEnd())
        ok = ReadTime(scan, locale, seconds);
    if (!ok || !scan.AtEnd())
        throw TConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
    const qint64 days = QDate(1899, 12, 30).daysTo(date);
    return static_cast<double>(days) + seconds / 86400.0;
}

} // namespace tablinor
