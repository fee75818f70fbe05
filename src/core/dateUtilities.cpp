/*
 * Converts between 1904-based seconds and QDateTime by shifting to the Unix epoch in UTC; local
 * time enters only when dateToString makes text.
 */
#include "core/dateUtilities.h"

#include <QLocale>
#include <cmath>

namespace quillet::dateUtilities {

namespace {
// Seconds from 1904-01-01 to 1970-01-01, both UTC.
constexpr double kUnixEpoch = 2082844800.0;
}  // namespace

QDateTime totalSecondsToDateTime(double seconds) {
  // Rounds because a double holds most fractions inexactly and truncation could lose a
  // millisecond; 2082844801.5 gives 1500.
  return QDateTime::fromMSecsSinceEpoch(std::llround((seconds - kUnixEpoch) * 1000.0), Qt::UTC);
}

double dateTimeToTotalSeconds(const QDateTime& when) {
  return static_cast<double>(when.toMSecsSinceEpoch()) / 1000.0 + kUnixEpoch;
}

double nowTotalSeconds() { return dateTimeToTotalSeconds(QDateTime::currentDateTimeUtc()); }

QString dateToString(double seconds, bool longForm) {
  const QDateTime when =
      (seconds == 0 ? QDateTime::currentDateTimeUtc() : totalSecondsToDateTime(seconds))
          .toLocalTime();
  const QLocale locale = QLocale::system();
  // Formats the time from the whole QDateTime, since the long format names the time zone.
  return locale.toString(when.date(), longForm ? QLocale::LongFormat : QLocale::ShortFormat) +
         u' ' + locale.toString(when, locale.timeFormat(QLocale::LongFormat));
}

}  // namespace quillet::dateUtilities
