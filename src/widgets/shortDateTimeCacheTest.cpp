#include <gtest/gtest.h>

#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>
#include <vector>

#include "core/dateUtilities.h"
#include "widgets/messageListStuff.h"
#include "widgets/shortDateTimeCache.h"

namespace quillet {
namespace {

// Sets TZ for the life of the object; the local-time conversions read it on every call.
class zoneSwitch {
 public:
  explicit zoneSwitch(const QByteArray& zone) : had(qEnvironmentVariableIsSet("TZ")) {
    if (had) old = qgetenv("TZ");
    qputenv("TZ", zone);
  }
  ~zoneSwitch() {
    if (had) {
      qputenv("TZ", old);
    } else {
      qunsetenv("TZ");
    }
  }

 private:
  bool had;
  QByteArray old;
};

double totalSeconds(const QDateTime& when) { return dateUtilities::dateTimeToTotalSeconds(when); }

// Every date the cache writes reads as the one-by-one conversion writes it: across the clock
// changes of zones with whole-hour, half-hour and odd-minute offsets, offsets with seconds (the
// local mean times before 1937), dates before 1904 and fractions of a second near a minute's end.
TEST(shortDateTimeCache, writesWhatEachDateAloneGives) {
  const char* zones[] = {"UTC",
                         "America/New_York",
                         "Europe/London",
                         "Australia/Lord_Howe",
                         "Asia/Kathmandu",
                         "Europe/Amsterdam",
                         "America/St_Johns"};
  const QDateTime windows[][2] = {
      {QDateTime(QDate(1935, 1, 1), QTime(0, 0), Qt::UTC),
       QDateTime(QDate(1938, 1, 1), QTime(0, 0), Qt::UTC)},
      {QDateTime(QDate(2025, 6, 1), QTime(0, 0), Qt::UTC),
       QDateTime(QDate(2027, 6, 1), QTime(0, 0), Qt::UTC)},
  };
  for (const char* name : zones) {
    const QTimeZone zone(name);
    ASSERT_TRUE(zone.isValid()) << name;
    const zoneSwitch inZone(name);
    std::vector<double> dates = {0, -100, -86400.25, 59.9996, 3786825659.9996, 999999999.5, 2e10};
    for (const auto& window : windows) {
      for (const auto& change : zone.transitions(window[0], window[1])) {
        const double at = totalSeconds(change.atUtc);
        for (double s = at - 7200; s < at + 7200; s += 179.5) dates.push_back(s);
      }
      // A sweep between the changes, a little over three days apart.
      const double from = totalSeconds(window[0]);
      for (double s = from; s < totalSeconds(window[1]); s += 260813.7) dates.push_back(s);
    }
    shortDateTimeCache cache;
    int32_t differing = 0;
    for (double s : dates) {
      const QString expected = messageListStuff::shortDateTime(s);
      const QString got = cache.text(s);
      if (got != expected && ++differing <= 5) {
        ADD_FAILURE() << name << " at " << s << ": " << got.toStdString() << " instead of "
                      << expected.toStdString();
      }
    }
    EXPECT_EQ(differing, 0) << name;
  }
}

}  // namespace
}  // namespace quillet
