/*
 * Drives the archive window through its own commands and handlers and checks what comes out: rows,
 * menu texts, captions, folders, files and the calls recorded by a fake messenger. Tests usually
 * file transcripts with add, create the window with open, choose rows with select, and then call a
 * command directly. Questions, file names, printing and link opening go through replaceable
 * callbacks, so nothing waits for a person. The window is shown only where positions, mouse clicks
 * or drawn pixels matter. Folder 1 is In and folder 3 is Trash throughout.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QPdfWriter>
#include <QStyle>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include "archive/WindowArchives.h"
#include "archive/archiveWindowTestSupport.h"
#include "core/dateUtilities.h"
#include "core/fileUtilities.h"
#include "core/iconText.h"
#include "core/stringUtilities.h"
#include "core/ui/eventLoopTurns.h"
#include "core/ui/pictureFiles.h"
#include "core/ui/printingUtilities.h"
#include "widgets/bevelPopUp.h"
#include "widgets/messageListStuff.h"

namespace quillet {
namespace {

constexpr double kDay = 86400;
constexpr double kNow = 3786825600;  // 2024

class WindowArchivesTest : public ::testing::Test, public archiveWindowFixture {
 public:
  // What Save As writes, once it has written it all.
  QByteArray savedBy(WindowArchives& w) {
    const QString path = dir.filePath("saved.txt");
    // The wait below ends as soon as the path exists, so a file left by an earlier save would end
    // it at once and give back old bytes.
    QFile::remove(path);
    w.askSaveFile = [&] { return path; };
    w.cmdSaveAs();
    // The write may finish on a later turn of the event loop, so the turns are run until the file
    // is there.
    eventLoopTurns::turnUntil([&] { return QFile::exists(path); });
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  }
};

// A sender's icon: a red disc on white, which is drawn transparent.
QString senderIcon() {
  iconText::pixels p;
  for (int y = 0; y < iconText::kSide; ++y) {
    for (int x = 0; x < iconText::kSide; ++x) {
      // A squared radius of 40 about (8, 8): on row 8, x runs from 2 to 14, since 6 * 6 = 36 is
      // still inside and 7 * 7 = 49 is not. The disc has 121 pixels in all, well over the 40 red
      // ones that the drawing test asks for.
      const bool disc = (x - 8) * (x - 8) + (y - 8) * (y - 8) < 40;
      p[static_cast<size_t>(iconText::kSide * y + x)] =
          disc ? iconText::rgb{0xD0, 0x30, 0x30} : iconText::rgb{0xFF, 0xFF, 0xFF};
    }
  }
  return iconText::encode(p);
}

// The program's own pictures, which its build writes beside the test programs.
QPixmap builtPicture(const QString& name) {
  // This picture's file has a space in its name, unlike the name the window asks for.
  const QString file = name == QLatin1String("clipdim") ? QStringLiteral("clip dim") : name;
  return pictureFiles::pixmap(QCoreApplication::applicationDirPath() + "/resources/" + file +
                              ".png");
}

TEST_F(WindowArchivesTest, startsHiddenOnInWithTheFolderMenusBuilt) {
  add("a", 1, kNow, "hello");
  add("t", 3, kNow, "binned");
  auto& w = open();
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(w.state()->visible);
  EXPECT_EQ(w.folderCaption(), "In");
  EXPECT_EQ(rows(), QStringList{"a"});
  EXPECT_EQ(w.messageCount_txt->text(), "Transcripts: 1 (1 unread)");
  // The star stands on the folder being shown. With no user folders there is no group for them,
  // and so no second separator around one.
  EXPECT_EQ(menuTexts(*w.FolderMenu),
            (QStringList{"Transfer To", "-", "All", "In*", "Trash", "-", "New Folder\u2026",
                         "Rename Folder\u2026", "Delete Folder", "Empty Trash"}));
  EXPECT_EQ(menuTexts(*w.FolderMenuTransfer), (QStringList{"In", "Trash"}));
  EXPECT_EQ(w.delete_but->text(), "Trash");
  EXPECT_FALSE(w.open_but->isEnabled());

  // Folders made one after another stand once each, sorted, after one separator; the folder
  // shown stays.
  w.cmdFolderNew("zeta");
  w.cmdFolderNew("Alpha");
  // Folder names are compared without regard to case, so this one collides with "Alpha" and the
  // count below stays at 2.
  w.cmdFolderNew("alpha");  // in use: nothing
  EXPECT_EQ(
      menuTexts(*w.FolderMenu),
      (QStringList{"Transfer To", "-", "All", "In*", "Trash", "-", "Alpha", "zeta", "-",
                   "New Folder\u2026", "Rename Folder\u2026", "Delete Folder", "Empty Trash"}));
  EXPECT_EQ(menuTexts(*w.FolderMenuTransfer), (QStringList{"In", "Trash", "-", "Alpha", "zeta"}));
  // A second ZQfolders built on the same directory sees only what was written to it, not what the
  // window's own object holds in memory.
  EXPECT_EQ(ZQfolders(dir.path()).len(), 2);  // saved

  // Without a Trash neither menu offers it; the user items keep their places after it.
  prefs.set("trashOptions", variant(0));
  // The caption is passed in so that the rebuild keeps the folder now shown marked.
  w.setupFoldersMenus(w.folderCaption());
  EXPECT_EQ(menuTexts(*w.FolderMenu),
            (QStringList{"Transfer To", "-", "All", "In*", "-", "Alpha", "zeta", "-",
                         "New Folder\u2026", "Rename Folder\u2026", "Delete Folder"}));
  EXPECT_EQ(menuTexts(*w.FolderMenuTransfer), (QStringList{"In", "-", "Alpha", "zeta"}));
  EXPECT_EQ(w.delete_but->text(), "Delete");
  prefs.set("trashOptions", variant(720));
  w.setupFoldersMenus(w.folderCaption());
  EXPECT_EQ(menuTexts(*w.FolderMenuTransfer), (QStringList{"In", "Trash", "-", "Alpha", "zeta"}));
  // Counts the items after three rebuilds or more: two at the top, All, In and Trash, a separator,
  // two user folders, a separator and four commands make 13. A rebuild that left old items behind
  // would give more.
  EXPECT_EQ(w.FolderMenu->Items.size(), 13u);
}

TEST_F(WindowArchivesTest, thePopUpActsByPlaceAndMovesRowsByItsRules) {
  add("a", 1, kNow, "one");
  add("b", 1, kNow - kDay, "two");
  auto& w = open();
  w.cmdFolderNew("Work");
  const int32_t work = folders.getFolderID("Work");
  // The fake messenger is told the new folder's name as well; the list's folder cell is expected
  // to read "Work" further down.
  messenger.names[work] = "Work";
  // With one user folder the places are: 0 Transfer To, 2 All, 3 In, 4 Trash, 6 Work, 8 New, 9
  // Rename, 10 Delete, 11 Empty Trash, with separators at 1, 5 and 7. The transfer menu has In at
  // 0, Trash at 1, a separator at 2 and Work at 3. The numbers below depend on this.
  HCMenu& menu = *w.FolderMenu;
  HCMenu& transfer = *w.FolderMenuTransfer;

  // Nothing selected: no transfer; no user folder shown: no rename or delete.
  w.folders_ftab_MouseDown();
  EXPECT_FALSE(menu.Items[0]->Enabled);
  EXPECT_FALSE(menu.Items[9]->Enabled);   // Rename Folder…
  EXPECT_FALSE(menu.Items[10]->Enabled);  // Delete Folder
  select({"a"});
  // The press is what brings the menus up to date with the selection, so it is repeated after each
  // change that is to be seen in them.
  w.folders_ftab_MouseDown();
  EXPECT_TRUE(menu.Items[0]->Enabled);
  EXPECT_EQ(menuTexts(transfer), (QStringList{"In~", "Trash", "-~", "Work"}));

  // From a folder the moved rows leave it, the one on show with its view.
  w.cmdOpenClose(false);
  ASSERT_TRUE(w.isMessageOpen());
  transfer.SelectedItem = 3;
  w.folders_ftab_Change(&transfer);
  EXPECT_EQ(rows(), QStringList{"b"});
  EXPECT_EQ(folderOf("a"), work);
  // The handler clears the choice, so that a stale place is not taken for a new pick.
  EXPECT_EQ(transfer.SelectedItem, -1);
  EXPECT_FALSE(w.isMessageOpen());
  EXPECT_TRUE(w.message_lb->isVisibleTo(&w));
  EXPECT_EQ(w.open_but->text(), "Open");

  // "All" keeps rows moved to a folder, with their new folder shown, but not those binned.
  menu.SelectedItem = 2;
  w.folders_ftab_Change(&menu);
  EXPECT_EQ(w.folderCaption(), "All");
  EXPECT_EQ(rows(), (QStringList{"a", "b"}));
  select({"b"});
  w.folders_ftab_MouseDown();
  EXPECT_EQ(menuTexts(transfer), (QStringList{"In", "Trash", "-~", "Work"}));
  w.cmdOpenClose(false);
  transfer.SelectedItem = 3;
  w.folders_ftab_Change(&transfer);
  EXPECT_EQ(rows(), (QStringList{"a", "b"}));
  EXPECT_EQ(w.message_lb->cell(1, 2), "Work");
  EXPECT_TRUE(w.isMessageOpen());  // its row stays, and so does its view
  // The same call that opened the view closes it again, as the view is open now.
  w.cmdOpenClose(false);
  select({"a"});
  transfer.SelectedItem = 1;
  w.folders_ftab_Change(&transfer);
  // Trash is the exception under "All": the row leaves the list, while a move to Work kept it
  // there.
  EXPECT_EQ(rows(), QStringList{"b"});
  EXPECT_EQ(folderOf("a"), 3);

  // A user folder shown: rename and delete are offered; the folder is chosen by its place.
  menu.SelectedItem = 6;
  w.folders_ftab_Change(&menu);
  EXPECT_EQ(w.folderCaption(), "Work");
  EXPECT_EQ(menuTexts(menu).mid(2, 5), (QStringList{"All", "In", "Trash", "-", "Work*"}));
  w.folders_ftab_MouseDown();
  EXPECT_TRUE(menu.Items[9]->Enabled);
  EXPECT_TRUE(menu.Items[10]->Enabled);
}

TEST_F(WindowArchivesTest, foldersAreRenamedInPlaceAndDeletedOnlyWhenEmpty) {
  add("a", 1, kNow, "one");
  auto& w = open();
  w.cmdFolderNew("Projects");
  const int32_t id = folders.getFolderID("Projects");
  w.message_lb->setSelected(0, true);
  // Moves the row through the list itself, so that the folder has something in it before it is
  // shown.
  w.message_lb->transferSelectedRows(id, true);
  w.cmdLoadFolder("Projects");
  EXPECT_EQ(rows(), QStringList{"a"});

  QStringList asked;
  // The callback's argument goes both ways: it comes in with the present name, which is recorded,
  // and goes out with the new one.
  w.askFolderName = [&](QString& name) {
    asked << name;
    name = "Plans";
    return true;
  };
  w.folderRename();
  EXPECT_EQ(asked, QStringList{"Projects"});
  EXPECT_EQ(w.folderCaption(), "Plans");
  // The id is what ties transcripts to a folder. A rename that made a new folder and dropped the
  // old one would leave them behind under the old id.
  EXPECT_EQ(folders.getFolderID("Plans"), id);  // its transcripts stay in it
  EXPECT_EQ(rows(), QStringList{"a"});
  w.cmdFolderRename("Plans", "Plans");  // its own name: nothing
  EXPECT_EQ(folders.getFolderID("Plans"), id);
  // Only the case of its letters: renamed all the same, in the menus and in the file.
  w.cmdFolderRename("Plans", "plans");
  EXPECT_EQ(w.folderCaption(), "plans");
  EXPECT_EQ(folders.getFolderID("plans"), id);
  EXPECT_EQ(menuTexts(*w.FolderMenuTransfer), (QStringList{"In", "Trash", "-", "plans"}));
  EXPECT_EQ(ZQfolders(dir.path()).getFolderName(id), "plans");
  // Puts the capital back, because the checks that follow look the folder up as "Plans".
  w.cmdFolderRename("plans", "Plans");

  w.cmdFolderDelete();
  EXPECT_EQ(alerts, QStringList{"This folder is not empty! / You must first delete all transcripts "
                                "or transfer them to a different folder."});
  EXPECT_EQ(folders.getFolderID("Plans"), id);
  w.message_lb->setSelected(0, true);
  w.message_lb->transferSelectedRows(1, true);
  w.cmdFolderDelete();
  // Still the one alert from the refused attempt: deleting the now empty folder raised no other.
  EXPECT_EQ(alerts.size(), 1);
  EXPECT_FALSE(folders.defined("Plans"));
  EXPECT_EQ(w.folderCaption(), "In");
  EXPECT_EQ(ZQfolders(dir.path()).len(), 0);
}

TEST_F(WindowArchivesTest, theDeleteCaptionFollowsAltWhileThePointerIsOverIt) {
  auto& w = open();
  // Expected captions: a Trash that is in use and not itself on show gives "Trash", unless Alt is
  // down with the pointer inside. With the setting at 0 the caption is "Delete" whatever Alt does,
  // and the timer has nothing to follow, so it stops.
  struct {
    int trash;
    QString folder;
    bool alt, inside;
    QString caption;
    bool timerAfterTick;
  } cases[] = {
      {720, "In", true, true, "Delete", true},       {720, "In", false, true, "Trash", true},
      {720, "In", true, false, "Trash", false},      {720, "Trash", true, true, "Delete", true},
      {720, "Trash", false, false, "Delete", false}, {0, "In", true, true, "Delete", false},
  };
  for (const auto& c : cases) {
    prefs.set("trashOptions", variant(c.trash));
    w.cmdLoadFolder(c.folder);
    modifiers = c.alt ? Qt::AltModifier : Qt::NoModifier;
    w.delete_but_MouseEnter();
    if (!c.inside) w.delete_but_MouseExit();
    // The tick is called by hand, so the test neither waits for the timer nor depends on its
    // interval. It comes after the exit in the cases where the pointer has left, as that tick is
    // the one that must restore the caption and stop the timer.
    w.delCaption_timer_Action();
    EXPECT_EQ(w.delete_but->text(), c.caption) << c.trash << c.folder.toStdString() << c.alt;
    EXPECT_EQ(w.delCaption_timer.isActive(), c.timerAfterTick) << c.folder.toStdString();
    // Whatever the case left behind, leaving the button and one more tick must end with the timer
    // stopped, which also gives the next case a clean start.
    w.delete_but_MouseExit();
    w.delCaption_timer_Action();
    EXPECT_FALSE(w.delCaption_timer.isActive());
  }
}

TEST_F(WindowArchivesTest, deletionMovesToTheTrashOrDeletesForGoodAskingOnlyForGood) {
  // A deletion is for good when Alt is down, when the Trash is turned off, or when the row is
  // already in the Trash; otherwise the row moves to folder 3. The question is asked only when the
  // deletion is for good and confirmDelete is on, so the fifth case, Alt with confirmDelete off,
  // deletes without asking.
  struct {
    QString folder;
    int trash;
    bool alt, confirm;
    bool forGood, asked;
  } cases[] = {
      {"In", 720, false, true, false, false}, {"In", 720, true, true, true, true},
      {"In", 0, false, true, true, true},     {"Trash", 720, false, true, true, true},
      {"In", 720, true, false, true, false},  {"All", -2, false, true, false, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    // The ids are new in each pass: a0 and b0, then a1 and b1. The count goes up after b is named,
    // so the first pass dates its rows kNow + 10 and kNow + 5, the second kNow + 20 and kNow + 15,
    // and a is the newest each time.
    const QString a = QStringLiteral("a%1").arg(n), b = QStringLiteral("b%1").arg(n++);
    const int32_t folder = c.folder == "Trash" ? 3 : 1;
    add(a, folder, kNow + n * 10, "x");  // the newest: the first row
    add(b, folder, kNow + n * 10 - 5, "y");
    if (!window) open();
    auto& w = *window;
    prefs.set("trashOptions", variant(c.trash));
    prefs.set("confirmDelete", variant(c.confirm));
    // The settings are in place before the menus are rebuilt, as the menus and the button's
    // caption depend on trashOptions.
    w.setupFoldersMenus(c.folder);
    w.cmdLoadFolder(c.folder);
    modifiers = c.alt ? Qt::AltModifier : Qt::NoModifier;
    messenger.calls.clear();
    questions.clear();
    select({a});
    w.cmdDelete();
    const std::string what = c.folder.toStdString() + " " + std::to_string(c.trash);
    EXPECT_EQ(questions.size(), c.asked ? 1 : 0) << what;
    EXPECT_EQ(messenger.calls.contains("delete " + a + " message deleted manually on the server"),
              c.forGood)
        << what;
    // The fake only records a deletion for good, so the folder it reports stays as it was; a move
    // to the Trash does change it.
    EXPECT_EQ(folderOf(a), c.forGood ? folder : 3) << what;
    EXPECT_EQ(w.message_lb->getMessageIDrow(a), -1) << what;  // gone from the view, "All" too
    // The selection passes to the row that moved up to the top, so a further Delete has something
    // to act on.
    EXPECT_EQ(selectedRows(), QStringList{w.message_lb->getRowMessageID(0)}) << what;
  }
  // The question's words follow the selection; Cancel changes nothing.
  prefs.set("confirmDelete", variant(true));
  modifiers = Qt::AltModifier;
  window->cmdLoadFolder("In");
  add("c", 1, kNow, "z");
  add("d", 1, kNow, "z");
  window->cmdLoadFolder("In");
  // Two rows are chosen so that the question must use the plural.
  select({"c", "d"});
  answer = false;
  questions.clear();
  window->cmdDelete();
  EXPECT_EQ(questions, QStringList{"confirmDelete: Are you sure you want to delete the selected "
                                   "transcripts?"});
  EXPECT_NE(window->message_lb->getMessageIDrow("c"), -1);
}

TEST_F(WindowArchivesTest, backspaceAndDeleteBothDelete) {
  for (int key : {Qt::Key_Backspace, Qt::Key_Delete}) {
    // The first pass leaves "k" in the Trash; adding it again puts it back in In for the other
    // key.
    add("k", 1, kNow, "x");
    if (!window) open();
    window->cmdLoadFolder("In");
    select({"k"});
    EXPECT_TRUE(window->message_lb_KeyDown(key, Qt::NoModifier));
    EXPECT_EQ(folderOf("k"), 3) << key;
    // With Control held the key is not taken, and the handler says so by returning false.
    EXPECT_FALSE(window->message_lb_KeyDown(key, Qt::ControlModifier));
  }
}

TEST_F(WindowArchivesTest, theViewShowsHeaderAndTextAndArrowKeysMarkRead) {
  add("a", 1, kNow, "first text", "a note", "alice;carol");
  add("b", 1, kNow - kDay, "second www.example.com");
  add("c", 1, kNow - 2 * kDay, "third");
  auto& w = open();
  // With several rows selected only the first is opened, and the selection shrinks to it.
  select({"a", "c"});
  w.cmdOpenClose(true);
  EXPECT_TRUE(w.isMessageOpen());
  EXPECT_EQ(selectedRows(), QStringList{"a"});
  EXPECT_EQ(w.open_but->text(), "Close");
  const QStringList lines = w.inBox->toPlainText().split('\n');
  // Five lines: the date, the correspondents, the note, an empty line and the text. A transcript
  // without a note has fewer.
  ASSERT_EQ(lines.size(), 5);
  EXPECT_TRUE(lines[0].startsWith("Archived on "));
  EXPECT_EQ(lines.mid(1), (QStringList{"To: alice;carol", "Notes:  a note", "", "first text"}));
  EXPECT_TRUE(w.URLpos.isEmpty());

  w.inBox_KeyDown(Qt::Key_Up, Qt::NoModifier);  // the first row: a beep, nothing moves
  EXPECT_EQ(beeps, 1);
  w.inBox_KeyDown(Qt::Key_Down, Qt::NoModifier);
  EXPECT_EQ(selectedRows(), QStringList{"b"});
  EXPECT_TRUE(w.inBox->toPlainText().endsWith("second www.example.com"));
  // One link takes two entries; the click below lands two characters past the first of them.
  EXPECT_EQ(w.URLpos.size(), 2);
  // A click on the link opens it through the link helper.
  QStringList opened;
  stringUtilities::setURLOpener([&](const QUrl& url) {
    opened << url.toString();
    return true;
  });
  // The window has to be on show for the cursor rectangle to match the place where the mouse
  // events arrive.
  w.show();
  QTextCursor onLink(w.inBox->document());
  onLink.setPosition(w.URLpos[0] + 2);
  const QPoint at = w.inBox->cursorRect(onLink).center();
  QTest::mousePress(w.inBox->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseRelease(w.inBox->viewport(), Qt::LeftButton, {}, at);
  // The opener is set for the whole program and refers to the local `opened`, so it must be taken
  // back before that list goes away.
  stringUtilities::setURLOpener(nullptr);
  EXPECT_EQ(opened, QStringList{"http://www.example.com"});
  EXPECT_TRUE(messenger.calls.contains("status b 6"));
  EXPECT_FALSE(messenger.calls.contains("status a 6"));  // opening does not mark
  w.inBox_KeyDown(Qt::Key_Return, Qt::NoModifier);
  EXPECT_FALSE(w.isMessageOpen());
  EXPECT_EQ(w.open_but->text(), "Open");

  // A message missing from the store opens with a line saying so.
  messenger.messages.delete_("c");
  select({"c"});
  w.cmdOpenClose(false);
  EXPECT_TRUE(w.inBox->toPlainText().endsWith("message c isn't there!"));
}

// A peer's right-to-left override reorders nothing after it in the view, and a copy, the saved
// text and a link's address are the text exactly as it came.
TEST_F(WindowArchivesTest, aDirectionalControlReordersNothingAndIsKept) {
  // U+202E makes the text after it run right to left. It stands at index 7, just after "invoice",
  // and again inside the link.
  const QString text = QStringLiteral(u"invoice\u202etxt.exe see www.ab.cd/\u202ex");
  add("a", 1, kNow, text);
  auto& w = open();
  select({"a"});
  w.cmdOpenClose(true);
  w.show();
  QTextDocument& doc = *w.inBox->document();
  const auto xOf = [&](int position) {
    QTextCursor at(&doc);
    at.setPosition(position);
    return w.inBox->cursorRect(at).x();
  };
  // characterCount includes the final paragraph mark, hence the one taken off; the text is the
  // last thing in the document, so its start is found by counting back from the end.
  const int start = doc.characterCount() - 1 - int(text.size());
  // Covers positions 7 to 15, from the control to the end of "txt.exe". Each must lie strictly to
  // the right of the one before, so the control itself must take some width as well.
  for (int p = start + 7; p < start + 15; ++p) EXPECT_LT(xOf(p), xOf(p + 1)) << p;

  w.inBox->setFocus();
  w.inBox->selectAll();
  ASSERT_TRUE(w._editCopy_Action());
  // A copy keeps carriage returns as its breaks, while the saved file below has line feeds.
  EXPECT_TRUE(QApplication::clipboard()->text().endsWith(QString(2, u'\r') + text));
  const QString saved = QString::fromUtf8(savedBy(w));
  EXPECT_TRUE(saved.endsWith(QStringLiteral("\n\n") + text)) << saved.toStdString();
  // A printed page reads as the view does.
  bool printed = false;
  w.printField = [&](QTextEdit* field, const QString&, const QString&, const TextAttributes*,
                     int32_t) {
    const QString last = field->document()->lastBlock().text();
    ASSERT_TRUE(last.startsWith(QStringLiteral("invoice")));
    // The last block is laid out afresh on a single very wide line, so no wrap can put a later
    // character further left.
    QTextLayout layout(last, field->font());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(10'000);
    layout.endLayout();
    for (int p = 7; p < 15; ++p) EXPECT_LT(line.cursorToX(p), line.cursorToX(p + 1)) << p;
    // Set last on purpose: a failed ASSERT in here leaves only this function, and the flag then
    // stays false for the check after cmdPrint.
    printed = true;
  };
  w.cmdPrint();
  EXPECT_TRUE(printed);

  QStringList opened;
  stringUtilities::setURLOpener([&](const QUrl& url) {
    opened << url.toString();
    return true;
  });
  ASSERT_EQ(w.URLpos.size(), 2);
  QTextCursor onLink(&doc);
  onLink.setPosition(w.URLpos[0] + 2);
  const QPoint at = w.inBox->cursorRect(onLink).center();
  // Drops the selection made by selectAll, as a press on selected text is held back as the
  // possible start of a drag instead of acting as a plain click.
  w.inBox->moveCursor(QTextCursor::End);
  QTest::mousePress(w.inBox->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseRelease(w.inBox->viewport(), Qt::LeftButton, {}, at);
  stringUtilities::setURLOpener(nullptr);
  // The expected address is built by the same helper from the text with its control in it, so a
  // link that lost the control would not match.
  EXPECT_EQ(
      opened,
      QStringList{stringUtilities::linkToOpen(QStringLiteral(u"www.ab.cd/\u202ex")).toString()});
}

TEST_F(WindowArchivesTest, aNoteTypedInTheListIsStoredInItsEnvelope) {
  add("a", 1, kNow, "x");
  auto& w = open();
  w.message_lb->topLevelItem(0)->setText(5, "call back");
  // The handler is called as it would be after an edit in the cell; column 5 holds the note.
  w.message_lb_CellAction(0, 5);
  EXPECT_EQ(w.message_lb->getIDenvelope("a")->subject, "call back");
  w.message_lb->topLevelItem(0)->setText(3, "not a note");
  w.message_lb_CellAction(0, 3);
  // Column 3 is not a note, so neither the text typed there nor its row reaches the envelope.
  EXPECT_EQ(w.message_lb->getIDenvelope("a")->who, "bob");
}

TEST_F(WindowArchivesTest, printsTheSelectionOnPagesHeadedWithTheUsersName) {
  QString longText;
  // Long enough to run over one page, so that there is a second header to look at.
  for (int i = 0; i < 120; ++i) longText += QStringLiteral("line %1\r").arg(i);
  add("a", 1, kNow, longText);
  add("b", 1, kNow - kDay, "short");
  auto& w = open();
  QList<printingUtilities::printedPage> pages;
  QString printed;
  const QString pdf = dir.filePath("out.pdf");
  w.printField = [&](QTextEdit* field, const QString&, const QString& header,
                     const TextAttributes* headerStyle, int32_t alignment) {
    printed = field->toPlainText();
    QPdfWriter writer(pdf);
    // Pages are laid out from a separate copy, so the field's own document is still as the window
    // made it when it is printed to the PDF.
    QTextDocument copy;
    copy.setPlainText(printed);
    pages = printingUtilities::layoutPages(copy, writer, header, headerStyle, alignment,
                                           QDateTime::currentDateTime());
    printingUtilities::printPages(*field->document(), writer, header, headerStyle, alignment,
                                  QDateTime::currentDateTime(), Qt::black);
  };
  select({"a", "b"});
  w.cmdPrint();
  ASSERT_GE(pages.size(), 2);
  // Index 1 is the second page, whose header ends in "Page: 2".
  EXPECT_TRUE(pages[1].header.startsWith("Printed for alice on ")) << pages[1].header.toStdString();
  EXPECT_TRUE(pages[1].header.endsWith(",  Page: 2")) << pages[1].header.toStdString();
  // One header for each selected transcript: both went into a single print.
  EXPECT_EQ(printed.count("Archived on "), 2);
  EXPECT_TRUE(printed.endsWith("\n\nshort"));
  EXPECT_GT(QFile(pdf).size(), 0);
}

TEST_F(WindowArchivesTest, savesUtf8WithLineFeeds) {
  add("a", 1, kNow, "caf\u00e9\rend");
  auto& w = open();
  select({"a"});
  const QByteArray bytes = savedBy(w);
  EXPECT_FALSE(bytes.contains('\r'));
  // The accented letter is one character in memory and two bytes in the file, C3 A9, and the
  // stored carriage return has become a line feed.
  EXPECT_TRUE(bytes.endsWith("\n\ncaf\xc3\xa9\nend")) << bytes.toStdString();
}

TEST_F(WindowArchivesTest, theCloseAtQuitEmptiesTheTrashAndKeepsTheVisibility) {
  for (int trash : {-1, -2}) {
    add("t", 3, kNow, "binned");
    fakeListMessenger& m = messenger;
    auto& w = open();
    prefs.set("trashOptions", variant(trash));
    // Forgets the calls made while opening, so the list below holds only what closing did.
    m.calls.clear();
    w.close();  // while running only hides
    EXPECT_TRUE(m.calls.isEmpty());
    w.closeAtQuit();
    // Called twice because the emptying must happen once: with -1 exactly one deleteFolder is
    // recorded, with -2 none.
    w.closeAtQuit();
    EXPECT_EQ(m.calls, trash == -1 ? QStringList{"deleteFolder 3"} : QStringList{});
    // The next pass needs a window of its own, as this one has already gone through its close at
    // quit.
    window.reset();
  }
}

TEST_F(WindowArchivesTest, theWindowCutsOffNoneOfItsTexts) {
  // Set before open, so that the window is built with the real pictures.
  host.pictures = builtPicture;
  add("a", 1, kNow, "Hello there", "a note");
  add("b", 1, kNow - kDay, "Second");
  // A message with its sender's icon, and a transcript of a peer that sent none.
  add("c", 1, kNow - 2 * kDay, "With an icon", "", "alice", senderIcon());
  add("d", 1, kNow - 3 * kDay, "A transcript", "", "alice", QString());
  folders.newFolder("Projects");
  auto& w = open();
  w.show();
  // Layout work waits in the event queue after show; it is delivered here so that the geometry
  // read next is final.
  QCoreApplication::sendPostedEvents();
  // The controls stand in the design's rectangles (grown to their texts), the pop-up included.
  EXPECT_EQ(w.folders_ftab->geometry(), QRect(20, 14, 133, 23));
  EXPECT_EQ(w.open_but->geometry().topLeft(), QPoint(161, 14));
  const QRect list = w.message_lb->geometry();
  w.resize(w.width() + 100, w.height());
  QCoreApplication::sendPostedEvents();
  // The list takes the whole of the added 100 pixels, and the pop-up neither moves nor grows.
  EXPECT_EQ(w.message_lb->geometry().width(), list.width() + 100);
  EXPECT_EQ(w.folders_ftab->geometry(), QRect(20, 14, 133, 23));
  checkPicture(w, "archives");
  w.message_lb->setSelected(0, true);
  w.cmdOpenClose(false);
  checkPicture(w, "archivesTranscript");
}

TEST_F(WindowArchivesTest, aSenderIconIsDrawnAndNoIconDrawsNoBlackSquare) {
  add("icon", 1, kNow, "hi", "", "alice", senderIcon());
  add("empty", 1, kNow - 10, "hi", "", "alice", QString());  // an archived transcript's
  add("none", 1, kNow - 20, "hi");
  auto& w = open();
  w.show();
  QCoreApplication::sendPostedEvents();
  messageList& list = *w.message_lb;
  const QImage shown = list.viewport()->grab().toImage();
  const int left = list.header()->sectionViewportPosition(messageListStuff::kColIcon);
  const int width = list.header()->sectionSize(messageListStuff::kColIcon);
  for (const char* id : {"icon", "empty", "none"}) {
    // Rows are found by id, as the list's order is not that of the loop. The rectangle is used
    // directly as pixels of the grabbed image, which needs a device pixel ratio of 1.
    const QRect row = list.visualItemRect(list.topLevelItem(list.getMessageIDrow(id)));
    int black = 0, red = 0;
    for (int y = row.top(); y <= row.bottom(); ++y) {
      for (int x = left; x < left + width; ++x) {
        const QRgb p = shown.pixel(x, y);
        // Each comparison adds 1 or 0. A few dark pixels from edges are allowed for; a filled
        // black square would go past the bound of 40.
        black += qRed(p) < 40 && qGreen(p) < 40 && qBlue(p) < 40;
        // The disc's colour is 208, 48, 48, which passes with room for blending at its rim.
        red += qRed(p) > 180 && qGreen(p) < 90 && qBlue(p) < 90;
      }
    }
    EXPECT_LT(black, 40) << id;
    // Checks both ways: the row with an icon must show enough red, and the other two must not.
    EXPECT_EQ(red > 40, std::string(id) == "icon") << id;
  }
}

TEST_F(WindowArchivesTest, theListShowsItsPicturesAndDatesWhole) {
  // A late date with two-digit day, month and hour: the widest a short date gets.
  const QDateTime late(QDate(2026, 12, 28), QTime(22, 58));
  add("a", 1, dateUtilities::dateTimeToTotalSeconds(late), "Hello there");
  add("b", 1, kNow, "Second");
  auto& w = open();
  w.show();
  QCoreApplication::sendPostedEvents();
  messageList& list = *w.message_lb;
  QHeaderView& header = *list.header();
  // The style's focus margin plus one pixel, on both sides of a cell: a metric of 2 gives 2 * (2 +
  // 1) = 6. It is asked of the style, so the check follows whichever style is in use.
  const int margins =
      2 * (list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1);
  for (int column : {messageListStuff::kColStatus, messageListStuff::kColIcon}) {
    EXPECT_FALSE(header.isSectionHidden(column)) << column;
    EXPECT_GE(header.sectionSize(column), list.iconSize().width() + margins) << column;
  }
  for (int32_t row = 0; row < list.rowCount(); ++row) {
    const QString date = list.cell(row, messageListStuff::kColDate);
    // Measured with the list's own font, so a date that fits here is not shortened when drawn.
    EXPECT_GE(header.sectionSize(messageListStuff::kColDate),
              list.fontMetrics().horizontalAdvance(date) + margins)
        << date.toStdString();
  }
}

}  // namespace
}  // namespace quillet
