#pragma once
// Writes many dates as messageListStuff::shortDateTime does, for a list of thousands of rows:
// converting each date to local time on its own reads the system's time zone every time, and the
// locale parses its formats for every text. Here the offset from UTC is looked up once for each
// hour of dates, and the text of a day and of a minute is made once each. The time zone and the
// locale are those of the first use; one cache serves one batch of rows and is then dropped.
#include <QHash>
#include <QLocale>
#include <QString>

namespace quillet {

class shortDateTimeCache {
 public:
  shortDateTimeCache();

  // The system locale's short date, a blank and its short time, in local time.
  QString text(double seconds);

 private:
  QLocale locale;
  double unixEpoch;  // 1970 in total seconds
  // Formats that name the time zone, and dates far out of any archive's range, go the long way.
  bool cacheable = true;
  // Whether the short time shows seconds (or less), so that a minute has more than one text.
  bool timeShowsSeconds = false;
  // Offset from UTC in seconds of each hour since 1970 (UTC); kMixed when it changes inside it.
  QHash<qint64, int> hourOffsets;
  QHash<qint64, QString> dayTexts;  // by day since 1970, local time
  // The whole texts by minute since 1970, local time (by millisecond when seconds show).
  QHash<qint64, QString> texts;
};

}  // namespace quillet
