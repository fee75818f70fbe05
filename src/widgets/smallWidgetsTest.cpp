/*
 * Checks a blinking picture, a list's Select All, the window menu's commands and a zoom effect
 * that deletes itself. Each test calls uiTestApp() before it makes any widget, because widgets
 * need a running application. The blinking is stepped by calling its tick directly, while the zoom
 * runs for real and is awaited. The window menu test swaps in a recorder through a static setter,
 * so it must put null back before the recorder goes out of scope.
 */
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

#include "core/testApplication.h"
#include "core/ui/uiTestApp.h"
#include "widgets/ListBoxSelectAllable.h"
#include "widgets/flasher.h"
#include "widgets/windowMenuItem.h"
#include "widgets/zoomThread.h"

namespace quillet {
namespace {

TEST(flasher, blinksFromStartAndStopResets) {
  uiTestApp();
  QWidget window;
  auto* canvas = new QLabel(&window);
  QPixmap picture(8, 8);
  picture.fill(Qt::red);
  flasher f(canvas, picture);
  window.show();
  // Showing a parent also shows its children unless they were explicitly hidden, so this proves
  // that the flasher hid the canvas.
  EXPECT_FALSE(canvas->isVisible());
  EXPECT_EQ(f.interval(), 1000);
  f.start();
  EXPECT_TRUE(canvas->isVisible());
  // Stands in for a timer tick. No event loop runs in this test, so the 1000 ms timer cannot add
  // ticks of its own.
  f.Action();
  EXPECT_FALSE(canvas->pixmap().isNull());
  f.Action();
  EXPECT_TRUE(canvas->pixmap().isNull());
  f.Action();
  f.stop();
  EXPECT_FALSE(canvas->isVisible());
  EXPECT_FALSE(f.isActive());
  EXPECT_EQ(f.state, 0);
  f.start();
  f.Action();
  EXPECT_EQ(f.state, 1);  // on again at the first tick
}

TEST(ListBoxSelectAllable, offersAndDoesSelectAll) {
  uiTestApp();
  ListBoxSelectAllable list;
  list.setSelectionMode(QAbstractItemView::ExtendedSelection);
  QAction selectAll;
  const auto lookup = [&](const QString& name) {
    return name == "EditSelectAll" ? &selectAll : nullptr;
  };
  // The first letter differs in case from the name used further down; both spellings must be
  // accepted.
  EXPECT_TRUE(list.hasMenuHandler("editSelectAll"));
  EXPECT_FALSE(list.hasMenuHandler("EditCopy"));
  // Enabled beforehand, so that finding it disabled below can only be EnableMenuItems' doing.
  selectAll.setEnabled(true);
  list.EnableMenuItems(lookup);
  EXPECT_FALSE(selectAll.isEnabled());  // no rows
  for (int i = 0; i < 3; ++i) list.addTopLevelItem(new QTreeWidgetItem(QStringList{"row"}));
  list.EnableMenuItems(lookup);
  EXPECT_TRUE(selectAll.isEnabled());
  // The handler returns false even though it did the work, as the selection count confirms.
  EXPECT_FALSE(list.menuHandler("EditSelectAll"));
  EXPECT_EQ(list.selectedItems().size(), 3);
  list.ignoreSelectAll = true;
  list.EnableMenuItems(lookup);
  EXPECT_FALSE(selectAll.isEnabled());
}

// Select All over a long list is one change of the selection: one a row made its window read
// the selection again for each row, the square of the list.
TEST(ListBoxSelectAllable, selectAllIsOneChange) {
  uiTestApp();
  ListBoxSelectAllable list;
  list.setSelectionMode(QAbstractItemView::ExtendedSelection);
  list.setColumnCount(2);
  for (int i = 0; i < 2000; ++i)
    list.addTopLevelItem(new QTreeWidgetItem(QStringList{QString::number(i), "x"}));
  // One row is selected before the counter is connected: its own signal is not counted, and Select
  // All has to extend a partial selection in one change.
  list.topLevelItem(7)->setSelected(true);
  int told = 0;
  QObject::connect(&list, &QTreeWidget::itemSelectionChanged, [&] { ++told; });
  EXPECT_FALSE(list.menuHandler("EditSelectAll"));
  EXPECT_EQ(told, 1);
  EXPECT_EQ(list.selectedItems().size(), 2000);
  EXPECT_TRUE(list.topLevelItem(1999)->isSelected());
}

// Notes what the menu item asks for and really shows the windows, so that a test can check
// visibility as well as the calls.
class recordingTargets : public windowMenuTargets {
 public:
  QWidget main, log, archives;
  QList<QWidget*> shown;
  int hiding = 0;
  void showHidingWindows() override { ++hiding; }
  void showWindow(QWidget* w) override {
    shown << w;
    w->show();
  }
  QWidget* mainWindow() override { return &main; }
  QWidget* logWindow() override { return &log; }
  QWidget* archivesWindow() override { return &archives; }
};

TEST(windowMenuItem, actsByItsType) {
  uiTestApp();
  recordingTargets t;
  windowMenuItem::setTargets(&t);
  windowMenuItem item;
  item.setType("WindowLog");
  EXPECT_FALSE(item.Event_Action());
  EXPECT_TRUE(t.log.isVisible());
  item.setType("archiveWindow");
  item.Event_Action();
  item.setType("bringAllToFront");
  item.Event_Action();
  // An unknown type must do nothing: the list below still holds two windows and the count stays at
  // 1.
  item.setType("nothing");
  item.Event_Action();
  EXPECT_EQ(t.shown, (QList<QWidget*>{&t.log, &t.archives}));
  EXPECT_EQ(t.hiding, 1);

  // Minimize acts on the first visible window, skipping a hidden one in front of it.
  t.main.show();
  QWidget hiddenInFront;
  hiddenInFront.show();
  hiddenInFront.hide();
  // The log and archives windows are still open as well; the main window is expected because it
  // was shown after them.
  EXPECT_EQ(windowMenuItem::frontmostVisibleWindow(), &t.main);
  windowMenuItem::setTargets(nullptr);
}

}  // namespace
}  // namespace quillet

namespace quillet {
namespace {

TEST(zoomThread, stepsFromOneRectangleToTheOtherAndEndsByItself) {
  uiTestApp();
  // Nothing here deletes the object; the QPointer turning null is how the test sees that it
  // deleted itself.
  QPointer<zoomThread> zoom = new zoomThread({0, 0, 10, 10}, {100, 100, 210, 110}, 6, 1);
  EXPECT_EQ(zoom->stepRect(6), QRect(100, 100, 210, 110));
  // Step 3 of 6 is halfway, so a corner going from 0 to 100 stands at 50.
  EXPECT_EQ(zoom->stepRect(3).topLeft(), QPoint(50, 50));
  zoom->Run();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        // Deferred deletions are delivered explicitly, since processing events by hand can leave
        // them queued and the pointer would then never clear.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return zoom.isNull();
      },
      kOutcomeWaitMs));
}

}  // namespace
}  // namespace quillet
