/*
 * Tables of inputs and expected results for the header, the moment and the line ends of a
 * transcript entry. The current moment is passed in as a fixed value, so no row depends on the
 * clock.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <cmath>
#include <limits>

#include "core/dateUtilities.h"
#include "mainwindow/transcriptStuff.h"

namespace quillet {
namespace {

TEST(transcriptStuff, headerTable) {
  const QDateTime moment(QDate(2026, 3, 5), QTime(14, 7));
  // The date is spelled out while the time is taken from the system locale, so the rows need a
  // locale that writes this day as 3/5/26.
  const QString when =
      QStringLiteral("3/5/26 ") + QLocale::system().toString(QTime(14, 7), QLocale::ShortFormat);
  // Stops here under a locale with another date order or a 24-hour clock, before each row with a
  // timestamp fails for that one reason.
  ASSERT_TRUE(when.startsWith(QStringLiteral("3/5/26 2:07"))) << when.toStdString();
  const QStringList two = {QStringLiteral("bob"), QStringLiteral("cy")};
  struct row {
    QString from;
    // Null and an empty list are different cases: null leaves the recipients part out, an empty
    // list shows it empty.
    std::optional<QStringList> to;
    bool showRecipients, showTimestamps;
    QString header;
  } rows[] = {
      {"ann", two, true, true, "ann (to bob,cy at " + when + "): "},
      {"ann", two, true, false, "ann (to bob,cy): "},
      {"ann", two, false, true, "ann (" + when + "): "},
      {"ann", two, false, false, "ann: "},
      {"ann", std::nullopt, true, true, "ann (" + when + "): "},
      {"ann", std::nullopt, true, false, "ann: "},
      // A message without "to" while recipients are shown: an empty recipients part.
      {"ann", QStringList(), true, false, "ann (to ): "},
      {"", two, true, true, when + ": "},
      {"", std::nullopt, false, true, when + ": "},
      {"", two, true, false, ""},
      {"", std::nullopt, false, false, ""},
  };
  for (const row& r : rows) {
    EXPECT_EQ(transcriptStuff::makeHeader(r.from, r.to, moment, r.showRecipients, r.showTimestamps),
              r.header)
        << r.from.toStdString() << " " << r.showRecipients << r.showTimestamps;
  }
}

TEST(transcriptStuff, peerDatesOutsideTheCalendarShowAsNow) {
  const QDateTime now(QDate(2026, 12, 14), QTime(9, 30));
  // Midnight UTC at the start of the day, in the total seconds that `entryMoment` takes.
  const auto seconds = [](QDate d) {
    return dateUtilities::dateTimeToTotalSeconds(QDateTime(d, QTime(0, 0), Qt::UTC));
  };
  // The upper bound is exclusive: the start of 9999-12-31 is shown as it is, the start of
  // 10000-01-01 becomes `now`.
  struct row {
    double date;
    QDateTime shown;
  } rows[] = {
      {0, now},
      {std::nan(""), now},
      {std::numeric_limits<double>::infinity(), now},
      {-std::numeric_limits<double>::infinity(), now},
      {-1, now},
      {1e300, now},
      {seconds(QDate(10000, 1, 1)), now},
      {1, QDateTime(QDate(1904, 1, 1), QTime(0, 0, 1), Qt::UTC)},
      {seconds(QDate(9999, 12, 31)), QDateTime(QDate(9999, 12, 31), QTime(0, 0), Qt::UTC)},
      {seconds(QDate(2025, 6, 1)), QDateTime(QDate(2025, 6, 1), QTime(0, 0), Qt::UTC)},
  };
  // QDateTime compares moments, not time zones, so the local result equals the UTC value expected
  // on any machine.
  for (const row& r : rows) EXPECT_EQ(transcriptStuff::entryMoment(r.date, now), r.shown) << r.date;
}

TEST(transcriptStuff, everyLineEndBecomesOneParagraphBreak) {
  // The final "\r\r\n" is a lone CR followed by a CR LF pair, hence two breaks, not one or three.
  EXPECT_EQ(transcriptStuff::documentText(QStringLiteral("a\r\nb\rc\nd\r\r\n")),
            QStringLiteral("a\nb\nc\nd\n\n"));
}

}  // namespace
}  // namespace quillet
