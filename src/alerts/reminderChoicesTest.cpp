/*
 * Checks the menu's list and the moment behind its positions against fixed local dates. The helper
 * at builds those dates and chosen turns a result back into local time, so expectations read as
 * clock times. Fixed rows cover month and year ends, a full table covers the weekdays, and the
 * last test switches the process to a zone with a known clock change.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "alerts/reminderChoices.h"
#include "core/dateUtilities.h"

namespace quillet {
namespace {

QDateTime at(int y, int mo, int d, int h, int mi, int s = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

// A missing moment is reported with its position, and value_or(0) lets the test run on to a failed
// comparison instead of reading an empty optional.
QDateTime chosen(int position, const QDateTime& now) {
  const auto moment = reminderChoices::reminderFor(position, now);
  EXPECT_TRUE(moment.has_value()) << position;
  return dateUtilities::totalSecondsToDateTime(moment.value_or(0)).toLocalTime();
}

TEST(reminderChoices, TheMenuListsTheChoicesASeparatorAndCustom) {
  const QStringList& texts = reminderChoices::texts();
  ASSERT_EQ(texts.size(), 28);
  EXPECT_EQ(texts.first(), "In 5 Minutes");
  EXPECT_EQ(texts.at(25), "On the First of Next Month");
  EXPECT_EQ(texts.at(reminderChoices::separator), "-");
  EXPECT_EQ(texts.at(reminderChoices::custom), QString::fromUtf8("Custom\u2026"));
  // Both positions just outside the menu are tried along with the two entries that name no fixed
  // moment.
  for (int none : {-1, reminderChoices::separator, reminderChoices::custom, 28})
    EXPECT_FALSE(reminderChoices::reminderFor(none, at(2026, 3, 4, 10, 0)).has_value());
}

TEST(reminderChoices, EachChoiceNamesItsMoment) {
  struct row {
    int position;
    QDateTime now, expected;
  };
  // The rows sit on boundaries: position 8 crosses the year's end, 9 and 10 cross a month's end
  // and drop the current time of day, and 24 reaches February in a common year and in a leap year.
  for (const row& r : {
           row{0, at(2026, 3, 4, 10, 58, 30), at(2026, 3, 4, 11, 3, 30)},
           row{8, at(2026, 12, 31, 23, 0), at(2027, 1, 1, 23, 0)},
           row{9, at(2026, 3, 31, 23, 50, 17), at(2026, 4, 1, 8, 0, 0)},
           row{10, at(2026, 3, 31, 23, 50), at(2026, 4, 1, 12, 0, 0)},
           row{16, at(2026, 12, 28, 9, 15), at(2027, 1, 4, 9, 15)},
           row{24, at(2026, 12, 15, 16, 40), at(2027, 1, 15, 16, 40)},
           row{25, at(2026, 12, 15, 14, 20), at(2027, 1, 1, 14, 20)},
           // A month on from a day the next month lacks is that month's last day.
           row{24, at(2027, 1, 31, 9, 0), at(2027, 2, 28, 9, 0)},
           row{24, at(2028, 1, 31, 9, 0), at(2028, 2, 29, 9, 0)},
           row{24, at(2026, 3, 31, 9, 0), at(2026, 4, 30, 9, 0)},
           row{25, at(2027, 1, 31, 9, 0), at(2027, 2, 1, 9, 0)},
       }) {
    SCOPED_TRACE(r.position);
    SCOPED_TRACE(r.now.toString(Qt::ISODate).toStdString());
    EXPECT_EQ(chosen(r.position, r.now), r.expected);
  }
}

// The table's smallest entry is 2, for Saturday to Monday, and its largest is 14, for Sunday to
// the Sunday after next.
TEST(reminderChoices, NextWeekdayIsNeverTodayOrTomorrow) {
  // Rows: today Sunday (2026-03-01) to Saturday; columns: Next Monday to Next Sunday.
  const int daysAhead[7][7] = {{8, 9, 10, 11, 12, 13, 14}, {7, 8, 9, 10, 11, 12, 13},
                               {6, 7, 8, 9, 10, 11, 12},   {5, 6, 7, 8, 9, 10, 11},
                               {4, 5, 6, 7, 8, 9, 10},     {3, 4, 5, 6, 7, 8, 9},
                               {2, 3, 4, 5, 6, 7, 8}};
  for (int today = 0; today < 7; ++today) {
    const QDateTime now = at(2026, 3, 1 + today, 13, 45, 5);
    // Guards the table's row order: Qt numbers Sunday 7, and the remainder makes it row 0.
    ASSERT_EQ(now.date().dayOfWeek() % 7, today);  // 2026-03-01 is a Sunday
    for (int choice = 0; choice < 7; ++choice) {
      SCOPED_TRACE(QString("today %1 choice %2").arg(today).arg(choice).toStdString());
      // For Wednesday 4 March, row 3 and column 0 give 5 days, so Monday 9 March at 13:45:05.
      EXPECT_EQ(chosen(17 + choice, now), now.addDays(daysAhead[today][choice]));
    }
  }
}

TEST(reminderChoices, DaysKeepTheClockTimeAcrossADaylightSavingChange) {
  const QByteArray before = qgetenv("TZ");
  qputenv("TZ", "America/New_York");
  // Makes the C library read the changed TZ; the dates below must be built after this call.
  tzset();
  // Clocks went forward on 8 March 2026: two calendar days are 47 hours, not 48.
  const QDateTime now = at(2026, 3, 7, 9, 30);
  // Adding a plain 48 hours would give 10:30 on 9 March and fail here.
  EXPECT_EQ(chosen(11, now), at(2026, 3, 9, 9, 30));
  EXPECT_EQ(*reminderChoices::reminderFor(11, now) - dateUtilities::dateTimeToTotalSeconds(now),
            47 * 3600.0);
  // "In 24 Hours" is 24 hours, whatever the clock says.
  EXPECT_EQ(chosen(8, now), at(2026, 3, 8, 10, 30));
  qputenv("TZ", before);
  tzset();
}

}  // namespace
}  // namespace quillet
