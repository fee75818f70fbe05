#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <functional>

#include "core/ui/uiTestApp.h"
#include "widgets/screenKeeper.h"

namespace quillet {
namespace {

// Wherever a window is asked to be, it is shown with its frame inside the screen's room, moved
// no more than it must and shrunk only when the room is too small for it.
TEST(screenKeeper, aWindowShownPastTheScreensEdgesComesInside) {
  uiTestApp();
  const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
  screenKeeper keeper;
  struct Case {
    const char* name;
    QRect asked;
    bool moves;
  };
  const Case cases[] = {
      {"past the bottom", {100, room.bottom() - 99, 300, 200}, true},
      {"title bar above the top", {100, room.top(), 300, 200}, true},
      {"past the right", {room.right() - 50, 100, 300, 200}, true},
      {"taller than the room", {100, 50, 300, room.height() + 100}, true},
      {"inside", {100, 100, 300, 200}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget window;
    for (int round = 0; round < 2; ++round) {
      // The second time it was hidden and put off the screen again: it comes back inside.
      window.hide();
      window.setGeometry(c.asked);
      window.show();
      const QRect frame = window.frameGeometry();
      EXPECT_TRUE(room.contains(frame))
          << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
      EXPECT_EQ(window.geometry() != c.asked, c.moves);
      EXPECT_EQ(window.width(), c.asked.width());
      if (c.asked.height() < room.height()) {
        EXPECT_EQ(window.height(), c.asked.height());
      }
    }
  }
}

// Long after it came up, a window that the program grows or moves past the screen's edges (as
// the alert window grows when its reply field takes the focus) comes back inside, at the size it
// was given; where the window system puts it for the person, it stays.
TEST(screenKeeper, aShownWindowGrownOrMovedByTheProgramStaysInside) {
  uiTestApp();
  const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
  screenKeeper keeper;
  QWidget window;
  window.setGeometry(100, room.bottom() - 250, 300, 200);
  window.show();
  // Past the time a window is given to settle.
  QElapsedTimer settling;
  settling.start();
  while (!settling.hasExpired(1200)) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  const QRect shown = window.geometry();
  ASSERT_TRUE(room.contains(window.frameGeometry()));

  struct Case {
    const char* name;
    std::function<void()> change;
    QSize size;
  };
  const Case cases[] = {
      {"grown past the bottom", [&] { window.resize(300, 400); }, {300, 400}},
      {"moved past the right", [&] { window.move(room.right() - 50, 100); }, {300, 400}},
      {"grown and moved",
       [&] { window.setGeometry(room.right() - 50, 100, 350, 450); },
       {350, 450}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    QCoreApplication::processEvents();
    const QRect frame = window.frameGeometry();
    EXPECT_TRUE(room.contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    EXPECT_EQ(window.size(), c.size);
  }
  // The window system moves it for the person, partly off the screen: left there.
  const QPoint dragged(room.right() - 100, shown.top());
  window.windowHandle()->setPosition(dragged);
  QElapsedTimer moving;
  moving.start();
  while (window.geometry().topLeft() != dragged && !moving.hasExpired(2000))
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  QCoreApplication::processEvents();
  EXPECT_EQ(window.geometry().topLeft(), dragged);
}

TEST(screenKeeper, menusAndChildrenAreNotWindowsToKeep) {
  uiTestApp();
  const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
  screenKeeper keeper;
  QWidget window;
  window.setGeometry(10, 10, 300, 200);
  QWidget child(&window);
  child.setGeometry(0, 150, 50, 400);  // hangs out of its window: the window's business
  window.show();
  EXPECT_EQ(child.geometry(), QRect(0, 150, 50, 400));
  QMenu menu;
  menu.addAction(QStringLiteral("One"));
  menu.setGeometry(room.right() - 10, room.bottom() - 10, 100, 60);
  menu.show();
  EXPECT_EQ(menu.geometry().topLeft(), QPoint(room.right() - 10, room.bottom() - 10));
  menu.hide();
  // A window past the window manager, as a tray icon's is, stays where its host put it.
  QWidget trayLike(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
  trayLike.setGeometry(room.right() - 10, room.bottom() + 5, 24, 24);
  trayLike.show();
  EXPECT_EQ(trayLike.geometry().topLeft(), QPoint(room.right() - 10, room.bottom() + 5));
}

}  // namespace
}  // namespace quillet
