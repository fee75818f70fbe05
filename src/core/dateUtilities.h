#pragma once
// Dates as the system stores them, "total seconds" since 1904-01-01 00:00:00 UTC held in a
// double, and as the user reads them, in the system locale's formats and local time.
#include <QDateTime>
#include <QString>

namespace quillet::dateUtilities {

// The date in the locale's long (`longForm`) or short date format, a blank, and the time in its
// long time format, in local time. `seconds` 0 means now.
QString dateToString(double seconds, bool longForm);

QDateTime totalSecondsToDateTime(double seconds);
double dateTimeToTotalSeconds(const QDateTime& when);
double nowTotalSeconds();

}  // namespace quillet::dateUtilities
