#pragma once
// The fixed choices of the reminder pop-up and the moment each one names, worked out from a
// given "now" in local time. Delays of minutes and hours add seconds; the choices of days,
// weekdays and months step the calendar and keep the time of day (so "In 2 Days" across a change
// to or from daylight-saving time is still the same clock time). A month step lands on the same
// day of the month, or on the month's last day when it has fewer (31 January + 1 month is the
// end of February).
#include <QDateTime>
#include <QStringList>
#include <optional>

namespace quillet::reminderChoices {

// The menu's texts in order: the 26 choices, a separator "-" and "Custom…".
const QStringList& texts();

inline constexpr int separator = 26;
inline constexpr int custom = 27;

// The moment (total seconds) that the choice at `position` names at `now`; nothing for the
// separator, "Custom…" and positions outside the menu.
std::optional<double> reminderFor(int position, const QDateTime& now);

}  // namespace quillet::reminderChoices
