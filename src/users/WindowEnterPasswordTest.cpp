/*
 * Runs the password prompt against an identity stored in a temporary folder and a clock that moves
 * when a test moves it. A test first hands whenModalShows the steps a user would take, then calls
 * checkPassword, which returns once those steps have ended the dialog. The count of failures lives
 * in the prompt, so rows and showings build on one another in order. What was saved is checked by
 * opening the folder again as a new identity.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include "core/fakeTickClock.h"
#include "core/ui/uiTestApp.h"
#include "core/userIdentity.h"
#include "users/WindowEnterPassword.h"
#include "users/passwordField.h"

namespace quillet {
namespace {

// The callback answers the request for a name with "alpha", so no dialog is needed. Calling this
// on a folder already in use gives a fresh view of what is on disk.
userIdentity openIdentity(const QString& folder) {
  return userIdentity(folder, [](QString& n, const QString&) {
    n = "alpha";
    return true;
  });
}

class WindowEnterPasswordTest : public ::testing::Test {
 protected:
  WindowEnterPasswordTest() {
    {
      // The inner block ends this identity before the next one opens the same folder, so the
      // password and the flag have to come from disk.
      userIdentity first = openIdentity(folder.path());
      first.setPassword("Secret");
      first.setSave("onLaunchOnce", true);
    }
    identity = std::make_unique<userIdentity>(folder.path(),
                                              [](QString&, const QString&) { return false; });
  }

  // Types `password` and presses OK.
  void tryPassword(const QString& password) {
    prompt.password_txt->setText(password);
    prompt.ok_but->click();
  }

  // Members are made in this order and destroyed in reverse: the application exists before the
  // prompt, and the clock outlives the prompt that holds its address.
  QApplication& application = uiTestApp();  // before any widget
  QTemporaryDir folder;
  std::unique_ptr<userIdentity> identity;
  fakeTickClock clock;
  WindowEnterPassword prompt{QPixmap(), &clock};
};

TEST_F(WindowEnterPasswordTest, eachWrongPasswordDoublesTheWaitBeforeOkWorksAgain) {
  const struct {
    int failures;
    // The wait doubles from 1 second; the sixth failure would give 32 and is held to 30.
    // `failures` just labels the row, the prompt does its own counting.
    int seconds;
  } rows[] = {{1, 1}, {2, 2}, {3, 4}, {4, 8}, {5, 16}, {6, 30}, {7, 30}};
  // Shows that the callback ran to its end; a prompt that returned false without appearing would
  // otherwise pass.
  bool checked = false;
  whenModalShows([&](QWidget*) {
    EXPECT_TRUE(prompt.wrong_lbl->isHidden());
    for (const auto& row : rows) {
      SCOPED_TRACE(row.failures);
      tryPassword("secret");  // the letter case counts
      EXPECT_TRUE(prompt.password_txt->text().isEmpty());
      EXPECT_TRUE(prompt.wrong_lbl->isVisible());
      EXPECT_EQ(prompt.wrong_lbl->text(), "Wrong password.");
      EXPECT_FALSE(prompt.ok_but->isEnabled());
      // The right password does nothing while the wait lasts.
      tryPassword("Secret");
      EXPECT_TRUE(prompt.isVisible());
      // One tick short of the wait still counts as waiting, and the next tick ends it.
      clock.now += row.seconds * tickClock::perSecond - 1;
      EXPECT_TRUE(prompt.waiting());
      clock.now += 1;
      EXPECT_FALSE(prompt.waiting());
      EXPECT_TRUE(prompt.ok_but->isEnabled());
    }
    // Cancel does not end a wait: the next showing waits out the rest.
    tryPassword("wrong");
    prompt.cancel_but->click();
    checked = true;
  });
  EXPECT_FALSE(prompt.checkPassword(*identity));
  ASSERT_TRUE(checked);
  EXPECT_TRUE(openIdentity(folder.path()).get("onLaunchOnce").toBool());

  whenModalShows([&](QWidget*) {
    EXPECT_TRUE(prompt.password_txt->text().isEmpty());
    EXPECT_TRUE(prompt.wrong_lbl->isHidden());  // said of the last showing only
    EXPECT_FALSE(prompt.ok_but->isEnabled());
    // The wrong answer before Cancel was the eighth, worth 30 seconds, and the clock has stood
    // still since.
    clock.now += 30 * tickClock::perSecond;
    EXPECT_FALSE(prompt.waiting());
    tryPassword("Secret");
  });
  EXPECT_TRUE(prompt.checkPassword(*identity));
  EXPECT_TRUE(prompt.password_txt->text().isEmpty());
  // OK ends the lock of the next launch, on disk at once.
  EXPECT_FALSE(openIdentity(folder.path()).get("onLaunchOnce").toBool());

  // A right answer starts the count afresh.
  whenModalShows([&](QWidget*) {
    tryPassword("x");
    // One second is enough only because the count went back to zero; a ninth failure would have
    // cost 30.
    clock.now += tickClock::perSecond;
    EXPECT_FALSE(prompt.waiting());
    tryPassword("Secret");
  });
  EXPECT_TRUE(prompt.checkPassword(*identity));
}

TEST_F(WindowEnterPasswordTest, closeBoxAndEscapeAnswerLikeCancel) {
  whenModalShows([&](QWidget* window) { window->close(); });
  EXPECT_FALSE(prompt.checkPassword(*identity));
  whenModalShows([&](QWidget*) {
    // The right password is in the field, so a false result shows that Escape does not submit it.
    prompt.password_txt->setText("Secret");
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&prompt, &escape);
  });
  EXPECT_FALSE(prompt.checkPassword(*identity));
  EXPECT_TRUE(openIdentity(folder.path()).get("onLaunchOnce").toBool());
}

TEST(WindowEnterPassword, waitsStartAtASecondAndStopAtThirty) {
  EXPECT_EQ(WindowEnterPassword::waitMilliseconds(0), 0);
  EXPECT_EQ(WindowEnterPassword::waitMilliseconds(1), 1000);
  EXPECT_EQ(WindowEnterPassword::waitMilliseconds(5), 16000);
  EXPECT_EQ(WindowEnterPassword::waitMilliseconds(6), 30000);
  // Unchecked doubling would overflow long before a thousand failures, so the limit has to hold
  // for large counts too.
  EXPECT_EQ(WindowEnterPassword::waitMilliseconds(1000), 30000);
}

}  // namespace
}  // namespace quillet
