/*
 * Checks how the main window takes attachments from drops, the pop-up menu and the open dialog,
 * and what it then counts, lists and lets go. The fixture wires a mainWindowAttachments to plain
 * widgets, small files in a temporary folder and a fake host that records what is asked of it, and
 * sends it drag events directly instead of running a platform drag. The fixture and the object
 * under test share one attacher slot, so a change made through either is seen by both. The last
 * two tests build a whole WindowMain to check that the same parts are wired together there.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include "core/testFiles.h"
#include "core/ui/uiTestApp.h"
#include "editing/editFieldUndoable.h"
#include "mainwindow/WindowMain.h"
#include "mainwindow/XJattachmentWellHandler.h"
#include "mainwindow/mainWindowAttachments.h"
#include "mainwindow/mainWindowAttachmentsHost.h"
#include "mainwindow/mainWindowParts.h"
#include "mainwindow/mainWindowTestHost.h"
#include "messages/XJattacher.h"
#include "messages/attachmentsCatalog.h"
#include "widgets/HCMenu.h"
#include "widgets/bevelPopUp.h"

namespace quillet {
namespace {

class fakeHost : public mainWindowAttachmentsHost {
 public:
  void enableOutBoxButtons() override { ++enables; }
  void resetIdle() override { ++idleResets; }
  void insertIntoOutBox(const QString& text) override { inserted << text; }
  QRect transcriptRect() override { return transcript; }
  XJtransferProgress* transferProgress() override { return nullptr; }

  int enables = 0;
  int idleResets = 0;
  QStringList inserted;
  // A QRect counts whole pixels: this one covers x 20 to 419 and y 40 to 239, so right() is 419
  // while left() + width() is 420. The edge cases of the drop test rest on that difference.
  QRect transcript{20, 40, 400, 200};
};

class attachmentsTest : public ::testing::Test {
 protected:
  // The widgets are children of `window`, which deletes them, so the fixture keeps plain pointers.
  // The attachments are made after the button and the well's handler because their constructor
  // takes both.
  void SetUp() override {
    window.resize(582, 465);
    button = new bevelPopUp(&window);
    well = new imageWell(&window);
    picture = new XJattachmentWellPicture(&window);
    composer = new QWidget(&window);
    composer->setGeometry(20, 260, 400, 100);
    QDir().mkpath(folder.filePath("attachments"));
    a = folder.filePath("a.txt");
    b = folder.filePath("b.txt");
    testFiles::writeFile(a, "a");
    testFiles::writeFile(b, "b");
    QDir().mkpath(folder.filePath("empty"));
    wellHandler =
        std::make_unique<XJattachmentWellHandler>(well, picture, folder.filePath("attachments"));
    parts = std::make_unique<mainWindowAttachments>(&window, button, *wellHandler, attacher, &host);
    parts->watchDrops(composer);
    // The flag is read through `this` at each call, so a test that sets `option` later changes the
    // next filling of the menu.
    parts->optionHeld = [this] { return option; };
  }

  // A string that starts with a slash becomes a local file URL; the others are parsed as URLs as
  // they stand. An empty list or text is not set at all, so the drag lacks that format instead of
  // carrying it empty.
  std::unique_ptr<QMimeData> drag(const QStringList& urls, const QString& text = {}) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> list;
    for (const QString& u : urls) list << (u.startsWith('/') ? QUrl::fromLocalFile(u) : QUrl(u));
    if (!list.isEmpty()) data->setUrls(list);
    if (!text.isEmpty()) data->setText(text);
    return data;
  }

  // The drag enters `target` and is dropped there, as the platform's drag would.
  void drop(QWidget* target, const QMimeData& data, QPoint at) {
    // `at` is in the coordinates of `target`. The drop is sent whether or not the enter event was
    // accepted, so a test of a refused drag also checks that the drop itself does nothing.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent event(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  }

  QStringList menuTexts() const {
    QStringList texts;
    for (const auto& item : button->Menu->Items) texts << item->Text;
    return texts;
  }

  QApplication& app = uiTestApp();  // before any widget
  QTemporaryDir folder;
  QString a, b;
  QWidget window;
  bevelPopUp* button = nullptr;
  imageWell* well = nullptr;
  XJattachmentWellPicture* picture = nullptr;
  QWidget* composer = nullptr;
  fakeHost host;
  bool option = false;
  std::shared_ptr<XJattacher> attacher;
  std::unique_ptr<XJattachmentWellHandler> wellHandler;
  // Declared last and so destroyed first, while the handler, the attacher slot, the host and the
  // window it refers to still exist.
  std::unique_ptr<mainWindowAttachments> parts;
};

TEST_F(attachmentsTest, DropsAddLocalFilesAndTextOutsideTheTranscriptOnly) {
  // The right edge is meant inclusively: x = 20 + 400 = 420 still counts as on the transcript
  // although QRect::right() is 419, and 421 is the first column outside. At the top, y = 40 is on
  // it and 39 is not. Files are attached in all six cases; only the text depends on the point.
  const QRect t = host.transcript;
  struct {
    const char* what;
    QPoint at;
    bool textGoesIn;
  } const cases[] = {
      {"empty area", {500, 400}, true},
      {"on the transcript", t.center(), false},
      {"on its right edge", {t.left() + t.width(), t.center().y()}, false},
      {"a pixel beyond it", {t.left() + t.width() + 1, t.center().y()}, true},
      {"on its top edge", {t.center().x(), t.top()}, false},
      {"a pixel above it", {t.center().x(), t.top() - 1}, true},
  };
  for (const auto& c : cases) {
    // Each case starts without an attacher; otherwise a and b would still be attached from the
    // case before, and a count of 2 would prove nothing.
    parts->attachmentsClear();
    host.inserted.clear();
    const auto data = drag({a, b, "https://example.org/c.txt"}, "hello");
    drop(&window, *data, c.at);
    EXPECT_EQ(parts->count(), 2) << c.what;  // the web address is no file
    EXPECT_EQ(host.inserted, c.textGoesIn ? QStringList{"hello"} : QStringList{}) << c.what;
  }
  EXPECT_EQ(button->getSmallNum(), 2);
  EXPECT_GT(host.idleResets, 0);
}

TEST_F(attachmentsTest, TheTextAFileDragCarriesToNameItsFilesIsNotInserted) {
  // The text is the file's own URL plus a line end, so it must be recognised as naming the file in
  // spite of the trailing characters.
  const auto data = drag({a}, QUrl::fromLocalFile(a).toString() + "\r\n");
  drop(&window, *data, {500, 400});
  EXPECT_EQ(parts->count(), 1);
  EXPECT_TRUE(host.inserted.isEmpty());
  // A drop on the composition field: the file, and text at the field's selection.
  const auto both = drag({b}, "note");
  // The count reaches 2 because a.txt is still attached from the first drop. "note" names no file,
  // so it is inserted.
  drop(composer, *both, {5, 5});
  EXPECT_EQ(parts->count(), 2);
  EXPECT_EQ(host.inserted, QStringList{"note"});
}

TEST_F(attachmentsTest, DropsAreIgnoredDuringTheWellsOwnDragAndForTheProgramsOwnData) {
  const auto data = drag({a}, "text");
  parts->attach_well.doingDrag = true;
  EXPECT_FALSE(parts->acceptsDrop(data.get()));
  drop(&window, *data, {500, 400});
  parts->attach_well.doingDrag = false;
  // The well's flag is off again here, so only the program's own format can cause this refusal.
  auto own = drag({a}, "text");
  own->setData(mainWindowAttachments::ownDragFormat, "x");
  EXPECT_FALSE(parts->acceptsDrop(own.get()));
  drop(&window, *own, {500, 400});
  EXPECT_EQ(parts->count(), 0);
  EXPECT_TRUE(host.inserted.isEmpty());
  EXPECT_TRUE(parts->acceptsDrop(drag({a}).get()));
}

TEST_F(attachmentsTest, AWebLinkDroppedIsTextNotAFile) {
  // Only the URL is set on this drag and no text, yet the address is expected to arrive as
  // inserted text.
  const auto data = drag({"https://example.org/x.txt"});
  EXPECT_TRUE(parts->acceptsDrop(data.get()));
  drop(&window, *data, {500, 400});
  EXPECT_EQ(parts->count(), 0);
  EXPECT_EQ(host.inserted, QStringList{"https://example.org/x.txt"});
}

TEST_F(attachmentsTest, CountsFoldersOnceAndTheSameFileOnce) {
  // Three paths give two items: the folder counts as one even though it is empty, and the second
  // a.txt adds nothing. The buttons are re-evaluated once for the whole list, not once for each
  // path.
  parts->attachmentsAdd(QStringList{folder.filePath("empty"), a, a});
  EXPECT_EQ(parts->count(), 2);
  EXPECT_EQ(button->getSmallNum(), 2);
  EXPECT_EQ(host.enables, 1);
}

TEST_F(attachmentsTest, ThePopUpOffersAddAndClearAndListsTheAttachedItems) {
  parts->attachments_bvb_MouseDown();
  EXPECT_EQ(menuTexts(), (QStringList{"Add Attachment\u2026", "Clear Attachments"}));
  EXPECT_EQ(button->Menu->Items[0]->commandKey, "N");
  EXPECT_TRUE(button->Menu->Items[0]->Enabled);
  EXPECT_FALSE(button->Menu->Items[1]->Enabled);

  parts->attachmentsAdd(QStringList{a, b});
  // Removing b.txt after it was attached must not drop it from the list: it keeps its row at index
  // 4, after the two commands, the separator and a.txt, but is disabled.
  QFile::remove(b);
  parts->attachments_bvb_MouseDown();
  EXPECT_EQ(menuTexts(),
            (QStringList{"Add Attachment\u2026", "Clear Attachments", "-", "a.txt", "b.txt"}));
  EXPECT_TRUE(button->Menu->Items[1]->Enabled);
  EXPECT_FALSE(button->Menu->Items[4]->Enabled);  // gone from the disk
  option = true;
  // With Option held the rows show full paths instead of bare names; mid(3) skips the two commands
  // and the separator.
  parts->attachments_bvb_MouseDown();
  EXPECT_EQ(menuTexts().mid(3), (QStringList{a, b}));

  // Choosing a listed file does nothing; "Clear Attachments" lets the attacher go whole.
  const std::shared_ptr<XJattacher> handedToSend = parts->attachments;
  // Index 3 is the row of a.txt and index 1 is "Clear Attachments", as in the menu just filled.
  button->Menu->SelectedItem = 3;
  parts->attachments_bvb_Change(button->Menu.get());
  EXPECT_EQ(parts->count(), 2);
  button->Menu->SelectedItem = 1;
  parts->attachments_bvb_Change(button->Menu.get());
  EXPECT_EQ(parts->attachments, nullptr);
  EXPECT_EQ(button->getSmallNum(), 0);
  // The second owner still sees both items, which shows that clearing drops the window's reference
  // and does not empty the attacher itself.
  EXPECT_EQ(handedToSend->getCount(), 2);
}

TEST_F(attachmentsTest, AddAttachmentAsksForAFileAndEnablesSendAtOnce) {
  // The first answer is empty and stands for a cancelled dialog; the second is a real path. A
  // third question would find the list empty.
  QStringList answers{QString(), a};
  parts->askOpenFile = [&answers] { return answers.takeFirst(); };
  parts->cmdGetAddAttachment();  // cancelled
  EXPECT_EQ(parts->attachments, nullptr);
  const int enables = host.enables;
  // The menu is built by hand with a single row, so the choice has to work without the button
  // having been pressed first.
  button->Menu = std::make_shared<HCMenu>();
  button->Menu->Items.push_back(std::make_shared<ConItem>("Add"));
  button->Menu->SelectedItem = 0;
  parts->attachments_bvb_Change(button->Menu.get());
  EXPECT_EQ(parts->count(), 1);
  EXPECT_EQ(host.enables, enables + 1);
  EXPECT_EQ(host.idleResets, 2);
}

// In the window: the well's two controls at their places, hidden until something arrives; files
// handed over and dropped fill the window's attacher, which the send reads; text dropped on the
// composition field lands there.
TEST(WindowMainAttachments, TheWellAndTheComposedAttachmentsLiveInTheWindow) {
  mainWindowTestHost host;
  WindowMain window(host);
  auto* well = dynamic_cast<imageWell*>(window.attach_well_mac);
  ASSERT_NE(well, nullptr);
  // At its place in the table, as grown for this platform's fonts.
  EXPECT_EQ(well->geometry().size(), QSize(56, 28));
  EXPECT_EQ(well->y(), 5);
  EXPECT_TRUE(well->isHidden());
  EXPECT_TRUE(window.attach_well_pic->isHidden());
  EXPECT_FALSE(window.attachWellVisible());

  QTemporaryDir folder;
  const QString a = folder.filePath("a.txt"), b = folder.filePath("b.txt");
  testFiles::writeFile(a, "a");
  testFiles::writeFile(b, "b");
  window.attachmentsAdd({a});
  ASSERT_NE(window.attachments, nullptr);
  EXPECT_EQ(window.attachments->getCount(), 1);
  EXPECT_EQ(window.attachments_bvb->getSmallNum(), 1);

  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(b)});
  data.setText("dropped words");
  // The events go to the viewport because that is the widget whose drops are watched, not the
  // scroll area around it.
  QWidget* field = window.outBox->viewport();
  QDragEnterEvent enter({5, 5}, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(field, &enter);
  QDropEvent drop({5, 5}, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(field, &drop);
  EXPECT_EQ(window.attachments->getCount(), 2);
  EXPECT_EQ(window.outBox->toPlainText(), "dropped words");

  window.clearMainWindowSetup_(true);
  EXPECT_EQ(window.attachments, nullptr);
  EXPECT_EQ(window.attachments_bvb->getSmallNum(), 0);
}

TEST(WindowMainAttachments, ReceivedAttachmentsShowUntilDeleted) {
  mainWindowTestHost host;
  WindowMain window(host);
  XJattachmentWellHandler& well = window.attachmentWell().handler();
  QTemporaryDir folder;
  // Points the well at the temporary folder, so that the deletion below works on the test's own
  // files.
  well.attachmentsFolder = folder.path();
  const QString bundle = folder.filePath("100");
  testFiles::writeFile(bundle, "bundle");
  // A received bundle is a file and a folder beside it with "f" added to its name: here "100" and
  // "100f", the latter holding a.txt. Deleting must remove both.
  testFiles::writeFile(bundle + "f/a.txt", "a");
  auto catalog = std::make_shared<attachmentsCatalog>();
  catalog->catalog.set("count", "1");
  // The catalog holds file names in base64, numbered from 0 up to the count.
  catalog->catalog.set("name0", QString::fromLatin1(QByteArray("a.txt").toBase64()));
  window.addAttachments("1", bundle, catalog);
  window.setAttachmentWellVisible(true);
  // Lets queued events run before visibility and size are read.
  QApplication::processEvents();
  EXPECT_TRUE(window.attachWellVisible());
  EXPECT_EQ(window.attach_well_mac->width(), 34);
  EXPECT_FALSE(window.attach_well_pic->isHidden());
  window.cmdDeleteAttachments();
  EXPECT_FALSE(window.attachWellVisible());
  EXPECT_FALSE(QFileInfo::exists(bundle));
  EXPECT_FALSE(QFileInfo::exists(bundle + "f"));
}

}  // namespace
}  // namespace quillet
