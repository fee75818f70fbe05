/*
 * Holds the menu's texts and works out the moment behind each position. The two functions share
 * only the position numbers: reminderFor picks its arithmetic by index and never looks at the
 * text, so moving an entry in the list means changing its cases, its ranges and the header's
 * constants as well.
 */
#include "alerts/reminderChoices.h"

#include "core/dateUtilities.h"

namespace quillet::reminderChoices {

const QStringList& texts() {
  static const QStringList all = {
      QStringLiteral("In 5 Minutes"),
      QStringLiteral("In 10 Minutes"),
      QStringLiteral("In 15 Minutes"),
      QStringLiteral("In 30 Minutes"),
      QStringLiteral("In 1 Hour"),
      QStringLiteral("In 2 Hours"),
      QStringLiteral("In 6 Hours"),
      QStringLiteral("In 12 Hours"),
      QStringLiteral("In 24 Hours"),
      QStringLiteral("Tomorrow at 8:00 am"),
      QStringLiteral("Tomorrow at noon"),
      QStringLiteral("In 2 Days"),
      QStringLiteral("In 3 Days"),
      QStringLiteral("In 4 Days"),
      QStringLiteral("In 5 Days"),
      QStringLiteral("In 6 Days"),
      QStringLiteral("In 7 Days"),
      QStringLiteral("Next Monday"),
      QStringLiteral("Next Tuesday"),
      QStringLiteral("Next Wednesday"),
      QStringLiteral("Next Thursday"),
      QStringLiteral("Next Friday"),
      QStringLiteral("Next Saturday"),
      QStringLiteral("Next Sunday"),
      QStringLiteral("One Month From Now"),
      QStringLiteral("On the First of Next Month"),
      QStringLiteral("-"),
      QString::fromUtf8("Custom\u2026"),
  };
  return all;
}

std::optional<double> reminderFor(int position, const QDateTime& nowAnyZone) {
  // Indexed by positions 0 to 8, so its order must match the first nine texts.
  static constexpr int seconds[] = {300, 600, 900, 1800, 3600, 7200, 21600, 43200, 86400};
  // Local time comes first because the calendar steps below take the date and time of day from it.
  const QDateTime now = nowAnyZone.toLocalTime();
  auto total = [](const QDateTime& when) { return dateUtilities::dateTimeToTotalSeconds(when); };
  // The same clock time on another day; the calendar's own date type keeps it.
  auto onDay = [&](const QDate& day, const QTime& time) {
    return total(QDateTime(day, time, Qt::LocalTime));
  };
  if (position >= 0 && position <= 8) return total(now) + seconds[position];
  const QDate today = now.date();
  const QTime time = now.time();
  switch (position) {
    case 9:
      return onDay(today.addDays(1), QTime(8, 0, 0));
    case 10:
      return onDay(today.addDays(1), QTime(12, 0, 0));
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
      // Position 11 gives 2 days and position 16 gives 7.
      return onDay(today.addDays(position - 9), time);
    case 24:
      return onDay(today.addMonths(1), time);  // QDate clamps to the month's last day
    case 25: {
      // Only the year and month of this date are used, so clamping the day does no harm: 31
      // January 2027 gives 28 February, then 1 February.
      const QDate next = today.addMonths(1);
      return onDay(QDate(next.year(), next.month(), 1), time);
    }
    default:
      break;
  }
  if (position >= 17 && position <= 23) {
    // Weekdays counted 1 for Sunday to 7 for Saturday; "Next Monday" is 8 days after this
    // week's Sunday, each later day one more.
    const int weekday = today.dayOfWeek() % 7 + 1;
    // On Wednesday 4 March 2026 weekday is 4, so "Next Monday" (17) adds 0 + 9 - 4 = 5 days and
    // gives 9 March. On a Saturday it adds 2, the smallest step.
    return onDay(today.addDays(position - 17 + 9 - weekday), time);
  }
  return std::nullopt;
}

}  // namespace quillet::reminderChoices
