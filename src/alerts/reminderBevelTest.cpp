/*
 * Drives the reminder control without opening its menu or a real dialog. The fixture replaces the
 * control's clock and custom dialog with functions that read now and customAnswer, and choose
 * hands a selection straight to Event_Change. The tests then compare the delay, check marks, icon
 * and count of changed signals.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include "alerts/reminderBevel.h"
#include "alerts/reminderChoices.h"
#include "core/ZQprefs.h"
#include "core/dateUtilities.h"
#include "core/testSettingsRecords.h"
#include "core/ui/uiTestApp.h"

namespace quillet {
namespace {

QPixmap filled(Qt::GlobalColor colour) {
  QPixmap p(16, 16);
  p.fill(colour);
  return p;
}

class reminderBevelTest : public ::testing::Test {
 protected:
  // The comma expression calls uiTestApp() before prefs is built, and so before bevel, a widget
  // holding pixmaps, which is declared later. The path needs dir, which is declared first.
  reminderBevelTest() : prefs((uiTestApp(), dir.path())) {
    bevel.now = [this] { return now; };
    bevel.customDialog = [this](double& value, QWidget*) {
      ++dialogs;
      if (customAnswer > 0) value = customAnswer;
      return customAnswer > 0;
    };
  }

  // Imitates one closing of the menu; position -1 stands for a dismissal.
  void choose(int position) {
    bevel.Menu->SelectedItem = position;
    bevel.Event_Change(bevel.Menu.get());
  }
  QList<int> checked() const {
    QList<int> marks;
    for (size_t i = 0; i < bevel.Menu->Items.size(); ++i)
      if (bevel.Menu->Items[i]->Checked) marks << int(i);
    return marks;
  }
  // Compares pixels with the green picture that bevel receives as clockon; its plain clock is
  // gray.
  bool showsClockOn() const { return bevel.getIcon().toImage() == filled(Qt::green).toImage(); }
  // Reads now at the time of the call, so an expectation moves along when a test advances the
  // clock.
  double after(double seconds) const {
    return dateUtilities::dateTimeToTotalSeconds(now) + seconds;
  }

  QTemporaryDir dir;
  testSettingsRecords records;
  ZQprefs prefs;
  reminderBevel bevel{prefs, filled(Qt::gray), filled(Qt::green)};
  // Declared after bevel because the spy connects to it on construction.
  QSignalSpy changes{&bevel, &reminderBevel::changed};
  QDateTime now{QDate(2026, 3, 4), QTime(10, 58, 30), Qt::LocalTime};
  double customAnswer = 0;  // 0: the dialog is cancelled
  int dialogs = 0;
};

TEST_F(reminderBevelTest, StartsWithoutAReminderAndTheChoicesInOrder) {
  EXPECT_EQ(bevel.reminderDelay, 0);
  EXPECT_FALSE(showsClockOn());
  ASSERT_EQ(bevel.Menu->Items.size(), 28u);
  for (int i = 0; i < 28; ++i)
    EXPECT_EQ(bevel.Menu->Items[size_t(i)]->Text, reminderChoices::texts().at(i));
  EXPECT_TRUE(checked().isEmpty());
}

TEST_F(reminderBevelTest, AChoiceSetsTheMomentTheMarkAndTheIcon) {
  choose(4);  // In 1 Hour
  EXPECT_EQ(bevel.reminderDelay, after(3600));
  EXPECT_EQ(checked(), QList<int>{4});
  EXPECT_TRUE(showsClockOn());
  EXPECT_EQ(changes.count(), 1);

  // Moving the clock by a minute shows that the control asks for the time at each choice instead
  // of keeping the time of the first.
  now = now.addSecs(60);
  choose(11);  // In 2 Days, from the moment of this choice
  EXPECT_EQ(bevel.reminderDelay, after(2 * 86400));
  EXPECT_EQ(checked(), QList<int>{11});
  EXPECT_EQ(changes.count(), 2);

  // Dismissing the menu changes nothing and says nothing.
  bevel.Event_Change(nullptr);
  choose(-1);
  EXPECT_EQ(checked(), QList<int>{11});
  EXPECT_EQ(changes.count(), 2);

  bevel.clearReminder();
  EXPECT_EQ(bevel.reminderDelay, 0);
  EXPECT_TRUE(checked().isEmpty());
  EXPECT_FALSE(showsClockOn());
}

TEST_F(reminderBevelTest, CustomTakesTheDialogsMomentAndACancelKeepsTheValue) {
  choose(reminderChoices::custom);  // cancelled, nothing set before
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(bevel.reminderDelay, 0);
  EXPECT_TRUE(checked().isEmpty());
  EXPECT_FALSE(showsClockOn());
  // A cancelled dialog still counts as a choice, so changed is emitted although the delay stays 0.
  EXPECT_EQ(changes.count(), 1);

  choose(4);
  choose(reminderChoices::custom);  // cancelled over an hour's reminder: the mark moves
  EXPECT_EQ(bevel.reminderDelay, after(3600));
  EXPECT_EQ(checked(), QList<int>{reminderChoices::custom});
  // One signal each for the first cancel, "In 1 Hour" and the second cancel.
  EXPECT_EQ(changes.count(), 3);

  customAnswer = after(12345);
  choose(reminderChoices::custom);
  EXPECT_EQ(bevel.reminderDelay, after(12345));
  EXPECT_EQ(checked(), QList<int>{reminderChoices::custom});
}

}  // namespace
}  // namespace quillet
