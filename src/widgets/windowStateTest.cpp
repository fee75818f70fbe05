/*
 * Tests the saved window record in two layers. The record's text form and repair rules run against
 * a fake window and fixed screens, with no real widget involved. The window tests then build real
 * widgets over a store in a temporary folder and compare the widget, the stored record and the
 * file. Since saving is delayed, they either run the event loop past saveDelayMs or force the
 * write.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <vector>

#include "core/SerializableStuff.h"
#include "core/countingPrefs.h"
#include "core/preferences.h"
#include "core/testApplication.h"
#include "core/testFiles.h"
#include "core/ui/uiTestApp.h"
#include "widgets/winStateWindow.h"

namespace quillet {
namespace {

// Keeps a window's properties in plain fields that a test can preset and read back. Show and Hide
// are counted because the visible flag alone cannot tell a repeated call from none.
class fakeWindow : public stateWindow {
 public:
  int32_t top = 0, left = 0, height = 100, width = 100, minH = 0, minW = 0;
  bool visible = false;
  int shows = 0, hides = 0;
  int32_t Top() override { return top; }
  int32_t Left() override { return left; }
  int32_t Height() override { return height; }
  int32_t Width() override { return width; }
  bool Visible() override { return visible; }
  int32_t MinHeight() override { return minH; }
  int32_t MinWidth() override { return minW; }
  void setTop(int32_t v) override { top = v; }
  void setLeft(int32_t v) override { left = v; }
  void setHeight(int32_t v) override { height = v; }
  void setWidth(int32_t v) override { width = v; }
  void Show() override { ++shows, visible = true; }
  void Hide() override { ++hides, visible = false; }
};

// One 1024 x 768 screen with a 22-pixel bar at its top, and a second one to its right.
screenLayout twoScreens() {
  screenLayout s;
  // The second screen starts at left 1024, where the first ends, and reaches 1824; it is also
  // shorter, 600 against 768.
  s.screens = {{0, 0, 1024, 768, 24}, {1024, 0, 800, 600, 24}};
  s.availableTop = 22;
  s.availableLeft = 0;
  return s;
}

TEST(windowState, writesFiveLinesTopFirstAndReadsThemBack) {
  windowState s;
  s.top = 100, s.left = 50, s.height = 300, s.width = 400, s.visible = true;
  EXPECT_EQ(s.serialize(), "i100\r\ni50\r\ni300\r\ni400\r\nbt\r\n");
  // Nested in a variant the record becomes a single line: its own line ends are escaped and one
  // real CR LF closes it. The file checks further down search for this escaped form.
  EXPECT_EQ(SerializableStuff::serializeToString(variant(std::make_shared<windowState>(s))),
            "owindowState.i100\\ni50\\ni300\\ni400\\nbt\\n\r\n");
  s.left = -1200, s.visible = false;
  windowState back;
  EXPECT_TRUE(back.unserialize(s.serialize()));
  EXPECT_EQ(back.serialize(), "i100\r\ni-1200\r\ni300\r\ni400\r\nbf\r\n");
}

TEST(windowState, damagedTextKeepsWhatItCannotRead) {
  windowState s;
  // The string is consumed without touching left, so the 9 lands in height and not in left.
  EXPECT_TRUE(s.unserialize("i7\r\nsoops\r\ni9\r\n"));  // left is a string; no width, no visible
  EXPECT_EQ(s.top, 7);
  EXPECT_EQ(s.left, 0);
  EXPECT_EQ(s.height, 9);
  EXPECT_EQ(s.width, 0);
  EXPECT_FALSE(s.visible);
}

// Each row gives a stored place and size, then the top, left and height expected after the repair.
// The edge rows fix the bounds as inclusive: 1824 is 1024 + 800 and 768 is the first screen's
// height, and both still count as on a screen.
TEST(windowState, repairsAgainstScreens) {
  struct scenario {
    const char* what;
    int32_t top, left, height, width;
    int32_t wantTop, wantLeft, wantHeight;
  } cases[] = {
      {"on the first screen", 100, 50, 300, 400, 100, 50, 300},
      {"on the second screen", 100, 1500, 300, 400, 100, 1500, 300},
      {"off every screen", 100, 5000, 300, 400, 22 + 27, 5, 300},
      {"below every screen", 900, 50, 300, 400, 22 + 27, 5, 300},
      {"on the right edge", 100, 1824, 300, 400, 100, 1824, 300},
      {"on the bottom edge", 768, 10, 300, 400, 768, 10, 300},
      {"under the minimum height", 100, 50, 50, 400, 100, 50, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    windowState s;
    s.top = c.top, s.left = c.left, s.height = c.height, s.width = c.width;
    fakeWindow w;
    // Only the last row's height of 50 is below this; the others, at 300, must come through
    // unchanged.
    w.minH = 200;
    s.setWindowState(w, false, false, twoScreens());
    EXPECT_EQ(w.top, c.wantTop);
    EXPECT_EQ(w.left, c.wantLeft);
    EXPECT_EQ(w.height, c.wantHeight);
    EXPECT_EQ(w.width, c.width);
    EXPECT_EQ(s.top, c.wantTop);  // the record is repaired too
    EXPECT_EQ(s.height, c.wantHeight);
  }
}

TEST(windowState, sizeAndVisibilityFlags) {
  windowState s;
  s.top = 100, s.left = 50, s.height = 300, s.width = 400, s.visible = true;
  fakeWindow w;
  s.setWindowState(w, true, false, twoScreens());
  // Still the fake's own 100, not the record's 300.
  EXPECT_EQ(w.height, 100);
  EXPECT_EQ(w.shows, 1);
  s.setWindowState(w, false, false, twoScreens());
  EXPECT_EQ(w.shows, 1);  // already shown
  s.visible = false;
  // The record now says hidden while the window is shown, but ignoreVisible leaves it so; the next
  // call, without the flag, hides it.
  s.setWindowState(w, false, true, twoScreens());
  EXPECT_EQ(w.hides, 0);
  s.setWindowState(w, false, false, twoScreens());
  EXPECT_EQ(w.hides, 1);
}

// A window on fake screens, counting its Moved events and able to refuse them.
class testWindow : public winStateWindow {
 public:
  testWindow() {
    setMinimumSize(200, 100);
    // The designed place that the tests expect when no stored state is used. QRect takes left,
    // top, width, height, so the record made from it has top 80, left 60, height 240, width 320.
    setGeometry(60, 80, 320, 240);
  }
  screenLayout fake = twoScreens();
  bool refuseMoves = false;
  int moved = 0;

 protected:
  screenLayout screens() override { return fake; }
  bool Moved() override {
    ++moved;
    return refuseMoves;
  }
};

// Gives each test a store in a folder of its own. The folder is declared before the store and so
// outlives it, and windows local to a test body are gone before either.
class winStateWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    uiTestApp();
    store = std::make_unique<preferences>(dir.path(), nullptr, "window states", "prefs", "");
  }
  QString file() const { return dir.path() + "/window states"; }
  std::shared_ptr<windowState> stored(const QString& key) {
    return store->get(key).as<windowState>();
  }
  void put(const QString& key, int32_t top, int32_t left, int32_t h, int32_t w, bool visible) {
    auto s = std::make_shared<windowState>();
    s->top = top, s->left = left, s->height = h, s->width = w, s->visible = visible;
    store->set_(key, variant(s));
  }
  QTemporaryDir dir;
  std::unique_ptr<preferences> store;
};

TEST_F(winStateWindowTest, firstBuildStoresTheDesignedPlaceAndSaves) {
  testWindow w;
  w.Constructor(*store, "log");
  auto s = stored("log");
  ASSERT_TRUE(s);
  // The same object, not an equal copy: what the window records later shows up in the store
  // through it.
  EXPECT_EQ(s.get(), w.state().get());
  EXPECT_EQ(s->top, 80);
  EXPECT_EQ(s->left, 60);
  EXPECT_EQ(s->height, 240);
  EXPECT_EQ(s->width, 320);
  EXPECT_TRUE(s->visible);
  EXPECT_TRUE(w.isVisible());
  // Written with the store's next save, not alone.
  EXPECT_TRUE(store->saveWaiting());
  // The extra 400 ms is slack, so that a slow run does not check the file before the delayed save.
  runLoopFor(winStateWindow::saveDelayMs + 400);
  EXPECT_TRUE(testFiles::readFile(file()).contains("owindowState.i80\\ni60\\ni240\\ni320\\nbt"));
}

TEST_F(winStateWindowTest, storedStateIsAppliedWithoutRecordingIt) {
  // Top comes before left here and height before width, the reverse of the QRect below. Left 1100
  // lies on the second screen, so only the height needs repair.
  put("prefs", 300, 1100, 50, 500, false);
  testWindow w;
  // Shown beforehand so that applying the hidden state has something to change.
  w.show();
  w.Constructor(*store, "prefs");
  EXPECT_EQ(w.geometry(), QRect(1100, 300, 500, 100));  // height raised to the minimum
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(stored("prefs")->height, 100);
  EXPECT_FALSE(QFile::exists(file()));  // applying is not a change to save
}

TEST_F(winStateWindowTest, topAboveTheAvailableTopIsRejected) {
  // The available top is 22: a top of 21 is one above it and gives way to the designed 80, while
  // 22 itself is accepted.
  for (int32_t top : {21, 22}) {
    put("groups", top, 10, 300, 300, true);
    testWindow w;
    w.Constructor(*store, "groups");
    EXPECT_EQ(stored("groups")->top, top == 21 ? 80 : 22) << top;
  }
}

TEST_F(winStateWindowTest, somethingElseUnderTheNameIsRebuilt) {
  store->set_("main", "not a window state");
  testWindow w;
  w.Constructor(*store, "main");
  ASSERT_TRUE(stored("main"));
  EXPECT_EQ(stored("main")->width, 320);
}

TEST_F(winStateWindowTest, ignoreSizeKeepsTheDesignedSize) {
  put("networking", 100, 100, 500, 600, true);
  testWindow w;
  w.ignoreSize = true;
  w.Constructor(*store, "networking");
  EXPECT_EQ(w.geometry(), QRect(100, 100, 320, 240));
}

TEST_F(winStateWindowTest, movesAndResizesAreRecordedAndSavedOnce) {
  testWindow w;
  w.Constructor(*store, "archives");
  // The save asked for by Constructor is still waiting, so this is the file as it was before that
  // write.
  const QByteArray before = testFiles::readFile(file());
  w.move(200, 150);
  // Delivers the queued events without firing timers, so the move is handled while the delayed
  // save cannot slip in.
  QCoreApplication::sendPostedEvents();
  w.resize(400, 300);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(stored("archives")->width, 400);
  EXPECT_EQ(testFiles::readFile(file()), before);  // debounced: nothing written yet
  w.flushSave();
  EXPECT_TRUE(testFiles::readFile(file()).contains("i300\\ni400\\nbt"));

  // From here Moved returns true: the widget still moves and the event is counted, but the record
  // must keep its old left.
  w.refuseMoves = true;
  const int32_t left = stored("archives")->left;
  w.move(left + 40, 150);
  QCoreApplication::sendPostedEvents();
  EXPECT_GT(w.moved, 0);
  EXPECT_EQ(stored("archives")->left, left);
}

// Windows opening together each record their place; the store is written once for all of
// them, and a window that goes writes what still waits at once.
TEST_F(winStateWindowTest, windowsSavingTogetherWriteTheStoreOnce) {
  countingPrefs counted(dir.path(), nullptr, "crowd", "prefs", "");
  // Whether the file holds the window's place as it is now.
  const auto written = [&](const QRect& g) {
    // Top precedes left as in the record, and the doubled backslash matches the escaped line ends
    // in the file.
    const QString place = QStringLiteral("i%1\\ni%2\\n").arg(g.top()).arg(g.left());
    return QString::fromUtf8(testFiles::readFile(dir.path() + "/crowd")).contains(place);
  };
  // Declared after the store, so windows still open at the end are destroyed before it, as their
  // destructors may save into it.
  std::vector<std::unique_ptr<testWindow>> windows;
  for (int i = 0; i < 8; ++i) {
    windows.push_back(std::make_unique<testWindow>());
    windows.back()->Constructor(counted, QStringLiteral("w%1").arg(i));
  }
  // Counts only from here on. Saves the constructors asked for may still be waiting and must merge
  // with those of the moves.
  counted.saves = 0;
  for (int i = 0; i < 8; ++i) {
    // Every window gets a place of its own, from left 100, top 120 to left 240, top 260, so one
    // window's text in the file cannot pass for another's.
    windows[i]->move(100 + 20 * i, 120 + 20 * i);
    QCoreApplication::sendPostedEvents();
  }
  EXPECT_EQ(counted.saves, 0);
  runLoopFor(winStateWindow::saveDelayMs + 400);
  EXPECT_EQ(counted.saves, 1);
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(written(windows[i]->geometry())) << i;

  windows[2]->move(500, 400);
  QCoreApplication::sendPostedEvents();
  // Copied because the window no longer exists when the file is checked.
  const QRect moved = windows[2]->geometry();
  EXPECT_FALSE(written(moved));
  // Destroying the window writes its waiting save at once, which takes the count from 1 to 2 with
  // no loop run in between.
  windows[2].reset();
  EXPECT_EQ(counted.saves, 2);
  EXPECT_TRUE(written(moved));
  runLoopFor(winStateWindow::saveDelayMs + 200);
  EXPECT_EQ(counted.saves, 2);  // nothing was left waiting
}

}  // namespace
}  // namespace quillet
