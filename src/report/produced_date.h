#pragma once

#include <QDate>
#include <QLocale>
#include <QStringView>

namespace tablinor {

// Reads a date and time written in the locale's short date order and separator, then an
// optional h:mm or h:mm:ss with an optional AM/PM marker. Two-digit years fall within
// the fifty years either side of `today`. Returns days since 30 December 1899 with the
// time as the fraction; throws TConvertError "'<text>' is not a valid date and time".
double ReadLocaleDateTime(QStringView text, const QLocale& locale, QDate today);

} // namespace tablinor
