// The archive's small dialogs, each answered by a "user" once it is up.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QTest>

#include "archive/WindowArchivesNote.h"
#include "archive/WindowFind.h"
#include "archive/WindowFolderName.h"
#include "archive/WindowPrefConfirm.h"
#include "archive/archiveTestSupport.h"
#include "archive/windowRebuild.h"

namespace quillet {
namespace {

// The fixture's members, such as the folder store and the settings, are made anew for each test,
// so no test sees another's folders or choices.
class archiveDialogsTest : public ::testing::Test, public archiveFixture {};

TEST_F(archiveDialogsTest, folderNameRefusesWhatCannotNameAFolderAndStaysOpen) {
  folders.newFolder("Projects");
  QString name;
  // The answer must be set up before init is called, because init blocks in exec until the dialog
  // is closed. The casts in these answers are unchecked, so each must match the dialog opened
  // next.
  whenModalShows([&](QWidget* shown) {
    auto* dialog = static_cast<WindowFolderName*>(shown);
    EXPECT_FALSE(dialog->OK_but->isEnabled());  // empty
    QApplication::clipboard()->setText("semi;colon");
    dialog->name->setFocus();
    dialog->name->paste();
    EXPECT_EQ(dialog->name->text(), "");  // the paste is refused whole
    QTest::keyClicks(dialog->name, "Trash");
    EXPECT_TRUE(dialog->OK_but->isEnabled());
    dialog->OK_but->click();
    // Still visible means that the refusal returned without ending exec, so the same dialog can
    // take the next name.
    EXPECT_TRUE(dialog->isVisible());  // refused: the dialog stays
    dialog->name->setText("projects");
    dialog->OK_but->click();
    EXPECT_TRUE(dialog->isVisible());
    dialog->name->setText("Family");
    dialog->OK_but->click();
  });
  EXPECT_TRUE(WindowFolderName(folders).init(name));
  EXPECT_EQ(name, "Family");
  // One note is for the built-in "Trash" and one for "projects", which matches "Projects" without
  // regard to case. The refused paste adds none.
  EXPECT_EQ(alerts, (QStringList{"That folder name is already in use.",
                                 "That folder name is already in use."}));

  // A rename keeps its own name; Cancel leaves the caller's name.
  name = "Projects";
  whenModalShows([](QWidget* shown) { static_cast<WindowFolderName*>(shown)->OK_but->click(); });
  EXPECT_TRUE(WindowFolderName(folders).init(name));
  whenModalShows([](QWidget* shown) {
    static_cast<WindowFolderName*>(shown)->name->setText("Other");
    static_cast<WindowFolderName*>(shown)->Cancel_but->click();
  });
  // "Other" was in the field when Cancel was pressed, yet the caller's text must still be
  // "Projects".
  EXPECT_FALSE(WindowFolderName(folders).init(name));
  EXPECT_EQ(name, "Projects");
}

TEST_F(archiveDialogsTest, findStoresOnlyTheChoicesThatChanged) {
  const QString file = QDir(dir.path()).filePath("Preferences/preferences");
  struct {
    bool tickCase, ok;
    // The rows are OK with nothing changed, Cancel after a tick, and OK after a tick; only the
    // last may store the choice and write the file.
    bool storedCase, saved;
  } cases[] = {{false, true, false, false}, {true, false, false, false}, {true, true, true, true}};
  for (const auto& c : cases) {
    // Each row starts from a stored false, saved before the time is read, so a later time can only
    // come from the dialog.
    prefs.set("findMatchCase", variant(false));
    prefs.save();
    const QDateTime before = QFileInfo(file).lastModified();
    // The pause lets the clock move on, so that a save by the dialog gives the file a different
    // time.
    QTest::qWait(20);
    QString text = "earlier";
    whenModalShows([&](QWidget* shown) {
      auto* dialog = static_cast<WindowFind*>(shown);
      // The whole earlier text is selected, so typing would replace it.
      EXPECT_EQ(dialog->find_txt->textCursor().selectedText(), "earlier");
      if (c.tickCase) dialog->match_case_chk->setChecked(true);
      dialog->find_txt->setText("later");
      (c.ok ? dialog->ok_but : dialog->cancel_but)->click();
    });
    EXPECT_EQ(WindowFind(prefs).init(text), c.ok);
    EXPECT_EQ(text, c.ok ? "later" : "earlier");
    EXPECT_EQ(prefs.get("findMatchCase").toBool(), c.storedCase);
    // In the first row the text changes but the choices do not, so the file must keep its time
    // even though OK was pressed.
    EXPECT_EQ(QFileInfo(file).lastModified() != before, c.saved);
  }
}

TEST_F(archiveDialogsTest, dontShowAgainCountsOnlyWithOK) {
  for (bool ok : {false, true}) {
    // Turned on again for each round, so that the final check sees what this round's answer did.
    prefs.set("confirmDelete", variant(true));
    whenModalShows([&](QWidget* shown) {
      auto* dialog = static_cast<WindowPrefConfirm*>(shown);
      EXPECT_EQ(dialog->message_txt->text(), "Sure?");
      dialog->dontshow_chk->setChecked(true);
      // The box is already ticked here, so an Escape that ended the dialog would show up as a
      // hidden window in the next check.
      QTest::keyClick(dialog, Qt::Key_Escape);  // does not cancel
      EXPECT_TRUE(dialog->isVisible());
      (ok ? dialog->ok_but : dialog->cancel_but)->click();
    });
    EXPECT_EQ(WindowPrefConfirm(prefs).confirm("confirmDelete", "Sure?"), ok);
    // OK turns the setting off and Cancel leaves it on, so the stored value is the opposite of the
    // answer.
    EXPECT_EQ(prefs.get("confirmDelete").toBool(), !ok);
  }
}

TEST_F(archiveDialogsTest, theNoteDialogNeedsANoteOrTheBox) {
  prefs.set("showWindowArchivesNote", variant(true));
  QString note = "kept";
  whenModalShows([](QWidget* shown) {
    auto* dialog = static_cast<WindowArchivesNote*>(shown);
    EXPECT_FALSE(dialog->ok_but->isEnabled());
    dialog->dontShow_chk->setChecked(true);
    // No note has been entered, so the tick alone is what enables OK.
    EXPECT_TRUE(dialog->ok_but->isEnabled());
    dialog->cancel_but->click();
  });
  EXPECT_FALSE(WindowArchivesNote(prefs).init(note));
  EXPECT_EQ(note, "kept");
  // The box was ticked before Cancel, so this shows that a cancelled dialog does not store the
  // tick.
  EXPECT_TRUE(prefs.get("showWindowArchivesNote").toBool());
  whenModalShows([](QWidget* shown) {
    auto* dialog = static_cast<WindowArchivesNote*>(shown);
    dialog->dontShow_chk->setChecked(true);
    dialog->ok_but->click();
  });
  EXPECT_TRUE(WindowArchivesNote(prefs).init(note));
  // OK with an empty field replaces the caller's "kept" with the empty text, unlike Cancel above.
  EXPECT_EQ(note, "");
  EXPECT_FALSE(prefs.get("showWindowArchivesNote").toBool());
}

// The dialogs cut off none of their texts; with QUILLET_SHOTS set to a folder their pictures
// are saved there.
TEST_F(archiveDialogsTest, noDialogCutsOffItsTexts) {
  WindowFolderName name(folders);
  checkPicture(name, "folderName");
  WindowFind find(prefs);
  checkPicture(find, "find");
  WindowPrefConfirm confirm(prefs);
  // Set directly because confirm() would block in exec; a new dialog's label is empty and would
  // leave no message to check.
  confirm.message_txt->setText("Are you sure you want to delete all the transcripts in the trash?");
  checkPicture(confirm, "confirm");
  WindowArchivesNote note(prefs);
  checkPicture(note, "archiveNote");
  windowRebuild rebuild;
  EXPECT_TRUE(rebuild.isVisible());  // up from the moment it is made
  rebuild.progress(16);
  // The count passed to progress is kept as given, so it can be read back without looking at the
  // picture.
  EXPECT_EQ(rebuild.checkedFiles, 16);
  EXPECT_EQ(rebuild.windowTitle(), "Rebuilding Messages");
  EXPECT_EQ(rebuild.StaticText1->text(), "Rebuilding your \nQuillet messages....");
  checkPicture(rebuild, "rebuild");
}

}  // namespace
}  // namespace quillet
