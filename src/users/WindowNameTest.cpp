/*
 * Puts names through the first-run dialog as a user would and compares the button's state, the
 * alerts, the result and the returned name. Each callback is set up before init, which blocks
 * until the callback has closed the dialog. Alerts go to an alertLog, so a refusal can be checked
 * without a second window.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "core/SystemAlerts.h"
#include "core/ui/uiTestApp.h"
#include "users/WindowName.h"
#include "users/nameField.h"

namespace quillet {
namespace {

// Records the alerts shown while it lives, instead of showing them.
class alertLog {
 public:
  // The presenter keeps a pointer to this object, so the destructor has to put the former one
  // back. `messages` is declared before `previous` and so exists before the presenter is
  // installed.
  alertLog()
      : previous(SystemAlerts::setAlertPresenter([this](const SystemAlerts::alertRequest& r) {
          messages << r.message;
          return 1;
        })) {}
  ~alertLog() { SystemAlerts::setAlertPresenter(previous); }
  QStringList messages;

 private:
  SystemAlerts::alertPresenter previous;
};

TEST(WindowName, takesOnlyNamesThatPeersAccept) {
  uiTestApp();
  const struct {
    QString typed;
    // The two flags differ where the text is not blank but breaks the rule: 64 letters, one over
    // the limit, and "Zoë", whose last letter is not ASCII.
    bool okEnabled;
    bool accepted;
    QString stored;
  } rows[] = {
      {"Ann Lee", true, true, "Ann Lee"},
      {"  Ann Lee ", true, true, "Ann Lee"},
      {"O'Neil-Smith, Jr.", true, true, "O'Neil-Smith, Jr."},
      {QString(63, 'a'), true, true, QString(63, 'a')},
      {QString(64, 'a'), true, false, ""},
      {"Zoë", true, false, ""},
      {"   ", false, false, ""},
      {"", false, false, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.typed.toStdString());
    alertLog alerts;
    WindowName dialog;
    QString name = "proposal";
    bool stayedOpen = false;
    whenModalShows([&](QWidget*) {
      EXPECT_EQ(dialog.name->textCursor().selectedText(), "proposal");
      dialog.name->setText(row.typed);
      EXPECT_EQ(dialog.ok_but->isEnabled(), row.okEnabled);
      // For blank text the button is disabled and the click does nothing, so the dialog stays up
      // without an alert.
      dialog.ok_but->click();
      stayedOpen = dialog.isVisible();
      // init would not return from a refused name without this.
      if (stayedOpen) dialog.cancel_but->click();
    });
    EXPECT_EQ(dialog.init(name), row.accepted);
    EXPECT_EQ(stayedOpen, !row.accepted);
    EXPECT_EQ(name, row.accepted ? row.stored : "proposal");
    EXPECT_EQ(alerts.messages,
              row.okEnabled && !row.accepted ? QStringList{"Invalid name."} : QStringList{});
  }
}

TEST(WindowName, refusesAPastedSemicolonAndShowsTheTitleItIsGiven) {
  uiTestApp();
  WindowName dialog;
  QString name = "Ann";
  whenModalShows([&](QWidget*) {
    EXPECT_EQ(dialog.StaticText1->text(), "Who are you?");
    dialog.name->setText("Ann");
    // Puts the cursor after "Ann", so the "e" typed later gives "Anne".
    dialog.name->moveCursor(QTextCursor::End);
    QGuiApplication::clipboard()->setText("a;b");
    QTest::keySequence(dialog.name, QKeySequence::Paste);
    // The paste is refused whole: dropping just the semicolon would have left "Annab".
    EXPECT_EQ(dialog.name->text(), "Ann");
    // Typed keys are judged one by one, so "e" stays and "|" is dropped.
    QTest::keyClicks(dialog.name, "e|");
    EXPECT_EQ(dialog.name->text(), "Anne");
    dialog.ok_but->click();
  });
  EXPECT_TRUE(dialog.init(name, "Who are you?"));
  EXPECT_EQ(name, "Anne");
}

}  // namespace
}  // namespace quillet
