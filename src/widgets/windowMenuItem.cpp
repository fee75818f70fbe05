/*
 * Runs a menu item's action by comparing its type string. Minimizing and zooming act on a window
 * looked up at that moment, while showing a particular window goes through one process-wide
 * targets pointer, so those types do nothing until setTargets has been called.
 */
#include "widgets/windowMenuItem.h"

#include <QWidget>

#include "core/ui/ProcessDeclares.h"
#include "core/ui/windowDeclares.h"

namespace quillet {

namespace {
windowMenuTargets*& targets() {
  static windowMenuTargets* current = nullptr;
  return current;
}
}  // namespace

void windowMenuItem::setTargets(windowMenuTargets* t) { targets() = t; }

QWidget* windowMenuItem::frontmostVisibleWindow() {
  for (QWidget* w : windowDeclares::windowList())
    if (w->isVisible()) return w;
  return nullptr;
}

bool windowMenuItem::Event_Action() {
  windowMenuTargets* t = targets();
  if (type == QLatin1String("minimize")) {
    windowDeclares::SetWindowCollapsed(frontmostVisibleWindow());
  } else if (type == QLatin1String("zoom")) {
    windowDeclares::setCarbonWindowZoomed(frontmostVisibleWindow());
  } else if (type == QLatin1String("bringAllToFront")) {
    // Comes before the raise, so that windows made visible here can be raised too; without targets
    // the rest of the branch still runs.
    if (t) t->showHidingWindows();
    windowDeclares::bringVisibleCarbonWindowsForward();
    ProcessDeclares::ProcessBringAppToFront(nullptr);
  } else if (t && type == QLatin1String("WindowMain")) {
    t->showWindow(t->mainWindow());
  } else if (t && type == QLatin1String("WindowLog")) {
    t->showWindow(t->logWindow());
  } else if (t && type == QLatin1String("archiveWindow")) {
    t->showWindow(t->archivesWindow());
  }
  return false;
}

}  // namespace quillet
