#pragma once
// The setting "reminderDefault": how the custom reminder dialog opens next time. Two forms:
//   "d" VALUE "." UNIT   after a delay: VALUE the value field's digits as typed (leading zeros
//                        kept, may be empty), UNIT the unit's index (0 minutes, 1 hours, 2 days,
//                        3 weeks); "d1.2" is one day, the default.
//   a decimal number     at a date and time: now plus that many seconds (written as "0").
// It is read strictly: anything else reads as "d1.2"; a unit beyond 0 to 3 is held to that
// range; a value of more than maxValueDigits digits, or a date beyond the year 9999, is
// malformed. The value field holds at most maxValueDigits digits, so value × unit stays a
// modest finite number of seconds.
#include <QString>

namespace quillet {

struct reminderDefault {
  static constexpr int maxValueDigits = 9;

  bool delayMode = true;
  QString valueText = QStringLiteral("1");
  int unit = 2;
  double offsetSeconds = 0;  // date-and-time mode

  static reminderDefault parse(const QString& text);
  // The text written on OK.
  QString format() const;
};

}  // namespace quillet
