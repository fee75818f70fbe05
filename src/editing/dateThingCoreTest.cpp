/*
 * Drives a date field without a window, through a test host that counts beeps and holds a
 * clipboard text. The field gets a fixed today, so results do not depend on the day of the run.
 * Most tests walk a table of rows and build a new field for each row, so no state passes from one
 * row to the next. A field is opened, filled with a known date, then given keys, pastes or steps,
 * and its text, selected sub-field, beeps and seconds are compared.
 */
#include <gtest/gtest.h>

#include "core/dateUtilities.h"
#include "editing/dateThingCore.h"
#include "editing/editKeys.h"
#include "editing/testEditFieldHost.h"

namespace quillet {
namespace {

using namespace editKeys;

// The parsing rows with two-digit years hold for this date: seen from 2025, year 75 is read as
// 2075 and 76 as 1976.
const QDate fixedToday(2025, 6, 15);

// Opens the field before filling it, because open() fills in today's date and would overwrite the
// date a test asked for.
struct dateFixture {
  explicit dateFixture(const char* locale, QDate shown = QDate(2004, 1, 2))
      : field(host, QLocale(locale), [] { return fixedToday; }) {
    field.open();
    field.fillWithSpecifiedInfo(shown);
  }
  // Selects the sub-field once. keyDown selects it again after a typed digit, so the following
  // keys land in the same place.
  void typeInto(int subField, const QString& keys) {
    field.highlightField(subField);
    for (QChar c : keys) field.keyDown(QString(c), false);
  }
  // Declared before the field, which keeps a reference to it, so the host is also destroyed after
  // the field.
  testDateTimeHost host;
  dateThingCore field;
};

TEST(dateThingCore, LearnsTheLocaleLayout) {
  struct row {
    const char* locale;
    bool dayFirst;
    // The index of the sub-field that holds the day: 1 in 01/02/04 read month first, 0 in
    // 02.01.04.
    int dayField;
    QString dividers;
    QString shown;  // 2 January 2004
  };
  for (const auto& r :
       {row{"en_US", false, 1, "//", "01/02/04"}, row{"de_DE", true, 0, "..", "02.01.04"},
        row{"en_GB", true, 0, "//", "02/01/04"},
        row{"ja_JP", false, 1, "//", "01/02/04"}}) {  // year first: fallback
    dateFixture f(r.locale);
    EXPECT_EQ(f.field.dayFirst(), r.dayFirst) << r.locale;
    EXPECT_EQ(f.field.dayField(), r.dayField) << r.locale;
    EXPECT_EQ(f.field.dividers(), r.dividers) << r.locale;
    EXPECT_EQ(f.field.text(), r.shown) << r.locale;
  }
}

// Nothing is filled in before the first check, so 15.06.25 comes from open() alone. Sub-field 0 is
// the day in this layout, so Up turns 15 into 16.
TEST(dateThingCore, OpensOnTodayAndStepsTheDayInGerman) {
  testDateTimeHost host;
  dateThingCore field(host, QLocale("de_DE"), [] { return fixedToday; });
  field.open();
  EXPECT_EQ(field.text(), "15.06.25");
  field.fillWithSpecifiedInfo(QDate(2004, 3, 15));
  EXPECT_EQ(field.text(), "15.03.04");
  field.highlightField(0);
  field.keyDown(key(up), false);
  EXPECT_EQ(field.text(), "16.03.04");
}

// A digit pushes the last digit of the sub-field to the left: month 01 and key 1 give 11. When
// that is out of range the digit stands alone after a zero, so 12 and key 3 give 03 and not 23.
// When neither reading is possible the text stays, as with 03 and key 0. A and P change nothing in
// a date, yet are not refused with a beep.
TEST(dateThingCore, Typing) {
  struct row {
    const char* locale;
    int subField;
    QString keys;
    QString expected;
  };
  // Each key of a row in turn, from 01/02/04 (2 January 2004).
  const row rows[] = {
      {"en_US", 0, "1", "11/02/04"},     {"en_US", 0, "12", "12/02/04"},
      {"en_US", 0, "123", "03/02/04"},   {"en_US", 0, "1230", "03/02/04"},
      {"en_US", 0, "12301", "01/02/04"}, {"en_US", 0, "123010", "10/02/04"},
      {"en_US", 2, "9", "01/02/49"},     {"en_US", 1, "aApP", "01/02/04"},
      {"de_DE", 0, "3", "23.01.04"},     {"de_DE", 0, "34", "04.01.04"},
      {"de_DE", 1, "1", "02.11.04"},     {"de_DE", 1, "13", "02.03.04"},
  };
  for (const auto& r : rows) {
    dateFixture f(r.locale);
    f.typeInto(r.subField, r.keys);
    EXPECT_EQ(f.field.text(), r.expected) << r.locale << " " << r.keys.toStdString();
    EXPECT_EQ(f.field.selectedField(), r.subField);
    EXPECT_EQ(f.host.beeps, 0) << r.keys.toStdString();
  }
}

// Year 75 is exactly 50 years after the fixed today and stays in this century, while 76 would be
// 51 years ahead and falls back to 1976. Four-digit years are taken as they stand; impossible
// days, missing parts and written-out months are refused.
TEST(dateThingCore, ParsingTwoDigitYearsAndRefusals) {
  dateFixture f("en_US");
  struct row {
    QString text;
    QDate date;
  };
  for (const auto& r :
       {row{"01/02/04", QDate(2004, 1, 2)}, row{"1/2/04", QDate(2004, 1, 2)},
        row{"12/31/75", QDate(2075, 12, 31)}, row{"12/31/76", QDate(1976, 12, 31)},
        row{"02/29/2004", QDate(2004, 2, 29)}, row{"13/45/04", QDate()}, row{"02/30/04", QDate()},
        row{"01/02", QDate()}, row{"", QDate()}, row{"January 2, 2004", QDate()}}) {
    // A refused text comes back as nullopt, which value_or turns into the invalid date that the
    // refusal rows expect.
    EXPECT_EQ(f.field.parseDate(r.text).value_or(QDate()), r.date) << r.text.toStdString();
  }
  EXPECT_EQ(f.field.formatted("01/2/04"), "01/02/04");
  EXPECT_EQ(f.field.formatted("01/02/4"), "01/02/04");
  EXPECT_EQ(f.field.formatted("1/2/04"), "01/02/04");
}

// Pasting replaces the whole text, so sub-field 5, the whole, is selected first. The pasted date
// need not be padded: 1/2/04 ends up as 01/02/04.
TEST(dateThingCore, PasteOverTheWholeText) {
  dateFixture f("en_US", QDate(2004, 3, 1));
  f.field.highlightField(5);
  f.host.clipboard = "1/2/04";
  EXPECT_TRUE(f.field.canPaste());
  f.field.editPaste();
  EXPECT_EQ(f.field.text(), "01/02/04");
  // There is no month 13, so the field keeps the date it had and beeps once.
  f.host.clipboard = "13/45/04";
  f.field.editPaste();
  EXPECT_EQ(f.field.text(), "01/02/04");
  EXPECT_EQ(f.host.beeps, 1);
  // The clipboard still holds text here; the selection of a single sub-field is what rules out the
  // paste.
  f.field.highlightField(1);
  EXPECT_FALSE(f.field.canPaste());
}

// Steps carry over into the larger units: a day after 31 January is 1 February, and a month after
// 10 December 2004 is 10 January 2005. With the whole text selected, the step is one day.
TEST(dateThingCore, Stepping) {
  struct row {
    const char* locale;
    QDate from;
    int subField;
    int by;
    QString expected;
  };
  const row rows[] = {
      {"en_US", QDate(2004, 1, 31), 1, 1, "02/01/04"},
      {"en_US", QDate(2004, 12, 10), 0, 1, "01/10/05"},
      {"en_US", QDate(2004, 3, 1), 1, -1, "02/29/04"},
      {"en_US", QDate(2000, 1, 1), 2, -1, "01/01/99"},
      {"en_US", QDate(2004, 1, 31), 5, 1, "02/01/04"},
      {"en_US", QDate(2004, 1, 1), 5, -1, "12/31/03"},
      {"de_DE", QDate(2004, 1, 31), 0, 1, "01.02.04"},
      {"de_DE", QDate(2004, 12, 10), 1, 1, "10.01.05"},
  };
  for (const auto& r : rows) {
    dateFixture f(r.locale, r.from);
    f.field.highlightField(r.subField);
    f.field.keyDown(key(r.by > 0 ? up : down), false);
    EXPECT_EQ(f.field.text(), r.expected) << r.locale << r.from.toString().toStdString();
    EXPECT_EQ(f.field.selectedField(), r.subField);
    f.field.editUndo();
    // A second field filled with the starting date supplies the expected text in the row's own
    // layout.
    EXPECT_EQ(f.field.text(), dateFixture(r.locale, r.from).field.text());
  }
}

// The value of an end date is 86399 seconds past midnight, which is 24 * 3600 - 1, the last second
// of the day.
TEST(dateThingCore, TotalSecondsAndEndDate) {
  dateFixture f("en_US");
  const double midnight =
      dateUtilities::dateTimeToTotalSeconds(QDateTime(QDate(2004, 1, 2), QTime(0, 0)));
  EXPECT_EQ(f.field.totalSeconds(), midnight);
  f.field.makeEndDate();
  // makeEndDate just sets a flag, and an unchanged text raises no change, so the field goes to 3
  // January and back to have its value worked out again.
  f.field.fillWithSpecifiedInfo(QDate(2004, 1, 3));
  f.field.fillWithSpecifiedInfo(QDate(2004, 1, 2));
  EXPECT_EQ(f.field.totalSeconds(), midnight + 86399);
  EXPECT_EQ(f.field.getDate(), QDate(2004, 1, 2));
}

}  // namespace
}  // namespace quillet
