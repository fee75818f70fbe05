/*
 * Drives the reminder dialog with a fixed clock and real settings in a temporary folder. Some
 * tests build the dialog through the fixture and work its controls without running it, to check
 * presets, enabled states and limits. Others call init, which blocks until the dialog closes, and
 * so register with whenModalShows beforehand the steps that fill it in and press a button.
 * Expected moments are worked out from the fixture's `now`.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "alerts/ZQreminderDelayWindow.h"
#include "core/ZQprefs.h"
#include "core/dateUtilities.h"
#include "core/testSettingsRecords.h"
#include "core/ui/uiTestApp.h"
#include "editing/dateTimeThing.h"
#include "editing/editFieldUndoableKeyChecker.h"

namespace quillet {
namespace {

// The order of the members matters: dir exists before prefs takes its path, and the application
// must exist before the parent widget is constructed.
class reminderDialogTest : public ::testing::Test {
 protected:
  // The comma operator runs uiTestApp() first and then yields the folder's path, so the
  // application is up before prefs and the members after it are built.
  reminderDialogTest() : prefs((uiTestApp(), dir.path())) {}

  std::unique_ptr<ZQreminderDelayWindow> dialog(const QString& setting) {
    prefs.set("reminderDefault", setting);
    auto d = std::make_unique<ZQreminderDelayWindow>(prefs, &parent);
    // Set before preset so that the fields are filled from the fixed clock. The lambda reads the
    // fixture's `now` at each call, and the fixture must outlive the dialog.
    d->now = [this] { return now; };
    d->preset();
    return d;
  }
  static double total(const QDateTime& t) { return dateUtilities::dateTimeToTotalSeconds(t); }

  QTemporaryDir dir;
  testSettingsRecords records;
  ZQprefs prefs;
  QWidget parent;
  // Ten seconds past the minute on purpose for the checks: the time field drops them, so the
  // fields read as 14:00:00, which is earlier than now.
  QDateTime now{QDate(2026, 3, 4), QTime(14, 0, 10), Qt::LocalTime};
};

TEST_F(reminderDialogTest, OpensAsTheSettingSays) {
  struct row {
    const char* setting;
    bool delay;
    const char* value;
    int unit;
    bool ok;
  };
  // An unreadable setting ends up like "d1.2", one day. "d.2" keeps its empty value, which leaves
  // OK disabled. "0" opens the date mode at the present minute, which is not later than now.
  for (const row& r : {row{"d1.2", true, "1", 2, true}, row{"d007.1", true, "007", 1, true},
                       row{"d.2", true, "", 2, false}, row{"junk", true, "1", 2, true},
                       row{"0", false, "", 0, false}}) {
    SCOPED_TRACE(r.setting);
    auto d = dialog(r.setting);
    EXPECT_EQ(d->delta_rad->isChecked(), r.delay);
    EXPECT_EQ(d->absoulte_rad->isChecked(), !r.delay);
    EXPECT_EQ(d->deltaVal_txt->text(), r.value);
    EXPECT_EQ(d->deltaUnit_pop->currentIndex(), r.unit);
    EXPECT_EQ(d->ok_but->isEnabled(), r.ok);
    EXPECT_TRUE(d->cancel_but->isEnabled());
    // The date and time fields show now, usable only in the date-and-time mode.
    EXPECT_EQ(d->dateThing1->date().getDate(), now.date());
    EXPECT_EQ(d->fieldsMoment(), total(QDateTime(now.date(), QTime(14, 0), Qt::LocalTime)));
    EXPECT_EQ(d->dateThing1->isEnabled(), !r.delay);
    EXPECT_EQ(d->timeThing1->isEnabled(), !r.delay);
    EXPECT_EQ(d->deltaVal_txt->isEnabled(), r.delay);
    EXPECT_EQ(d->deltaUnit_pop->isEnabled(), r.delay);
  }
}

TEST_F(reminderDialogTest, OkNeedsAValueAboveZeroOrALaterMoment) {
  auto d = dialog("d1.2");
  struct row {
    const char* value;
    bool ok;
  };
  for (const row& r : {row{"", false}, row{"0", false}, row{"000", false}, row{"5", true}}) {
    d->deltaVal_txt->setText(r.value);
    EXPECT_EQ(d->ok_but->isEnabled(), r.ok) << r.value;
  }
  // Switching to a date and time judges by the date: now is not later than now.
  d->absoulte_rad->click();
  EXPECT_FALSE(d->delta_rad->isChecked());
  EXPECT_FALSE(d->deltaVal_txt->isEnabled());
  EXPECT_TRUE(d->dateThing1->isEnabled());
  EXPECT_TRUE(d->dateTimeArrows2->isEnabled());
  EXPECT_FALSE(d->ok_but->isEnabled());
  // Same time of day, one day on: 14:00:00 tomorrow is later than 14:00:10 today. updateEnables is
  // called by hand, so the check does not depend on the fill sending a signal.
  d->dateThing1->date().fillWithSpecifiedInfo(now.date().addDays(1));
  d->updateEnables();
  EXPECT_TRUE(d->ok_but->isEnabled());
}

TEST_F(reminderDialogTest, TheValueFieldTakesDigitsOnlyAndNoMoreThanItCanCount) {
  auto d = dialog("d1.2");
  d->deltaVal_txt->setText("123456789");
  EXPECT_EQ(d->deltaVal_txt->text(), "123456789");
  // Ten digits are one over the limit, so the field goes back to the nine it held before and does
  // not cut the new text short.
  d->deltaVal_txt->setText("1234567890");
  EXPECT_EQ(d->deltaVal_txt->text(), "123456789");
  d->deltaUnit_pop->setCurrentIndex(3);
  EXPECT_TRUE(std::isfinite(d->result()));
  // The largest delay the field allows, 123456789 weeks, is about 7.5e13 seconds. That is well
  // below 2^53, so a double still holds whole seconds exactly and the comparison can be exact.
  EXPECT_EQ(d->result(), total(now) + 123456789.0 * 604800);
}

// Return in the value field confirms the dialog as OK does.
TEST_F(reminderDialogTest, ReturnInTheValueFieldPressesOk) {
  auto d = dialog("d5.0");
  d->show();
  d->deltaVal_txt->setFocus();
  // No button is clicked here: the key press has to travel from the field to the dialog's OK
  // button.
  QTest::keyClick(d->deltaVal_txt, Qt::Key_Return);
  EXPECT_TRUE(d->ok);
  EXPECT_FALSE(d->isVisible());
}

TEST_F(reminderDialogTest, OkReturnsTheMomentAndStoresTheWayItWasChosen) {
  struct row {
    const char* name;
    std::function<void(ZQreminderDelayWindow&)> fill;
    // Counted from 14:00:10. For the date row, 14:00:00 on the next day is 86400 - 10 = 86390
    // seconds later.
    double seconds;  // after now
    const char* stored;
  };
  const std::vector<row> rows = {
      {"90 minutes",
       [](auto& d) {
         d.deltaVal_txt->setText("90");
         d.deltaUnit_pop->setCurrentIndex(0);
       },
       5400, "d90.0"},
      {"2 weeks",
       [](auto& d) {
         d.deltaVal_txt->setText("2");
         d.deltaUnit_pop->setCurrentIndex(3);
       },
       1209600, "d2.3"},
      {"007 hours",
       [](auto& d) {
         d.deltaVal_txt->setText("007");
         d.deltaUnit_pop->setCurrentIndex(1);
       },
       7 * 3600, "d007.1"},
      {"a date",
       [](auto& d) {
         d.absoulte_rad->click();
         d.dateThing1->date().fillWithSpecifiedInfo(QDate(2026, 3, 5));
         d.updateEnables();
       },
       86400 - 10, "0"},  // the time field shows no seconds
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // Reset for each row, so that every row starts in the delay mode and a setting stored by the
    // row before cannot satisfy the check.
    prefs.set("reminderDefault", "d1.2");
    double value = -1;
    // Registered before init is called, because init does not return until the dialog is closed.
    whenModalShows([&](QWidget* modal) {
      auto* d = dynamic_cast<ZQreminderDelayWindow*>(modal);
      ASSERT_NE(d, nullptr);
      r.fill(*d);
      d->ok_but->click();
    });
    EXPECT_TRUE(ZQreminderDelayWindow::init(value, &parent, prefs, [this] { return now; }));
    EXPECT_EQ(value, total(now) + r.seconds);
    EXPECT_EQ(prefs.get("reminderDefault").toString(), r.stored);
    // A second store opened on the same folder has to get the value from disk, so this fails if
    // init only set it in memory.
    EXPECT_EQ(ZQprefs(dir.path()).get("reminderDefault").toString(), r.stored);  // saved
  }
}

TEST_F(reminderDialogTest, CancelLeavesTheValueAndTheSettingAlone) {
  prefs.set("reminderDefault", "d007.1");
  double value = 42;
  whenModalShows([](QWidget* modal) {
    auto* d = dynamic_cast<ZQreminderDelayWindow*>(modal);
    ASSERT_NE(d, nullptr);
    // The value is changed before Cancel, so a dialog that stored its fields anyway would leave
    // "d5.1" and be caught.
    d->deltaVal_txt->setText("5");
    d->cancel_but->click();
  });
  EXPECT_FALSE(ZQreminderDelayWindow::init(value, &parent, prefs));
  EXPECT_EQ(value, 42);
  EXPECT_EQ(prefs.get("reminderDefault").toString(), "d007.1");
}

}  // namespace
}  // namespace quillet
