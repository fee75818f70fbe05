/*
 * Marks windows and tray together, then withdraws only the tray's mark, at most once per start,
 * because stop() acts only while the flag is set.
 */
#include "app/notification.h"

#include <QApplication>

#include "core/betaStuff.h"

namespace quillet {

notification::notification(QWidget* window) : window(window) { start(); }

notification::~notification() { stop(); }

std::function<void(bool)>& notification::trayAttention() {
  static std::function<void(bool)> tray;
  return tray;
}

void notification::start() {
  std::vector<QWidget*> marked;
  if (window) {
    marked.push_back(window);
  } else {
    // A named window destroyed since reads as null, so a later start() marks every visible window.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) marked.push_back(w);
  }
  // Duration 0: the mark stays until the user turns to the window.
  for (QWidget* w : marked) QApplication::alert(w, 0);
  if (auto& tray = trayAttention()) tray(true);
  NotificationHandle = !marked.empty() || bool(trayAttention());
}

void notification::stop() {
  betaStuff::guarded([this] {
    if (!NotificationHandle) return;
    // Cleared before the tray is called, so a nested stop() finds nothing to withdraw.
    NotificationHandle = false;
    if (auto& tray = trayAttention()) tray(false);
  });
}

}  // namespace quillet
