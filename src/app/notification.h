#pragma once
// One request for the user's attention while the program is in the background: making it marks
// the program's windows (QApplication::alert, until the user comes back to them) and lets the
// tray icon, when one is set up, show the mark; stopping or destroying it withdraws the tray's
// mark. At most one is held at a time, by the application, which lets it go when the program
// is activated. A request with no window to mark holds nothing.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

namespace quillet {

class notification {
 public:
  // Starts the request. `window` names the window to mark; none marks every visible window.
  explicit notification(QWidget* window = nullptr);
  ~notification();
  notification(const notification&) = delete;
  notification& operator=(const notification&) = delete;

  void start();
  void stop();
  bool installed() const { return NotificationHandle; }

  // Set by whoever keeps the tray icon: called with true when a request starts, false when it
  // is withdrawn.
  static std::function<void(bool)>& trayAttention();

 private:
  QPointer<QWidget> window;
  bool NotificationHandle = false;
};

}  // namespace quillet
