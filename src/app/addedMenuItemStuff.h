#pragma once
// The parts of the menu bar made at run time: the Window menu's items (made once at start-up)
// and the File menu's Close item with its separator (rebuilt at every enabling, so that Close
// always stands for the window in front). Main thread only.
#include <functional>

#include "widgets/windowMenuItem.h"

class QWidget;

namespace quillet {
class ZQhidingHandler;
}

namespace quillet::addedMenuItemStuff {

// What the Window menu's items act on: the program's three windows, shown through the
// hide-and-lock handler so that a window it took out of sight comes back in its place. The
// application installs one with windowMenuItem::setTargets.
class hidingWindowTargets : public windowMenuTargets {
 public:
  hidingWindowTargets(ZQhidingHandler& handler, std::function<QWidget*()> main,
                      std::function<QWidget*()> log, std::function<QWidget*()> archives);
  void showHidingWindows() override;
  void showWindow(QWidget* window) override;
  QWidget* mainWindow() override { return main ? main() : nullptr; }
  QWidget* logWindow() override { return log ? log() : nullptr; }
  QWidget* archivesWindow() override { return archives ? archives() : nullptr; }

 private:
  ZQhidingHandler& handler;
  std::function<QWidget*()> main, log, archives;
};

// Appends Minimize, Zoom, -, Main Window, Log Window, [Archives Window], -, Bring All To Front
// to the Window menu; the archive item only when `withArchives`. Runs once.
void windowMenuSetUp(bool withArchives);

// Leaves the File menu's five defined items, then, when a window is visible, puts "Close"
// (Ctrl+W; enabled when the window has a close button) and a separator above them. The first
// call also makes it run at every later enabling of the menus.
void fileMenuSetup();

// The first visible window from front to back; null when none is.
QWidget* getFrontmostVisibleWindow();

}  // namespace quillet::addedMenuItemStuff
