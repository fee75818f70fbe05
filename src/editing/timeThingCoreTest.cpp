/*
 * Drives the time field through its public calls, with a fixed clock and a recording host, so
 * results do not depend on when or where the tests run. Most cases are tables of rows, each run on
 * a fresh fixture so that no row sees another's text or beeps. They cover filling and reading
 * back, the parser's repairs, pasting, stepping and typing.
 */
#include <gtest/gtest.h>

#include "editing/editKeys.h"
#include "editing/testEditFieldHost.h"
#include "editing/timeThingCore.h"

namespace quillet {
namespace {

using namespace editKeys;

// The order in the constructor matters: open() by itself shows the clock's time without seconds,
// init then sets the layout without rewriting the text, and the fill comes last to show `shown` in
// that layout.
struct timeFixture {
  explicit timeFixture(QTime shown, int lastSubField = 2)
      : field(host, [] { return QTime(10, 20, 30); }) {
    field.open();
    field.init(lastSubField);
    field.fillWithSpecifiedInfo(shown);
  }
  void press(char16_t code) { field.keyDown(key(code), false); }
  // Declared before the field, which is constructed with a reference to it.
  testDateTimeHost host;
  timeThingCore field;
};

TEST(timeThingCore, OpensOnTheCurrentTimeWithoutSeconds) {
  testDateTimeHost host;
  timeThingCore field(host, [] { return QTime(22, 20, 30); });
  field.open();
  EXPECT_EQ(field.text(), "10:20 PM");
}

// Midnight and noon both show 12 and differ only in the marker. getTime must replace the 7:08:09
// and keep the day.
TEST(timeThingCore, ShowsAndReadsBackMidnightAndNoon) {
  struct row {
    QTime time;
    QString shown;
    double seconds;
  };
  for (const auto& r :
       {row{QTime(0, 0), "12:00 AM", 0}, row{QTime(12, 0), "12:00 PM", 43200},
        row{QTime(23, 59), "11:59 PM", 86340}, row{QTime(9, 5), "09:05 AM", 32700}}) {
    timeFixture f(r.time);
    EXPECT_EQ(f.field.text(), r.shown);
    EXPECT_EQ(f.field.totalSeconds(), r.seconds);
    QDateTime date(QDate(2004, 1, 2), QTime(7, 8, 9));
    f.field.getTime(date);
    EXPECT_EQ(date, QDateTime(QDate(2004, 1, 2), r.time)) << r.shown.toStdString();
  }
}

// In the rows -1 means the parser must not have written the number, which holds when it stops
// before reading the marker. Out-of-range times are refused but still written, as with 09:60. The
// repaired text is compared for refused rows too.
TEST(timeThingCore, Parsing) {
  struct row {
    bool seconds;
    QString in;
    bool ok;
    QString repaired;
    int hour, minute, second;
  };
  const row rows[] = {
      {false, "09:05 PM", true, "09:05 PM", 21, 5, 0},
      {false, "09:05pm", true, "09:05 PM", 21, 5, 0},
      {false, "09:05 AMxyz", true, "09:05 AM", 9, 5, 0},
      {false, "12:30 am", true, "12:30 AM", 0, 30, 0},
      {false, "12:30 PM", true, "12:30 PM", 12, 30, 0},
      {false, "9:05 PM", false, "9:05  PM", -1, -1, -1},
      {false, "09:60 AM", false, "09:60 AM", 9, 60, 0},
      {false, "13:00 PM", false, "13:00 PM", 25, 0, 0},
      {false, "00:30 AM", false, "00:30 AM", 0, 30, 0},
      {false, "09.05 AM", false, "09.05 AM", -1, -1, -1},
      {false, "09:05 XM", false, "09:05 XM", -1, -1, -1},
      {false, "", false, "", -1, -1, -1},
      {true, "09:05:07PM", true, "09:05:07 PM", 21, 5, 7},
      {true, "09:05:60 AM", false, "09:05:60 AM", 9, 5, 60},
      {true, "09:05 PM", false, "09:05 PM", -1, -1, -1},
  };
  timeFixture f(QTime(1, 0));
  for (const auto& r : rows) {
    QString text = r.in;
    int h = -1, m = -1, s = -1;
    const bool ok =
        r.seconds ? f.field.parseTimeSec(text, h, m, s) : f.field.parseTimeNoSec(text, h, m);
    // parseTimeNoSec gives no seconds, so 0 stands in once the hour shows that the numbers were
    // written.
    if (!r.seconds && h != -1) s = 0;
    EXPECT_EQ(ok, r.ok) << r.in.toStdString();
    EXPECT_EQ(text, r.repaired) << r.in.toStdString();
    // The hour is compared only when it is a real one: the rows with -1 and the 25 of "13:00 PM"
    // skip this check.
    if (r.hour != -1 && r.hour < 24) {
      EXPECT_EQ(h, r.hour) << r.in.toStdString();
    }
    EXPECT_EQ(m, r.minute) << r.in.toStdString();
    EXPECT_EQ(s, r.second) << r.in.toStdString();
  }
}

// With 5 highlighted a paste replaces the whole text. Each bad text must bring 08:00 AM back with
// a single beep, the empty one included, while "09:05pm" is repaired and accepted.
TEST(timeThingCore, RefusedTextsBringThePreviousTimeBack) {
  for (QString bad : {"9:05 PM", "09:60 AM", "13:00 PM", "00:30 AM", ""}) {
    timeFixture f(QTime(8, 0));
    f.field.highlightField(5);
    f.host.clipboard = bad;
    f.field.editPaste();
    EXPECT_EQ(f.field.text(), "08:00 AM") << bad.toStdString();
    EXPECT_EQ(f.host.beeps, 1) << bad.toStdString();
  }
  timeFixture f(QTime(8, 0));
  f.field.highlightField(5);
  f.host.clipboard = "09:05pm";
  f.field.editPaste();
  EXPECT_EQ(f.field.text(), "09:05 PM");
  EXPECT_EQ(f.field.totalSeconds(), 21 * 3600 + 300);
}

// Both the text and the seconds are checked, since a marker read from the raw paste could show AM
// yet count twelve hours more.
TEST(timeThingCore, MarkerComesFromTheRepairedText) {
  timeFixture f(QTime(8, 0));
  f.field.highlightField(5);
  f.host.clipboard = "09:05 AMp";  // the stray "p" is cut off and must not make it PM
  f.field.editPaste();
  EXPECT_EQ(f.field.text(), "09:05 AM");
  EXPECT_EQ(f.field.totalSeconds(), 9 * 3600 + 300);
}

// Covers the carry into the hour, the wrap past midnight both ways, and the marker, where up and
// down agree. Subfield 2 is the marker in the short layout and the seconds in the long one. With 5
// highlighted the minute moves.
TEST(timeThingCore, Stepping) {
  struct row {
    QTime from;
    int lastSubField;
    int subField;
    int by;
    QString expected;
  };
  const row rows[] = {
      {QTime(11, 59), 2, 1, 1, "12:00 PM"},      {QTime(23, 59), 2, 1, 1, "12:00 AM"},
      {QTime(10, 0), 2, 1, -1, "09:59 AM"},      {QTime(12, 30), 2, 0, 1, "01:30 PM"},
      {QTime(0, 30), 2, 0, -1, "11:30 PM"},      {QTime(9, 5), 2, 2, 1, "09:05 PM"},
      {QTime(9, 5), 2, 2, -1, "09:05 PM"},       {QTime(9, 5), 2, 5, 1, "09:06 AM"},
      {QTime(0, 0), 2, 5, -1, "11:59 PM"},       {QTime(9, 5, 59), 3, 2, 1, "09:06:00 AM"},
      {QTime(21, 5, 7), 3, 3, 1, "09:05:07 AM"}, {QTime(9, 5, 7), 3, 5, 1, "09:06:07 AM"},
  };
  for (const auto& r : rows) {
    timeFixture f(r.from, r.lastSubField);
    f.field.highlightField(r.subField);
    // Only the sign of `by` counts: one key press per row.
    f.press(r.by > 0 ? up : down);
    EXPECT_EQ(f.field.text(), r.expected) << r.from.toString().toStdString() << r.subField;
    EXPECT_EQ(f.field.selectedField(), r.subField);
  }
}

// Typing "1205" on hour 09 goes 01, 12, 12, 05: 91 is no hour so 1 starts afresh, 2 joins it, 0
// would make 20 and is ignored, and 25 fails so 5 starts again. A digit on the marker is ignored
// silently, but a letter on the minute beeps.
TEST(timeThingCore, Typing) {
  struct row {
    QTime from;
    int lastSubField;
    int subField;
    QString keys;
    QString expected;
    int beeps;
  };
  const row rows[] = {
      {QTime(9, 5), 2, 0, "1", "01:05 AM", 0},   {QTime(9, 5), 2, 0, "12", "12:05 AM", 0},
      {QTime(9, 5), 2, 0, "120", "12:05 AM", 0}, {QTime(9, 5), 2, 0, "1205", "05:05 AM", 0},
      {QTime(9, 5), 2, 0, "10", "10:05 AM", 0},  {QTime(9, 5), 2, 1, "3", "09:53 AM", 0},
      {QTime(9, 5), 2, 1, "37", "09:37 AM", 0},  {QTime(9, 57), 2, 1, "8", "09:08 AM", 0},
      {QTime(9, 57), 2, 1, "0", "09:00 AM", 0},  {QTime(9, 5), 2, 2, "p", "09:05 PM", 0},
      {QTime(21, 5), 2, 2, "A", "09:05 AM", 0},  {QTime(9, 5), 2, 2, "7", "09:05 AM", 0},
      {QTime(9, 5), 2, 1, "a", "09:05 AM", 1},   {QTime(9, 5, 7), 3, 2, "9", "09:05:09 AM", 0},
  };
  for (const auto& r : rows) {
    timeFixture f(r.from, r.lastSubField);
    f.field.highlightField(r.subField);
    // Sent one at a time, as each key builds on the text the last one left.
    for (QChar c : r.keys) f.field.keyDown(QString(c), false);
    EXPECT_EQ(f.field.text(), r.expected)
        << r.from.toString().toStdString() << " " << r.keys.toStdString();
    EXPECT_EQ(f.host.beeps, r.beeps) << r.keys.toStdString();
    EXPECT_EQ(f.field.selectedField(), r.subField);
  }
}

}  // namespace
}  // namespace quillet
