/*
 * Drives the real dialog through its widgets and then looks at what reached a userIdentity kept in
 * a temporary folder. Because init blocks, run hands each test's steps to whenModalShows, which
 * carries them out while the dialog is open, and then ends the dialog with OK or Cancel. The
 * fixture records the names passed to the validName callback and the alert messages, so that tests
 * can tell which check refused a name. Within one test the identity carries over from run to run,
 * so the order of the steps matters.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "core/SystemAlerts.h"
#include "core/ui/uiTestApp.h"
#include "core/userIdentity.h"
#include "users/WindowEditNamePassword.h"
#include "users/nameField.h"
#include "users/passwordField.h"

namespace quillet {
namespace {

using fill = std::function<void(WindowEditNamePassword&)>;

// Gives each test a fresh folder and an identity named "alpha", the name that several expectations
// rely on.
class WindowEditNamePasswordTest : public ::testing::Test {
 protected:
  WindowEditNamePasswordTest() {
    uiTestApp();
    // Collects messages in place of showing them. The presenter captures this, so the destructor
    // must put the previous one back before the fixture is gone.
    previousAlerts = SystemAlerts::setAlertPresenter([this](const SystemAlerts::alertRequest& r) {
      alerts << r.message;
      return 1;
    });
  }
  ~WindowEditNamePasswordTest() override { SystemAlerts::setAlertPresenter(previousAlerts); }

  // Opens the dialog on the identity, lets `edit` work on it, then presses OK (or Cancel when
  // `confirm` is false, or when OK left the dialog open). init's answer.
  bool run(const fill& edit, bool confirm = true) {
    // Stands in for the check against other users: it notes each name it is asked about and
    // refuses only "taken", without raising an alert.
    WindowEditNamePassword dialog([this](const QString& name) {
      asked << name;
      return name != "taken";
    });
    stayedOpen = false;
    // Has to be set up before init, which does not return while the dialog is open. The callback
    // captures by reference, which holds because dialog and edit both live until init returns.
    whenModalShows([&](QWidget*) {
      edit(dialog);
      // The edit may have closed the dialog itself, so OK is pressed only if it is still showing.
      // With OK disabled, click does nothing.
      if (confirm && dialog.isVisible()) dialog.OK_but->click();
      stayedOpen = dialog.isVisible();
      // Without this Cancel, exec would go on waiting after a refused OK and the test would hang.
      if (stayedOpen) dialog.cancel_but->click();
    });
    return dialog.init(identity);
  }

  // Whether any file under the data folder holds `text` in UTF-8.
  bool anyFileHolds(const QString& text) {
    // Takes in hidden files and subfolders, so the search does not depend on where the identity
    // keeps its data.
    QDirIterator files(folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
      QFile file(files.next());
      if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text.toUtf8())) return true;
    }
    return false;
  }

  // Must stay declared before identity, whose initializer uses the path; members are built in
  // order of declaration.
  QTemporaryDir folder;
  userIdentity identity{folder.path(), [](QString& n, const QString&) {
                          n = "alpha";
                          return true;
                        }};
  QStringList asked;
  QStringList alerts;
  bool stayedOpen = false;
  SystemAlerts::alertPresenter previousAlerts;
};

// Uses click and not setChecked, because only clicked runs the handler that enables the password
// controls. Pressing the button again when it is already chosen leaves it chosen.
void choosePassword(WindowEditNamePassword& d, const QString& one, const QString& two) {
  d.use_rdb->click();
  d.password1_txt->setText(one);
  d.password2_txt->setText(two);
}

// Takes one identity through its whole life: no password, a first one, kept, replaced, a cancelled
// change and removal. Each step starts from what the step before it stored.
TEST_F(WindowEditNamePasswordTest, theLockPasswordIsStoredOnlyAsItsHashAndNeverShown) {
  // A first opening: no password, its controls off, the minutes at their "10".
  ASSERT_TRUE(run([](WindowEditNamePassword& d) {
    EXPECT_TRUE(d.dontUse_rdb->isChecked());
    for (QWidget* off :
         std::initializer_list<QWidget*>{d.password1_txt, d.password2_txt, d.onLaunch_chk,
                                         d.onInactive_chk, d.onHiding_chk, d.min_box})
      EXPECT_FALSE(off->isEnabled());
    EXPECT_EQ(d.min_box->text(), "10");
    EXPECT_TRUE(d.OK_but->isEnabled());
  }));
  // OK was pressed with the name untouched, so the callback was not asked about it.
  EXPECT_TRUE(asked.isEmpty());

  ASSERT_TRUE(run([](WindowEditNamePassword& d) {
    choosePassword(d, "Tr0ub4dor", "Tr0ub4dor");
    // Works only after choosePassword, since click does nothing on a disabled box.
    d.onLaunch_chk->click();
    d.onInactive_chk->click();
    d.min_box->setText("15");
  }));
  // Kept to compare with the string stored after the next run.
  const QString hash = identity.get("password").toString();
  EXPECT_TRUE(hash.startsWith("$argon2id$")) << hash.toStdString();
  EXPECT_TRUE(identity.checkPassword("Tr0ub4dor"));
  EXPECT_TRUE(identity.get("usePassword").toBool());
  EXPECT_TRUE(identity.get("onLaunch").toBool());
  // Minutes read from the field are stored as a double; the integer form appears further down,
  // when the inactivity lock is off.
  EXPECT_TRUE(identity.get("passTime").isDouble());
  EXPECT_EQ(identity.get("passTime").toDouble(), 15.0);
  EXPECT_FALSE(anyFileHolds("Tr0ub4dor"));

  // The fields open empty; left so, they keep the stored password.
  ASSERT_TRUE(run([](WindowEditNamePassword& d) {
    EXPECT_TRUE(d.use_rdb->isChecked());
    EXPECT_TRUE(d.password1_txt->text().isEmpty());
    EXPECT_TRUE(d.password2_txt->text().isEmpty());
    EXPECT_EQ(d.min_box->text(), "15");
    EXPECT_TRUE(d.OK_but->isEnabled());
    // Unticks the box, which the stored setting had ticked, so that this run changes a lock time
    // while leaving the password alone.
    d.onInactive_chk->click();
  }));
  // Compares the whole string, which shows more than a password that still opens: the stored value
  // was left untouched.
  EXPECT_EQ(identity.get("password").toString(), hash);
  EXPECT_FALSE(identity.get("onInactive").toBool());
  EXPECT_TRUE(identity.get("passTime").isInt());

  // The inactivity lock is off from the run before, so the minutes play no part in enabling OK
  // here.
  ASSERT_TRUE(run([](WindowEditNamePassword& d) { choosePassword(d, "new one", "new one"); }));
  EXPECT_TRUE(identity.checkPassword("new one"));
  EXPECT_FALSE(identity.checkPassword("Tr0ub4dor"));

  // Cancel writes nothing, whatever was typed.
  EXPECT_FALSE(run(
      [](WindowEditNamePassword& d) {
        choosePassword(d, "abc", "abc");
        d.userName_txt->setText("gamma");
      },
      false));
  EXPECT_TRUE(identity.checkPassword("new one"));
  // The name typed before Cancel was gathered in changes but not applied.
  EXPECT_EQ(identity.get("name").toString(), "alpha");

  // Not using a password removes it and every lock.
  ASSERT_TRUE(run([](WindowEditNamePassword& d) { d.dontUse_rdb->click(); }));
  EXPECT_TRUE(identity.get("password").toString().isEmpty());
  EXPECT_FALSE(identity.get("usePassword").toBool());
  EXPECT_FALSE(identity.get("onLaunch").toBool());
  EXPECT_EQ(identity.get("passTime").toInt(), 0);
  EXPECT_FALSE(anyFileHolds("new one"));
}

// Each row breaks at most one rule of buttonEnable, so a wrong result points to that rule. Only
// the first row satisfies them all.
TEST_F(WindowEditNamePasswordTest, okWaitsForTwoEqualPasswordsAndSomeMinutes) {
  const struct {
    const char* what;
    QString one, two, minutes;
    bool enabled;
  } rows[] = {
      {"equal", "pass", "pass", "10", true},     {"letter case", "pass", "Pass", "10", false},
      {"one missing", "pass", "", "10", false},  {"none with none stored", "", "", "10", false},
      {"no minutes", "pass", "pass", "", false}, {"only zeros", "pass", "pass", "000", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Ends with Cancel, so no row stores a password; otherwise the row with two empty fields would
    // find one to keep and OK would be enabled.
    EXPECT_FALSE(run(
        [&](WindowEditNamePassword& d) {
          choosePassword(d, row.one, row.two);
          // Ticks the box, as nothing is stored that would have ticked it, and so makes the
          // minutes count. It must follow choosePassword, which enables it.
          d.onInactive_chk->click();
          d.min_box->setText(row.minutes);
          EXPECT_EQ(d.OK_but->isEnabled(), row.enabled);
        },
        false));
  }
  EXPECT_TRUE(identity.get("password").toString().isEmpty());
}

// Each row gives the typed name, whether OK takes it, the name stored afterwards and the names
// passed to the callback. The row that succeeds in changing the name comes last, since the others
// expect "alpha" to be stored still. " beta " is asked about and stored as "beta".
TEST_F(WindowEditNamePasswordTest, aNewNameMustKeepTheNameRule) {
  const struct {
    QString typed;
    bool accepted;
    QString stored;
    QStringList asked;
  } rows[] = {
      {"alpha", true, "alpha", {}},           {"Zoë", false, "alpha", {}},
      {QString(64, 'b'), false, "alpha", {}}, {"taken", false, "alpha", {"taken"}},
      {" beta ", true, "beta", {"beta"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.typed.toStdString());
    asked.clear();
    alerts.clear();
    bool okAfterRefusal = true;
    EXPECT_EQ(run([&](WindowEditNamePassword& d) {
                d.userName_txt->setText(row.typed);
                // Pressed here as well as in run, to see the state of OK right after a refusal. A
                // refused name leaves OK disabled, so the second press does nothing and the
                // callback is asked once at most.
                d.OK_but->click();
                okAfterRefusal = d.OK_but->isEnabled();
              }),
              row.accepted);
    EXPECT_EQ(stayedOpen, !row.accepted);
    if (!row.accepted) {
      EXPECT_FALSE(okAfterRefusal);
    }
    EXPECT_EQ(identity.get("name").toString(), row.stored);
    EXPECT_EQ(asked, row.asked);
    // A refused name that did not reach the callback was stopped by the name rule, which shows the
    // alert. "taken" did reach it, so no alert is expected there.
    const bool ruleRefused = !row.accepted && row.asked.isEmpty();
    EXPECT_EQ(alerts, ruleRefused ? QStringList{"Invalid name."} : QStringList{});
  }
}

TEST_F(WindowEditNamePasswordTest, choosingByKeyboardMovesTheFocusAsAClickDoes) {
  // The arrow keys choose a radio button and then focus it; the choice of a password must still
  // leave the focus in the first password field, where the user types next. Space on the
  // inactivity box likewise leads to the minutes.
  QWidget* afterArrow = nullptr;
  QWidget* afterSpace = nullptr;
  EXPECT_FALSE(run(
      [&](WindowEditNamePassword& d) {
        // QApplication::focusWidget reports the focus of the active window, so the dialog has to
        // be made active first.
        QApplication::setActiveWindow(&d);
        d.dontUse_rdb->setFocus();
        QTest::keyClick(d.dontUse_rdb, Qt::Key_Down);
        // Runs the queued call that moves the focus to the password field; without it the check
        // would come too early.
        QCoreApplication::processEvents();
        EXPECT_TRUE(d.use_rdb->isChecked());
        afterArrow = QApplication::focusWidget();
        d.onInactive_chk->setFocus();
        QTest::keyClick(d.onInactive_chk, Qt::Key_Space);
        QCoreApplication::processEvents();
        EXPECT_TRUE(d.onInactive_chk->isChecked());
        afterSpace = QApplication::focusWidget();
        EXPECT_EQ(afterArrow, d.password1_txt);
        EXPECT_EQ(afterSpace, d.min_box);
      },
      false));
  // The pointer starts as null, so this also shows that the steps inside the dialog were carried
  // out.
  EXPECT_NE(afterArrow, nullptr);
}

TEST_F(WindowEditNamePasswordTest, escapeLeavesTheDialogOpenAndReturnPressesOnlyAnEnabledOk) {
  // Escape in any control, the dialog's own keys included, neither cancels nor writes.
  bool openAfterEscape = false;
  bool openAfterReturn = false;
  EXPECT_FALSE(run(
      [&](WindowEditNamePassword& d) {
        // Changes the name first, so that a write caused by Escape would show in the stored name.
        d.userName_txt->setText("gamma");
        for (QWidget* target : std::initializer_list<QWidget*>{&d, d.min_box, d.cancel_but})
          QTest::keyClick(target, Qt::Key_Escape);
        openAfterEscape = d.isVisible();
        // A password not yet typed twice keeps OK off: Return does nothing.
        choosePassword(d, "pass", "");
        // Return travels from the field to the dialog, whose default button is OK; as that is
        // disabled, the dialog stays open.
        QTest::keyClick(d.password2_txt, Qt::Key_Return);
        openAfterReturn = d.isVisible();
      },
      false));
  EXPECT_TRUE(openAfterEscape);
  EXPECT_TRUE(openAfterReturn);
  EXPECT_EQ(identity.get("name").toString(), "alpha");

  // Return with OK enabled is OK.
  EXPECT_TRUE(run(
      [](WindowEditNamePassword& d) {
        d.userName_txt->setText("gamma");
        // Accepts and hides the dialog before run looks at it, so run presses neither button and
        // init returns true even though confirm is false.
        QTest::keyClick(&d, Qt::Key_Return);
      },
      false));
  EXPECT_EQ(identity.get("name").toString(), "gamma");
}

}  // namespace
}  // namespace quillet
