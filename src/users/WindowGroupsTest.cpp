/*
 * Drives the groups editor through its own widgets, over a store in a temporary folder. The
 * fixture saves three groups and opens the editor with three known users; the tests then select,
 * check and click as a user would. Answers for the nested name dialog are set up before the click
 * that opens it, because that click does not return until the dialog has closed. What was stored
 * is judged by a second ZQgroups that reads the same folder.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>

#include "core/SystemAlerts.h"
#include "core/preferences.h"
#include "core/ui/uiTestApp.h"
#include "users/WindowGroupName.h"
#include "users/WindowGroups.h"
#include "users/ZQgroups.h"
#include "users/nameField.h"

namespace quillet {
namespace {

class WindowGroupsTest : public ::testing::Test {
 protected:
  WindowGroupsTest() {
    uiTestApp();
    // Alerts are collected and answered at once, so no test stops to wait for a user.
    previousAlerts = SystemAlerts::setAlertPresenter([this](const SystemAlerts::alertRequest& r) {
      alerts << r.message;
      return 1;
    });
    // Ghost is a member who is not among the users given to the editor, which shows what becomes
    // of members without a row. The order of these calls matters to the test that compares the
    // stored keys.
    store.set("Sales", "Ann;Bob;Ghost");
    store.set("Night Shift", "");
    store.set("Untouched", "Ghost;Ann");
    store.save();
    editor = new WindowGroups(store, {"Ann", "Bob", "Cid"}, winStates);
    editor->show();
  }
  ~WindowGroupsTest() override {
    // A closed editor may be gone already; the QPointer is then null and the delete does nothing.
    // One still open has to go here, before the store and the window states it refers to.
    delete editor.data();
    SystemAlerts::setAlertPresenter(previousAlerts);
  }

  // Whether the editor has closed and gone.
  bool closed() {
    // Closing only schedules the deletion, and no event loop runs between the steps of a test, so
    // the pending deletions are carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return editor.isNull();
  }
  QStringList rows(QListWidget* list) {
    QStringList texts;
    for (int row = 0; row < list->count(); ++row) texts << list->item(row)->text();
    return texts;
  }
  QStringList checked() {
    QStringList names;
    for (int row = 0; row < editor->dests->count(); ++row)
      if (editor->dests->item(row)->checkState() == Qt::Checked)
        names << editor->dests->item(row)->text();
    return names;
  }
  // Making the row current also selects it, which runs the editor's groups_Change. A failed ASSERT
  // leaves this helper, not the test that called it.
  void select(const QString& group) {
    const auto found = editor->groups->findItems(group, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << group.toStdString();
    editor->groups->setCurrentItem(found.first());
  }
  void check(const QString& user, bool on) {
    const auto found = editor->dests->findItems(user, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << user.toStdString();
    found.first()->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }
  // Answers the group-name dialog with `typed` and OK (when OK is enabled), then Cancel when the
  // dialog is still up; `seen` learns whether OK was enabled and whether the dialog stayed.
  void answerName(const QString& typed, bool* okEnabled = nullptr, bool* stayed = nullptr) {
    // The callback runs after answerName has returned, so it captures by value; the flags behind
    // the two pointers must still exist when the dialog opens.
    whenModalShows([=](QWidget* modal) {
      auto* dialog = dynamic_cast<WindowGroupName*>(modal);
      ASSERT_NE(dialog, nullptr);
      dialog->groupName->setText(typed);
      if (okEnabled) *okEnabled = dialog->ok_but->isEnabled();
      if (dialog->ok_but->isEnabled()) dialog->ok_but->click();
      if (stayed) *stayed = dialog->isVisible();
      // A refused name leaves the dialog up, and the click that opened it would wait forever
      // without this Cancel.
      if (dialog->isVisible()) dialog->cancel_but->click();
    });
  }

  QTemporaryDir folder;
  ZQgroups store{folder.path()};
  preferences winStates{folder.path(), nullptr, "window states", "prefs", QString()};
  QPointer<WindowGroups> editor;
  QStringList alerts;
  SystemAlerts::alertPresenter previousAlerts;
};

TEST_F(WindowGroupsTest, selectingAGroupShowsItsMembersAndOkStoresTheMarks) {
  EXPECT_EQ(rows(editor->groups), (QStringList{"Night Shift", "Sales", "Untouched"}));
  EXPECT_EQ(editor->dests_txt->text(), "Users:");
  for (QWidget* off :
       std::initializer_list<QWidget*>{editor->dests, editor->rename_but, editor->delete_but})
    EXPECT_FALSE(off->isEnabled());
  EXPECT_TRUE(checked().isEmpty());

  select("Sales");
  EXPECT_EQ(checked(), (QStringList{"Ann", "Bob"}));  // Ghost has no row
  EXPECT_EQ(editor->dests_txt->text(), "Users in \"Sales\":");
  EXPECT_TRUE(editor->dests->isEnabled());
  check("Cid", true);
  check("Ann", false);

  // Leaving "Sales" writes "Bob;Cid" into the working copy, so Ghost is lost there from this
  // point, while the store still has the old members.
  select("Night Shift");
  EXPECT_TRUE(checked().isEmpty());
  check("Ann", true);
  select("Sales");
  EXPECT_EQ(checked(), (QStringList{"Bob", "Cid"}));  // kept through the change of selection

  // Select All checks everyone, into the current group.
  EXPECT_TRUE(editor->hasMenuHandler("editselectall"));
  EXPECT_TRUE(editor->menuHandler("EditSelectAll"));
  EXPECT_EQ(checked(), (QStringList{"Ann", "Bob", "Cid"}));
  EXPECT_EQ(store.get("Sales").toString(), "Ann;Bob;Ghost");  // nothing stored before OK

  editor->ok_but->click();
  EXPECT_TRUE(closed());
  ZQgroups reloaded(folder.path());
  EXPECT_EQ(reloaded.get("Sales").toString(), "Ann;Bob;Cid");  // list order, Ghost dropped
  EXPECT_EQ(reloaded.get("Night Shift").toString(), "Ann");
  EXPECT_EQ(reloaded.get("Untouched").toString(), "Ghost;Ann");  // never current: as it was
}

TEST_F(WindowGroupsTest, newRenameAndDeleteWorkOnTheCopyAndCancelDropsIt) {
  answerName("Team");
  editor->new_but->click();
  // The new row goes at the end; the list is sorted just once, when the editor is made.
  EXPECT_EQ(rows(editor->groups), (QStringList{"Night Shift", "Sales", "Untouched", "Team"}));
  EXPECT_EQ(editor->curGroupName, "Team");
  EXPECT_TRUE(checked().isEmpty());
  check("Bob", true);

  // A rename keeps the row's place and its marks; the header follows.
  select("Sales");
  answerName("Deals");
  editor->rename_but->click();
  EXPECT_EQ(rows(editor->groups), (QStringList{"Night Shift", "Deals", "Untouched", "Team"}));
  EXPECT_EQ(editor->dests_txt->text(), "Users in \"Deals\":");
  EXPECT_EQ(checked(), (QStringList{"Ann", "Bob"}));

  // A name another group has is refused with an alert; the editor stays as it was.
  bool stayed = false;
  // OK is enabled because the text differs from the proposed "Deals"; it is the lookup in the
  // working copy that finds "Night Shift" despite the letter case.
  answerName("night shift", nullptr, &stayed);
  editor->rename_but->click();
  EXPECT_TRUE(stayed);
  EXPECT_EQ(alerts, QStringList{"That group name is already taken, please use a different name."});
  EXPECT_EQ(editor->curGroupName, "Deals");

  select("Untouched");
  // A mark made just before Delete must not be stored, or the deleted group would come back.
  check("Cid", true);
  editor->delete_but->click();
  EXPECT_EQ(rows(editor->groups), (QStringList{"Night Shift", "Deals", "Team"}));
  EXPECT_TRUE(editor->groups->selectedItems().isEmpty());
  EXPECT_TRUE(checked().isEmpty());
  EXPECT_EQ(editor->dests_txt->text(), "Users:");
  EXPECT_FALSE(editor->delete_but->isEnabled());

  // Cancel: the store and its file stay as they were.
  QStringList before, after;
  // Read from the store while the editor is still open with its edits, then compared with what the
  // file gives after Cancel.
  store.keysAsStringList(before);
  editor->cancel_but->click();
  EXPECT_TRUE(closed());
  ZQgroups reloaded(folder.path());
  reloaded.keysAsStringList(after);
  EXPECT_EQ(after, before);
  EXPECT_EQ(reloaded.get("Sales").toString(), "Ann;Bob;Ghost");
}

TEST_F(WindowGroupsTest, theSameEditsWithOkReachTheStore) {
  answerName("Team");
  editor->new_but->click();
  check("Bob", true);
  select("Sales");
  answerName("Deals");
  editor->rename_but->click();
  select("Untouched");
  editor->delete_but->click();
  editor->ok_but->click();
  ZQgroups reloaded(folder.path());
  QStringList names;
  reloaded.keysAsStringList(names);
  // New entries go to the end: "Team" is added after "Untouched", the rename removes "Sales" and
  // adds "Deals" last, and deleting "Untouched" leaves these three.
  EXPECT_EQ(names, (QStringList{"Night Shift", "Team", "Deals"}));
  EXPECT_EQ(reloaded.get("Team").toString(), "Bob");
  // Selecting "Untouched" stored the boxes under the new name, so Ghost is gone here too.
  EXPECT_EQ(reloaded.get("Deals").toString(), "Ann;Bob");
}

TEST_F(WindowGroupsTest, theGroupNameDialogTakesOnlyANewNameThatIsNotAll) {
  const struct {
    QString proposed, typed;
    bool enabled;
  } rows[] = {
      {"", "", false},           {"", "All", false},         {"", "aLL", false},   {"", "  ", true},
      {"Sales", "SALES", false}, {"Sales", "Sales 2", true}, {"", "Allies", true},
  };
  // With no groups to clash with, OK being enabled and init returning true must agree in each row.
  aHash none;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.typed.toStdString());
    // Starts as the opposite of what is expected, so a callback that did not run fails the row.
    bool enabled = !row.enabled;
    answerName(row.typed, &enabled);
    QString name = row.proposed;
    WindowGroupName dialog;
    EXPECT_EQ(dialog.init(name, none), row.enabled);
    EXPECT_EQ(enabled, row.enabled);
    EXPECT_EQ(name, row.enabled ? row.typed : row.proposed);
  }
}

}  // namespace
}  // namespace quillet
