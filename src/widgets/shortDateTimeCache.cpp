/*
 * Turns total seconds into short local date and time texts, keeping what it works out in three
 * maps: the UTC offset by hour, the text by day, and the finished text by minute or millisecond. A
 * date becomes UTC milliseconds, then local milliseconds through its hour's offset, and the local
 * value gives the keys of the two text maps. Whatever the maps cannot represent faithfully is
 * passed to messageListStuff::shortDateTime.
 */
#include "widgets/shortDateTimeCache.h"

#include <QDateTime>
#include <climits>
#include <cmath>

#include "core/dateUtilities.h"
#include "widgets/messageListStuff.h"

namespace quillet {

namespace {

constexpr int kMixed = INT_MIN;
constexpr qint64 kHourMs = 3600 * 1000;
constexpr qint64 kDayMs = 24 * kHourMs;
constexpr qint64 kJulianDayOf1970 = 2440588;
// About 300 years either side of 1970: beyond them the long way decides what is shown.
constexpr double kFarMs = 1e13;

// Rounds down where plain division rounds towards zero: -1 ms belongs to hour -1, not hour 0.
qint64 floorDivide(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

int offsetAt(qint64 ms) {
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toLocalTime().offsetFromUtc();
}

// A quoted literal containing a "t" counts too; that costs only speed, since the long way is then
// taken.
bool namesZone(const QString& format) { return format.contains(QLatin1Char('t')); }

}  // namespace

shortDateTimeCache::shortDateTimeCache()
    : locale(QLocale::system()),
      unixEpoch(dateUtilities::dateTimeToTotalSeconds(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC))) {
  const QString time = locale.timeFormat(QLocale::ShortFormat);
  const QString date = locale.dateFormat(QLocale::ShortFormat);
  cacheable = !namesZone(time) && !namesZone(date);
  timeShowsSeconds = time.contains(QLatin1Char('s')) || time.contains(QLatin1Char('z'));
}

QString shortDateTimeCache::text(double seconds) {
  // The same milliseconds as dateUtilities::totalSecondsToDateTime.
  const double exact = (seconds - unixEpoch) * 1000.0;
  // Must come before llround, whose result is unspecified for NaN, infinity or a value too large
  // for it.
  if (!cacheable || !std::isfinite(exact) || std::fabs(exact) > kFarMs)
    return messageListStuff::shortDateTime(seconds);
  const qint64 ms = std::llround(exact);
  const qint64 hour = floorDivide(ms, kHourMs);
  auto known = hourOffsets.constFind(hour);
  if (known == hourOffsets.constEnd()) {
    // Comparing the hour's first and last millisecond catches a clock change at, say, half past a
    // UTC hour, where one offset would be wrong for part of the hour.
    const int first = offsetAt(hour * kHourMs);
    const int last = offsetAt(hour * kHourMs + kHourMs - 1);
    known = hourOffsets.insert(hour, first == last ? first : kMixed);
  }
  if (*known == kMixed) return messageListStuff::shortDateTime(seconds);
  const qint64 local = ms + qint64(*known) * 1000;
  // Rows of one conversation share their minute; those of one day share the day's text.
  const qint64 key = timeShowsSeconds ? local : floorDivide(local, 60000);
  auto whole = texts.constFind(key);
  if (whole != texts.constEnd()) return *whole;
  const qint64 day = floorDivide(local, kDayMs);
  auto dayText = dayTexts.constFind(day);
  if (dayText == dayTexts.constEnd()) {
    dayText = dayTexts.insert(
        day, locale.toString(QDate::fromJulianDay(day + kJulianDayOf1970), QLocale::ShortFormat));
  }
  // The floored day keeps the remainder between 0 and 86399999, even before 1970: local -1 is day
  // -1 with 86399999 left, or 23:59:59.999.
  const QTime time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(local - day * kDayMs));
  return *texts.insert(key,
                       *dayText + QLatin1Char(' ') + locale.toString(time, QLocale::ShortFormat));
}

}  // namespace quillet
