/*
 * Keeps a time of day as fixed-width text and works on it by subfield. Filling writes the text,
 * and parseLayout is the one reader of it, shared by checking, typing and getTime. checkText turns
 * a good text into myTotalSeconds, from which stepping counts. The dividers and useSeconds come
 * from init, which has to run before any text is parsed.
 */
#include "editing/timeThingCore.h"

#include "core/dateUtilities.h"

namespace quillet {
namespace {

// Needs at + 2 characters in `text`. Takes ASCII digits only and leaves `value` alone on failure.
bool twoDigits(const QString& text, int at, int& value) {
  const QChar a = text.at(at), b = text.at(at + 1);
  if (a < '0' || a > '9' || b < '0' || b > '9') return false;
  value = (a.unicode() - '0') * 10 + (b.unicode() - '0');
  return true;
}

}  // namespace

timeThingCore::timeThingCore(dateTimeHost& host, nowSource now)
    : dateTimeThingCore(host), now(std::move(now)) {
  // The parameter has the member's name and was just moved from, so the member must be reached
  // through `this`.
  if (!this->now) this->now = [] { return QTime::currentTime(); };
}

void timeThingCore::init(int lastSubField) {
  firstDivider = ":";
  lastDivider = " ";
  defaultField = 1;
  // The last subfield is the marker: index 2 without seconds, 3 with them. doTyping relies on
  // this.
  fieldUB = lastSubField;
  useSeconds = lastSubField != 2;
  secondsDivider = useSeconds ? firstDivider : QString();
}

bool timeThingCore::parseLayout(QString& text, bool seconds, int& hour, int& minute,
                                int& second) const {
  const int markerAt = seconds ? 9 : 6;  // 0-based start of AM/PM
  // One character short is taken as a missing blank: "09:05pm" becomes "09:05 pm". "9:05 PM" has
  // the same length and becomes "9:05  PM", which fails below, so `text` may be changed even when
  // the parse fails.
  if (text.size() == markerAt + 1) {
    text = text.left(markerAt - 1) + lastDivider + text.right(2);
  }
  // Keeps every at() below within the text.
  if (text.size() < markerAt + 2) return false;
  int h = 0, m = 0, s = 0;
  if (!twoDigits(text, 0, h) || text.at(2) != firstDivider.at(0) || !twoDigits(text, 3, m)) {
    return false;
  }
  // The seconds divider is the hour's, also when a field without seconds parses that layout.
  if (seconds && (text.at(5) != firstDivider.at(0) || !twoDigits(text, 6, s))) return false;
  if (text.at(markerAt - 1) != lastDivider.at(0)) return false;
  const QString marker = text.mid(markerAt, 2).toUpper();
  if (marker != "AM" && marker != "PM") return false;
  text = text.left(markerAt) + marker;
  const bool pm = marker == "PM";
  // Judged on the 12-hour number, before the conversion. The results are written even when out of
  // range: "13:00 PM" returns false with hour 25.
  const bool valid = h >= 1 && h <= 12 && m <= 59 && s <= 59;
  if (pm && h != 12) h += 12;
  if (!pm && h == 12) h = 0;
  hour = h;
  minute = m;
  second = s;
  return valid;
}

bool timeThingCore::parseTimeNoSec(QString& text, int& hour, int& minute) const {
  int second = 0;
  return parseLayout(text, false, hour, minute, second);
}

bool timeThingCore::parseTimeSec(QString& text, int& hour, int& minute, int& second) const {
  return parseLayout(text, true, hour, minute, second);
}

bool timeThingCore::parseTime(QString& text) const {
  int h = 0, m = 0, s = 0;
  return parseLayout(text, useSeconds, h, m, s);
}

// A refused text is replaced by oldText and leaves myTotalSeconds as it was. An accepted one is
// shown repaired and becomes the next oldText.
void timeThingCore::checkText() {
  QString repaired = text();
  int hour = 0, minute = 0, second = 0;
  if (!parseLayout(repaired, useSeconds, hour, minute, second)) {
    host.beep();
    setText(oldText);
  } else {
    // The marker counts as it stands after the repair, not as any "p" in what was typed.
    myTotalSeconds = hour * 3600 + minute * 60 + (useSeconds ? second : 0);
    setText(repaired);
    oldText = text();
  }
  reselect();
}

void timeThingCore::fillWithSpecifiedInfo(const QTime& time) {
  if (!time.isValid()) return;
  const int h24 = time.hour();
  // Hours 0 and 12 both show as 12, and 21 shows as 09.
  const int h12 = h24 % 12 == 0 ? 12 : h24 % 12;
  auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
  QString shown = two(h12) + firstDivider + two(time.minute());
  if (useSeconds) shown += secondsDivider + two(time.second());
  shown += lastDivider + (h24 < 12 ? "AM" : "PM");
  setText(shown);
}

void timeThingCore::fillWithSpecifiedInfo(double totalSeconds) {
  fillWithSpecifiedInfo(dateUtilities::totalSecondsToDateTime(totalSeconds).time());
}

void timeThingCore::fillWithTodaysInfo() { fillWithSpecifiedInfo(now()); }

void timeThingCore::getTime(QDateTime& date) const {
  // Parses a copy, because parseLayout repairs the text it is given.
  QString copy = text();
  int hour = 0, minute = 0, second = 0;
  if (!parseLayout(copy, useSeconds, hour, minute, second)) return;
  date.setTime(QTime(hour, minute, useSeconds ? second : 0));
}

void timeThingCore::doTyping(const QString& key) {
  if (currentField < 0 || currentField > fieldUB) return;
  // Each subfield is two characters and a divider, so they start at 0, 3, 6 and 9.
  const int at = 3 * currentField;
  QString shown = text();
  if (currentField == fieldUB) {
    const QString k = key.toUpper();
    if (k == "A" || k == "P") setText(shown.left(at) + k + "M");
    return;
  }
  QString candidate = shown;
  // The old second digit moves to the tens: 3 typed on minute 05 gives 53. If that is no valid
  // time, the digit starts afresh: 8 on 57 would give 78, so it gives 08. A 0 that does not fit
  // clears minutes or seconds to 00 but leaves the hour, which has no 00.
  candidate.replace(at, 2, shown.mid(at + 1, 1) + key);
  if (parseTime(candidate)) {
    setText(candidate);
  } else if (key != "0") {
    setText(shown.replace(at, 2, "0" + key));
  } else if (currentField != 0) {
    setText(shown.replace(at, 2, "00"));
  }
}

void timeThingCore::step(int by) {
  lastText = text();
  // A minute is the step unless the hour, seconds or marker is selected. The marker moves by half
  // a day, so up and down give the same result.
  int seconds = 60;
  if (currentField == 0) seconds = 3600;
  if (currentField == 2) seconds = useSeconds ? 1 : 43200;
  if (currentField == 3) seconds = 43200;
  const int total = int(myTotalSeconds) + by * seconds;
  // C++ remainders keep the sign, so a day is added before the second one: a minute before
  // midnight is -60, which becomes 86340, 23:59.
  fillWithSpecifiedInfo(QTime(0, 0).addSecs(((total % 86400) + 86400) % 86400));
}

}  // namespace quillet
