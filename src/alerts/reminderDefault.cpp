#include "alerts/reminderDefault.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace quillet {

namespace {
// About 8,000 years: further than any date the program shows.
constexpr double furthest = 8000.0 * 366 * 86400;
}  // namespace

reminderDefault reminderDefault::parse(const QString& text) {
  reminderDefault result;
  static const QRegularExpression delay(QStringLiteral("^d([0-9]*)\\.([0-9]+)$"));
  static const QRegularExpression moment(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]+)?$"));
  if (text.startsWith(QLatin1Char('d'))) {
    const auto m = delay.match(text);
    if (!m.hasMatch() || m.captured(1).size() > maxValueDigits) return {};
    result.valueText = m.captured(1);
    // Long runs of digits are only ever large: anything past one digit is beyond the units.
    const QString unit = m.captured(2);
    bool ok = false;
    const int n = unit.size() > 2 ? 99 : unit.toInt(&ok);
    result.unit = std::clamp(unit.size() > 2 ? n : (ok ? n : 0), 0, 3);
    return result;
  }
  if (!moment.match(text).hasMatch()) return {};
  const double seconds = text.toDouble();
  if (!std::isfinite(seconds) || std::fabs(seconds) > furthest) return {};
  result.delayMode = false;
  result.valueText.clear();
  result.unit = 0;  // the pop-up as the dialog opens: "Minutes"
  result.offsetSeconds = seconds;
  return result;
}

QString reminderDefault::format() const {
  if (!delayMode) return QStringLiteral("0");
  return QStringLiteral("d") + valueText + QLatin1Char('.') + QString::number(unit);
}

}  // namespace quillet
