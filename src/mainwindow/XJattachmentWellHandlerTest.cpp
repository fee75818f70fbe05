/*
 * Runs the handler on real widgets and real files in a temporary folder, with its dialog, drag and
 * unpacking hooks replaced by recorders. Each test writes bundles with bundle(), describes them to
 * the well through makeCatalog(), then sends mouse events or calls a pass directly and compares
 * entries, widths, pixels and the files left on disk. The clean-up reads a fake clock that tests
 * move by hand, but the press timer is a real one, so the test of a held press waits in real time.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <map>

#include "core/fakeTickClock.h"
#include "core/testApplication.h"
#include "core/testFiles.h"
#include "core/ui/fileIconUtilities.h"
#include "core/ui/uiTestApp.h"
#include "mainwindow/AttachmentThrobber.h"
#include "mainwindow/XJattachmentWellHandler.h"
#include "mainwindow/attachmentCleanupTimer.h"
#include "messages/attachmentsCatalog.h"

namespace quillet {
namespace {

using testFiles::writeFile;

// One catalog entry: its name, the entry index of the folder holding it (-1 at the top), and
// the index of its icon (-1 for none).
struct itemSpec {
  QString name;
  int folderID = -1;
  int icon = -1;
};

// Writes the keys the handler looks up: "count", then "name", "folderID" and "icn_index" with the
// item's number, and "icon" with the icon's number.
std::shared_ptr<attachmentsCatalog> makeCatalog(const std::vector<itemSpec>& items,
                                                const std::vector<QColor>& icons = {}) {
  auto catalog = std::make_shared<attachmentsCatalog>();
  catalog->catalog.set("count", QString::number(items.size()));
  for (size_t i = 0; i < items.size(); ++i) {
    const QString t = QString::number(i);
    // Names are stored as the base64 of their UTF-8 bytes, so a name can hold slashes, control
    // characters or nothing at all.
    catalog->catalog.set("name" + t, QString::fromLatin1(items[i].name.toUtf8().toBase64()));
    // The key is left out for a top-level item. Writing -1 would not do, because itemsOf skips an
    // item as soon as the key is there.
    if (items[i].folderID >= 0)
      catalog->catalog.set("folderID" + t, QString::number(items[i].folderID));
    // Likewise left out when there is no icon, which is what brings up the placeholder.
    if (items[i].icon >= 0) catalog->catalog.set("icn_index" + t, QString::number(items[i].icon));
  }
  for (size_t k = 0; k < icons.size(); ++k) {
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(icons[k]);
    catalog->catalog.set("icon" + QString::number(k), fileIconUtilities::encodeIcon(picture));
  }
  return catalog;
}

// Everything under `root`, by relative path: "d" for a folder, else the bytes.
std::map<QString, QByteArray> tree(const QString& root) {
  std::map<QString, QByteArray> items;
  // Hidden items are listed too, so that a comparison of two trees misses no dot file.
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    items[QDir(root).relativeFilePath(path)] =
        QFileInfo(path).isDir() ? QByteArray("d") : testFiles::readFile(path);
  }
  return items;
}

// Members are destroyed in reverse order, so `well` goes before `window` and still finds the
// control to detach from. The control and the picture are children of the window and go with it.
class wellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    attachments = root.filePath("attachments");
    QDir().mkpath(attachments);
    window.resize(582, 465);
    control = new imageWell(&window);
    // The width of 56 is what the first test's expected picture width is worked out from.
    control->setGeometry(241, 5, 56, 28);
    picture = new XJattachmentWellPicture(&window);
    picture->setGeometry(248, 9, 16, 20);
    well = std::make_unique<XJattachmentWellHandler>(control, picture, attachments, clock);
    // Records the proposed name. An empty `saveTo` stands for a cancelled dialog, which is how a
    // test starts out; otherwise the name is kept as proposed.
    well->askSaveTarget = [this](const QString& name) {
      asked << name;
      return saveTo.isEmpty() ? QString() : saveTo + "/" + name;
    };
    // Stands for the blocking drag. The URLs are copied out because the data is destroyed when
    // this returns, and `doingDrag` is read here, as it is set only while the hook runs.
    well->runDrag = [this](std::unique_ptr<QMimeData> data) {
      dragged.push_back(data->urls());
      formats = data->formats();
      dragWasMarked = well->doingDrag;
    };
    // Looks at `busy` on each call, so a test can end the unpacking halfway by clearing the list.
    well->bundleBusy = [this](const QString& bundle) { return busy.contains(bundle); };
  }

  // A bundle file and its unpack folder holding `files` (paths relative to the folder; a path
  // ending in "/" is a folder).
  QString bundle(const QString& name, const QStringList& files) {
    // The unpack folder is the bundle's path with "f" added: "100" unpacks into "100f".
    const QString path = attachments + "/" + name;
    writeFile(path, "bundle");
    QDir().mkpath(path + "f");
    for (const QString& f : files) {
      if (f.endsWith('/'))
        QDir().mkpath(path + "f/" + f);
      else
        writeFile(path + "f/" + f, f.toUtf8());
    }
    return path;
  }

  QStringList draggedNames(size_t drag = 0) const {
    QStringList names;
    // An index without a recorded drag throws and so fails the test.
    for (const QUrl& url : dragged.at(drag)) names << QFileInfo(url.toLocalFile()).fileName();
    return names;
  }

  QApplication& app = uiTestApp();  // before any widget
  QTemporaryDir root;
  QString attachments;
  QWidget window;
  imageWell* control = nullptr;
  XJattachmentWellPicture* picture = nullptr;
  fakeTickClock clock;
  std::unique_ptr<XJattachmentWellHandler> well;
  QStringList asked;
  QString saveTo;
  std::vector<QList<QUrl>> dragged;
  QStringList formats;
  bool dragWasMarked = false;
  QStringList busy;
};

TEST_F(wellTest, StartsHiddenAndEmptyWithItsPictureOverTheWell) {
  EXPECT_FALSE(well->isVisible());
  EXPECT_TRUE(picture->isHidden());
  EXPECT_FALSE(well->throbber->running());
  EXPECT_EQ(picture->width(), 56 - 12);
  // The picture lies over the well, so the mouse has to pass through it for presses to reach the
  // well.
  EXPECT_TRUE(picture->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_EQ(control->client, well.get());
}

TEST_F(wellTest, ShowsOneIconPerTopLevelItemOfEveryEntryInOrder) {
  // The folder holds "one" and "two", but the catalog marks them as lying in item 1, the folder
  // "d". Of four catalog items two icons remain.
  const QString first = bundle("100", {"a.txt", "d/one", "d/two"});
  well->addAttachments("1", first,
                       makeCatalog({{"a.txt", -1, 0}, {"d", -1, 1}, {"one", 1, 0}, {"two", 1, 0}},
                                   {Qt::red, Qt::blue}));
  // Two icons: 18 * 2 + 16 = 52 for the well, 18 * 2 = 36 for the image, 52 - 12 = 40 for the
  // picture control.
  EXPECT_EQ(control->width(), 52);
  EXPECT_EQ(control->image().size(), QSize(36, 17));
  EXPECT_EQ(picture->width(), 40);

  const QString second = bundle("200", {"b.txt"});
  well->addAttachments("2", second, makeCatalog({{"b.txt"}}));
  well->setVisible(true);
  EXPECT_TRUE(well->isVisible());
  EXPECT_FALSE(picture->isHidden());
  EXPECT_TRUE(well->throbber->running());
  const QImage shown = control->image();
  ASSERT_EQ(shown.size(), QSize(54, 17));
  EXPECT_EQ(control->width(), 70);
  // Each icon is sampled in its middle: the first starts at x = 1, the second at 19.
  EXPECT_EQ(shown.pixelColor(1 + 8, 1 + 8).rgb(), QColor(Qt::red).rgb());
  EXPECT_EQ(shown.pixelColor(19 + 8, 1 + 8).rgb(), QColor(Qt::blue).rgb());
  // The third, without an icon of its own, is the placeholder.
  const QImage placeholder = XJattachmentWellHandler::nullFilePicture();
  // The third icon starts at 18 * 2 + 1 = 37. Both sides are converted to one format, since the
  // well's picture has premultiplied alpha.
  EXPECT_EQ(shown.copy(37, 1, 16, 16).convertToFormat(QImage::Format_ARGB32),
            placeholder.copy(0, 0, 16, 16).convertToFormat(QImage::Format_ARGB32));

  // Files gone behind the program's back show nothing, yet the well stays shown.
  QDir(first + "f").removeRecursively();
  QDir(second + "f").removeRecursively();
  well->refreshPicture();
  EXPECT_EQ(control->width(), 0);
  EXPECT_TRUE(control->image().isNull());
  // refreshPicture changes widths and never the visibility, and the two entries are still held.
  EXPECT_TRUE(well->isVisible());

  // Cleared, then a new arrival: only the new one shows.
  well->clearAttachments();
  well->addAttachments("3", bundle("300", {"c.txt"}), makeCatalog({{"c.txt"}}));
  // One icon: 18 + 16 = 34.
  EXPECT_EQ(control->width(), 34);
  EXPECT_EQ(well->entries().size(), 1u);
}

TEST_F(wellTest, KeepsOnlyWhatItShowsOfACatalog) {
  // A received catalog holds dates, sizes and every nested item; the well, which may keep its
  // entries for the whole run, holds none of that, nor the catalog itself.
  const QString b = bundle("100", {"a.txt", "d/one"});
  auto catalog = makeCatalog({{"a.txt", -1, 0}, {"d"}, {"one", 1, 0}}, {Qt::red});
  catalog->catalog.set("size0", "5");
  catalog->catalog.set("modified0", "3900000000");
  // A weak pointer watches the catalog without keeping it alive. With the only strong one moved
  // into the call, expiry shows that the handler kept no share.
  std::weak_ptr<attachmentsCatalog> watched = catalog;
  well->addAttachments("1", b, std::move(catalog));
  EXPECT_TRUE(watched.expired());
  const auto& held = *well->entries()[0].catalog;
  // "name2" belongs to the nested item, which the reduced catalog leaves out together with sizes
  // and dates.
  EXPECT_FALSE(held.has("size0") || held.has("modified0") || held.has("name2"));
  QStringList items;
  for (const auto& it : well->itemsOf(well->entries()[0])) items << QFileInfo(it.path).fileName();
  EXPECT_EQ(items, (QStringList{"a.txt", "d"}));
  // The icon must survive the reduction, or the well could not draw the item again later.
  EXPECT_EQ(control->image().pixelColor(1 + 8, 1 + 8).rgb(), QColor(Qt::red).rgb());
}

// Names a peer wrote into its catalog reach nothing outside the entry's unpack folder, and items
// inside an attached folder are never taken on their own.
TEST_F(wellTest, HostileCatalogNamesTouchNothingOutsideTheUnpackFolder) {
  writeFile(root.filePath("outside.txt"), "keep");
  writeFile(attachments + "/x", "keep");  // where "../x" leads from the unpack folder
  // "a/b" really exists in the unpack folder, so it is left out for its form and not because the
  // file is missing.
  const QString b = bundle("100", {"ok.txt", "d/ok.txt", "a/b"});
  auto catalog = makeCatalog({{"../x"},
                              {"a/b"},
                              {""},
                              {"ok.txt"},
                              {"d"},
                              {"ok.txt", 4},  // nested, and named like a top-level item
                              {"ok.txt"},     // the same name twice at the top
                              {".."},
                              {"."}});
  well->addAttachments("1", b, catalog);
  QStringList items;
  for (const auto& it : well->itemsOf(well->entries()[0])) items << QFileInfo(it.path).fileName();
  // What remains is item 3 and item 4. Item 5 is nested, item 6 repeats a path already taken, and
  // the others are not plain single names.
  EXPECT_EQ(items, (QStringList{"ok.txt", "d"}));
  EXPECT_EQ(control->width(), 18 * 2 + 16);

  ASSERT_NE(well->makeDrag(), nullptr);
  well->handleAttachmentDrag();
  ASSERT_EQ(dragged.size(), 1u);
  EXPECT_EQ(draggedNames(), (QStringList{"ok.txt", "d"}));

  // `saveTo` is empty, so nothing moves; the names asked for show what a click would have offered.
  well->detatchAll(false);  // every dialog cancelled
  EXPECT_EQ(asked, (QStringList{"ok.txt", "d"}));

  // Taken after the cancelled dialogs and the recorded drag, so the comparison below sees the
  // deletion alone.
  const auto before = tree(root.path());
  well->detatchAll(true);
  auto expected = before;
  // Takes "ok.txt" and the whole of "d" out of the earlier picture; whatever else has changed on
  // disk makes the trees differ.
  for (auto it = expected.begin(); it != expected.end();)
    it = it->first.startsWith("attachments/100f/ok.txt") ||
                 it->first.startsWith("attachments/100f/d")
             ? expected.erase(it)
             : std::next(it);
  EXPECT_EQ(tree(root.path()), expected);
  EXPECT_TRUE(QFileInfo::exists(root.filePath("outside.txt")));
  EXPECT_TRUE(QFileInfo::exists(attachments + "/x"));
  EXPECT_TRUE(QFileInfo::exists(b + "f/a/b"));
}

TEST_F(wellTest, ClickSavesEachAttachmentWhereTheUserSays) {
  const QString target = root.filePath("saved");
  QDir().mkpath(target);
  saveTo = target;
  const QString b = bundle("100", {"a.txt", "d/one"});
  well->addAttachments("1", b, makeCatalog({{"a.txt"}, {"d"}, {"one", 1}}));
  well->setVisible(true);
  // The release is one pixel away, well within the drag distance, so this is a click.
  well->imageWellPressed({10, 10});
  well->imageWellReleased({11, 10});
  EXPECT_EQ(asked, (QStringList{"a.txt", "d"}));
  EXPECT_EQ(testFiles::readFile(target + "/a.txt"), "a.txt");
  // "one" is moved along with its folder and gets no dialog of its own.
  EXPECT_EQ(testFiles::readFile(target + "/d/one"), "d/one");
  EXPECT_TRUE(dragged.empty());
  ASSERT_NE(well->dragCleanup, nullptr);
  // The next pass finds the folder empty: the entry, its folder and its bundle go, and the well
  // hides with its throbber stopped.
  well->dragCleanup->Event_Action();
  EXPECT_TRUE(well->entries().empty());
  EXPECT_FALSE(QFileInfo::exists(b));
  EXPECT_FALSE(QFileInfo::exists(b + "f"));
  EXPECT_FALSE(well->isVisible());
  EXPECT_FALSE(well->throbber->running());
  EXPECT_FALSE(well->dragCleanup->running());
}

// A peer's name that reverses its own end ("invoice" U+202E "fdp.exe" reads "invoiceexe.pdf") is
// proposed for saving with the control shown as a mark; a drag still hands over the real file.
TEST_F(wellTest, SaveProposesAPeersNameWithItsDirectionalControlsShown) {
  const QString real = QStringLiteral("invoice\u202Efdp.exe");
  const QString shown = QStringLiteral("invoice\uFFFDfdp.exe");
  const QString target = root.filePath("saved");
  QDir().mkpath(target);
  const QString b = bundle("100", {real});
  well->addAttachments("1", b, makeCatalog({{real}}));
  well->setVisible(true);

  // The drag comes first because the recorder leaves the files in place; saving moves them away.
  well->handleAttachmentDrag();
  ASSERT_EQ(dragged.size(), 1u);
  EXPECT_EQ(draggedNames(), QStringList{real});

  saveTo = target;
  well->detatchAll(false);
  ASSERT_EQ(asked.size(), 1);
  EXPECT_FALSE(asked[0].contains(QChar(0x202E)));
  EXPECT_EQ(asked[0], shown);
  // The saved file carries the shown name, and its bytes are still the real name written by
  // bundle(), so it is the same file.
  EXPECT_EQ(testFiles::readFile(target + "/" + shown), real.toUtf8());
  EXPECT_FALSE(QFileInfo::exists(b + "f/" + real));
}

TEST_F(wellTest, ClickOrDragIsToldByThePlatformsDragDistance) {
  const int d = QApplication::startDragDistance();
  struct {
    QPoint move;
    bool drag;
  } const cases[] = {
      {{d - 1, 0}, false}, {{0, d - 1}, false}, {{-(d - 1), d - 1}, false},
      {{d, 0}, true},      {{0, -d}, true},     {{-d, 1}, true},
  };
  well->addAttachments("1", bundle("100", {"a.txt"}), makeCatalog({{"a.txt"}}));
  for (const auto& c : cases) {
    // The dialog is cancelled and the drag only recorded, so the one file stays in place for the
    // next case.
    asked.clear();
    dragged.clear();
    const QPoint start(20, 10);
    well->imageWellPressed(start);
    well->imageWellMoved(start + c.move);
    // A short move leaves the press undecided; only the release makes it a click.
    if (!c.drag) {
      EXPECT_TRUE(well->pressing());
    }
    // After a far move the drag has already run, and this release must not add a click.
    well->imageWellReleased(start + c.move);
    EXPECT_FALSE(well->pressing());
    EXPECT_EQ(dragged.size(), c.drag ? 1u : 0u) << c.move.x() << "," << c.move.y();
    EXPECT_EQ(asked.size(), c.drag ? 0 : 1) << c.move.x() << "," << c.move.y();
  }
  EXPECT_TRUE(dragWasMarked);
  EXPECT_FALSE(well->doingDrag);
  // A drag carries the files' URLs and nothing else.
  EXPECT_EQ(formats, QStringList{"text/uri-list"});
}

TEST_F(wellTest, PressHeldStillBecomesADragByTheTimerThroughRealMouseEvents) {
  well->addAttachments("1", bundle("100", {"a.txt"}), makeCatalog({{"a.txt"}}));
  well->setVisible(true);
  window.show();
  const QPointF at(5, 5);
  // Sent to the control itself, so the path from the well's event handling to its client is tested
  // too.
  QMouseEvent press(QEvent::MouseButtonPress, at, control->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(control, &press);
  EXPECT_TRUE(well->pressing());
  // No move or release is sent, so the press timer alone can start the drag. The wait runs the
  // event loop that the timer needs.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !dragged.empty(); }, kOutcomeWaitMs));
  EXPECT_EQ(draggedNames(), QStringList{"a.txt"});
  QMouseEvent release(QEvent::MouseButtonRelease, at, control->mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(control, &release);
  EXPECT_TRUE(asked.isEmpty());  // the release after a drag is no click
  EXPECT_NE(well->dragCleanup, nullptr);
}

TEST_F(wellTest, DragWithNothingOnDiskRunsNoDragAndNoCleanup) {
  const QString b = bundle("100", {});
  well->addAttachments("1", b, makeCatalog({{"gone.txt"}}));
  // The move is far enough for a drag, but the folder is empty. makeDrag returns null and the
  // handler stops before it starts a clean-up.
  well->imageWellPressed({5, 5});
  well->imageWellMoved({5 + QApplication::startDragDistance(), 5});
  EXPECT_TRUE(dragged.empty());
  EXPECT_EQ(well->dragCleanup, nullptr);
}

TEST_F(wellTest, CleanupRetiresOnlyEmptiedFoldersAndLeavesWhatReappeared) {
  // Four states of a folder: empty, with an item, with the leftover alone, and with the leftover
  // beside an item. The first and third are to be retired.
  const QString emptied = bundle("100", {});
  const QString full = bundle("200", {"keep.txt"});
  const QString dsOnly = bundle("300", {".DS_Store"});
  const QString dsAndMore = bundle("400", {".DS_Store", "more"});
  well->addAttachments("1", emptied, makeCatalog({{"a"}}));
  well->addAttachments("2", full, makeCatalog({{"keep.txt"}}));
  well->addAttachments("3", dsOnly, makeCatalog({{"a"}}));
  well->addAttachments("4", dsAndMore, makeCatalog({{"more"}}));
  well->setVisible(true);
  // Two of the four entries are retired, so the pass reports that it is not finished.
  EXPECT_FALSE(well->deleteAfterDrag());
  QStringList left;
  for (const auto& e : well->entries()) left << e.id;
  EXPECT_EQ(left, (QStringList{"2", "4"}));
  EXPECT_FALSE(QFileInfo::exists(emptied));
  EXPECT_FALSE(QFileInfo::exists(dsOnly + "f"));
  EXPECT_TRUE(QFileInfo::exists(full + "f/keep.txt"));
  // With two items in the folder the leftover is not touched either.
  EXPECT_TRUE(QFileInfo::exists(dsAndMore + "f/.DS_Store"));
  EXPECT_TRUE(well->isVisible());

  // An item that came back after the pass looked: the folder stays, and so does the entry.
  EXPECT_FALSE(well->doAttachmentCleanup("2", full + "f"));
  EXPECT_TRUE(QFileInfo::exists(full + "f/keep.txt"));
  EXPECT_TRUE(QFileInfo::exists(full));
  EXPECT_EQ(well->entries().size(), 2u);
}

TEST_F(wellTest, CleanupTimerGivesUpAfterItsMinute) {
  // An entry whose folder is gone is never retired and keeps the clean-up going.
  const QString b = bundle("100", {});
  // Without its folder the entry is passed over in each pass, so deleteAfterDrag keeps returning
  // false and the time limit alone can stop the timer.
  QDir(b + "f").removeRecursively();
  well->addAttachments("1", b, makeCatalog({{"a"}}));
  attachmentCleanupTimer timer(well.get(), clock);
  EXPECT_EQ(timer.endTicks, clock.now + attachmentCleanupTimer::life);
  timer.Event_Action();
  EXPECT_TRUE(timer.running());
  // Exactly at the end the timer still runs; one tick later it stops. The limit itself therefore
  // belongs to the allowed time.
  clock.now += attachmentCleanupTimer::life;
  timer.Event_Action();
  EXPECT_TRUE(timer.running());
  clock.now += 1;
  timer.Event_Action();
  EXPECT_FALSE(timer.running());
  EXPECT_EQ(well->entries().size(), 1u);
}

TEST_F(wellTest, DeleteAttachmentsRemovesOnlyWhatTheWellHolds) {
  const QString held = bundle("100", {"a.txt", "d/one"});
  const QString unpacking = bundle("200", {"partly"});
  well->addAttachments("1", held, makeCatalog({{"a.txt"}, {"d"}, {"one", 1}}));
  well->addAttachments("2", unpacking, makeCatalog({{"partly"}}));
  // Marks the second bundle as still unpacking, so it must outlast the first call.
  busy << unpacking;
  // Not in the well: a bundle still arriving, one being unpacked, one waiting to be sent.
  writeFile(attachments + "/300", "arriving");
  writeFile(attachments + "/400", "unpacking");
  writeFile(attachments + "/400f/first", "x");
  writeFile(attachments + "/500", "outgoing");
  well->setVisible(true);

  // The report is empty although one entry stays, because a busy bundle is not a problem.
  EXPECT_EQ(well->deleteAttachments(), QString());
  EXPECT_FALSE(QFileInfo::exists(held));
  EXPECT_FALSE(QFileInfo::exists(held + "f"));
  EXPECT_TRUE(QFileInfo::exists(unpacking + "f/partly"));
  ASSERT_EQ(well->entries().size(), 1u);
  EXPECT_TRUE(well->isVisible());
  for (const char* name : {"300", "400", "400f/first", "500"})
    EXPECT_TRUE(QFileInfo::exists(attachments + "/" + name)) << name;

  // With the unpacking over, a second call takes the remaining entry, and the well, now empty,
  // hides and stops its throbber.
  busy.clear();
  well->deleteAttachments();
  EXPECT_TRUE(well->entries().empty());
  EXPECT_FALSE(QFileInfo::exists(unpacking));
  EXPECT_FALSE(well->isVisible());
  EXPECT_FALSE(well->throbber->running());
  EXPECT_TRUE(QFileInfo::exists(attachments + "/300"));
}

TEST_F(wellTest, AfterCloseThePictureStaysAsItWas) {
  well->addAttachments("1", bundle("100", {"a.txt"}), makeCatalog({{"a.txt"}}));
  const int width = control->width();
  well->close();
  EXPECT_EQ(well->throbber, nullptr);
  // The entry is still taken into the list, but the redraw returns early, so the control keeps the
  // width of one icon.
  well->addAttachments("2", bundle("200", {"b.txt"}), makeCatalog({{"b.txt"}}));
  EXPECT_EQ(control->width(), width);
  // There are two entries with files on disk; it is the missing picture control that makes the
  // result null.
  EXPECT_EQ(well->makeDrag(), nullptr);
}

}  // namespace
}  // namespace quillet
