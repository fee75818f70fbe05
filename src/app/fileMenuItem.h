#pragma once
// The File menu's Close item and the separator below it, made anew at each enabling of the
// menus (addedMenuItemStuff::fileMenuSetup). Close closes the frontmost visible window through
// its own close, so that the window's closing behaviour applies.
#include <QAction>

namespace quillet {

class fileMenuItem : public QAction {
 public:
  explicit fileMenuItem(const QString& text, QObject* parent = nullptr);

  // The enabling event: rebuilds the top of the File menu.
  void Event_EnableMenu();
  // Closes the frontmost visible window; nothing when none is left. Always false.
  bool Event_Action();
};

}  // namespace quillet
