/*
 * Reads, shows and edits a short date held as text in a field of two-digit parts. The constructor
 * learns the order and the dividers from the locale; parsing and printing both use that order.
 * Typing and stepping change the text, and checkText then either accepts it, setting
 * myTotalSeconds and oldText, or puts oldText back.
 */
#include "editing/dateThingCore.h"

#include <QRegularExpression>

#include "core/dateUtilities.h"

namespace quillet {
namespace {

struct shortDateLayout {
  bool dayFirst = false;
  QChar first = '/';
  QChar last = '/';
};

// Day, month and year as numbers, year last, each pair apart by one character that is neither a
// digit nor a letter. Anything else (names of months, the year first) is not a layout the field
// can show, and it falls back to month/day/year.
shortDateLayout learnLayout(const QLocale& locale) {
  static const QRegularExpression numeric(
      QStringLiteral("^(d{1,2}|M{1,2})([^\\w\\s])(d{1,2}|M{1,2})([^\\w\\s])(y{2}|y{4})$"));
  const QString format = locale.dateFormat(QLocale::ShortFormat).trimmed();
  const auto m = numeric.match(format);
  // The pattern would also match two day parts or two month parts; such a format falls back to the
  // default.
  if (!m.hasMatch() || m.captured(1).at(0) == m.captured(3).at(0)) return {};
  return {m.captured(1).startsWith('d'), m.captured(2).at(0), m.captured(4).at(0)};
}

}  // namespace

dateThingCore::dateThingCore(dateTimeHost& host, const QLocale& locale, todaySource today)
    : dateTimeThingCore(host), today(std::move(today)) {
  if (!this->today) this->today = [] { return QDate::currentDate(); };
  fieldUB = 2;
  const auto layout = learnLayout(locale);
  dayMonthOrder = layout.dayFirst;
  defaultField = dayMonthOrder ? 0 : 1;
  firstDivider = layout.first;
  lastDivider = layout.last;
}

QString dateThingCore::getShortDate(const QDate& date) const {
  auto two = [](int n) { return QStringLiteral("%1").arg(n % 100, 2, 10, QLatin1Char('0')); };
  const int first = dayMonthOrder ? date.day() : date.month();
  const int second = dayMonthOrder ? date.month() : date.day();
  return two(first) + firstDivider + two(second) + lastDivider + two(date.year());
}

std::optional<QDate> dateThingCore::parseDate(const QString& text) const {
  static const QRegularExpression shape(QStringLiteral(
      "^\\s*(\\d{1,2})([^\\d\\w\\s])(\\d{1,2})([^\\d\\w\\s])(\\d{1,2}|\\d{4})\\s*$"));
  const auto m = shape.match(text);
  if (!m.hasMatch()) return std::nullopt;
  const int a = m.captured(1).toInt();
  const int b = m.captured(3).toInt();
  int year = m.captured(5).toInt();
  if (m.captured(5).size() <= 2) {
    // A year of one or two digits is placed between 49 years back and 50 years ahead. With 2024 as
    // the current year, 74 gives 2074, while 75 gives 2075, which is past the limit and becomes
    // 1975.
    const int now = today().year();
    year += now - now % 100;
    if (year > now + 50) year -= 100;
    if (year <= now - 50) year += 100;
  }
  const QDate date(year, dayMonthOrder ? b : a, dayMonthOrder ? a : b);
  if (!date.isValid()) return std::nullopt;
  return date;
}

QString dateThingCore::formatted(QString text) const {
  // The order matters, as each test counts on the parts before it being two digits wide: 1/2/24
  // becomes 01/2/24, then 01/02/24. A one-digit year leaves seven characters and gets its zero
  // last.
  if (text.size() > 1 && text.at(1) == firstDivider.at(0)) text.prepend('0');
  if (text.size() > 4 && text.at(4) == lastDivider.at(0)) text.insert(3, '0');
  if (text.size() == 7) text.insert(6, '0');
  return text;
}

double dateThingCore::midnightSeconds(const QDate& date) const {
  return dateUtilities::dateTimeToTotalSeconds(QDateTime(date, QTime(0, 0)));
}

void dateThingCore::checkText() {
  const auto date = parseDate(text());
  if (!date) {
    host.beep();
    setText(oldText);
  } else {
    // With amEndDate set, the time is the last second of the day: 86399 is 23:59:59 after
    // midnight.
    myTotalSeconds = midnightSeconds(*date) + amEndDate * 86399;
    setText(getShortDate(*date));
    formatText();
    oldText = text();
  }
  reselect();
}

void dateThingCore::doTyping(const QString& key) {
  if (currentField < 0 || currentField > 2 || !key.at(0).isDigit()) return;
  const int at = 3 * currentField;
  QString candidate = text();
  // The right digit moves left and the key takes its place: 12 with key 3 becomes 23. If that
  // gives no valid date, as for a month, the part becomes 03. A 0 that does not fit changes
  // nothing, because 00 is no day or month. The key must not be empty, as its first character is
  // read above.
  candidate.replace(at, 2, candidate.mid(at + 1, 1) + key);
  if (parseDate(candidate)) {
    setText(candidate);
  } else if (key != "0") {
    QString fallback = text();
    fallback.replace(at, 2, "0" + key);
    setText(fallback);
  }
}

// Returns an invalid date when the text cannot be parsed, which step checks before it moves
// anything.
QDate dateThingCore::getDate() const { return parseDate(text()).value_or(QDate()); }

void dateThingCore::fillWithSpecifiedInfo(double totalSeconds) {
  fillWithSpecifiedInfo(dateUtilities::totalSecondsToDateTime(totalSeconds).date());
}

void dateThingCore::fillWithSpecifiedInfo(const QDate& date) {
  if (date.isValid()) setText(getShortDate(date));
}

void dateThingCore::fillWithTodaysInfo() { fillWithSpecifiedInfo(today()); }

void dateThingCore::step(int by) {
  QDate date = getDate();
  lastText = text();
  if (!date.isValid()) return;
  // Field 5 steps the day as well, whatever the order of day and month.
  const bool day = currentField == 5 || currentField == (dayMonthOrder ? 0 : 1);
  if (day) {
    date = date.addDays(by);
  } else if (currentField == 2) {
    date = date.addYears(by);
  } else {
    // Where the target month is shorter, addMonths takes its last day: 31 January plus one month
    // gives 28 or 29 February, and stepping back does not return to the 31st.
    date = date.addMonths(by);
  }
  fillWithSpecifiedInfo(date);
}

}  // namespace quillet
