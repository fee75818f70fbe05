#include <gtest/gtest.h>
#include <time.h>

#include <QLocale>

#include "core/dateUtilities.h"

namespace quillet {
namespace {

using namespace dateUtilities;

// The forms below are those of en_US in UTC. The test run asks for that environment; pin it here
// too, before anything reads the system locale, so the test holds however it is started.
const bool environmentPinned = [] {
  qputenv("LC_ALL", "en_US.UTF-8");
  qputenv("TZ", "UTC");
  tzset();
  return true;
}();
TEST(dateUtilities, totalSecondsCountFrom1904) {
  EXPECT_EQ(totalSecondsToDateTime(0), QDateTime(QDate(1904, 1, 1), QTime(0, 0), Qt::UTC));
  EXPECT_EQ(dateTimeToTotalSeconds(QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC)),
            2082844800.0);
  EXPECT_EQ(dateTimeToTotalSeconds(totalSecondsToDateTime(3782844800.5)), 3782844800.5);
  EXPECT_NEAR(nowTotalSeconds(), dateTimeToTotalSeconds(QDateTime::currentDateTimeUtc()), 5);
}

TEST(dateUtilities, dateToStringUsesTheLocaleForms) {
  const double seconds = 2082844800.0 + 1700000000;  // 2023-11-14 22:13:20 UTC
  EXPECT_EQ(dateToString(seconds, true), "Tuesday, November 14, 2023 10:13:20 PM UTC");
  EXPECT_EQ(dateToString(seconds, false), "11/14/23 10:13:20 PM UTC");
  // Zero means now.
  const QString now = dateToString(0, false);
  EXPECT_TRUE(
      now.startsWith(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat)))
      << now.toStdString();
}

}  // namespace
}  // namespace quillet
