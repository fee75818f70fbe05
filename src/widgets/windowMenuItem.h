#pragma once
// An item of the Window menu, acting by its type: "minimize" and "zoom" the frontmost visible
// window, "bringAllToFront", and "WindowMain", "WindowLog", "archiveWindow" to show those
// windows. What the program's windows are and how hidden ones come back is the application's,
// told through windowMenuTargets.
#include <QAction>

namespace quillet {

class windowMenuTargets {
 public:
  virtual ~windowMenuTargets() = default;
  virtual void showHidingWindows() = 0;
  virtual void showWindow(QWidget* window) = 0;
  virtual QWidget* mainWindow() = 0;
  virtual QWidget* logWindow() = 0;
  virtual QWidget* archivesWindow() = 0;
};

class windowMenuItem : public QAction {
 public:
  using QAction::QAction;

  QString type;
  void setType(const QString& t) { type = t; }
  // Acts by the type; always false. Types it does not know, and minimize or zoom with no
  // window shown, do nothing.
  bool Event_Action();

  // The application's windows; not owned; null until the application sets them.
  static void setTargets(windowMenuTargets* targets);
  // The first visible window, front to back; null when none is.
  static QWidget* frontmostVisibleWindow();
};

}  // namespace quillet
