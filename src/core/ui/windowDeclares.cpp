#include "core/ui/windowDeclares.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <vector>

namespace quillet::windowDeclares {

namespace {

// Keeps the windows in the order they last came forward, frontmost first. It watches every
// event of the application, so it looks at the event type before anything else.
class windowOrder : public QObject {
 public:
  using QObject::QObject;
  std::vector<QPointer<QWidget>> front;

  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if ((type == QEvent::WindowActivate || type == QEvent::Show) && watched->isWidgetType()) {
      auto* widget = static_cast<QWidget*>(watched);
      if (isProgramWindow(widget)) {
        std::erase_if(front, [widget](const QPointer<QWidget>& w) { return !w || w == widget; });
        front.insert(front.begin(), widget);
      }
    }
    return false;
  }
};

windowOrder* tracker() {
  static QPointer<windowOrder> current;
  // Any application object will do (qApp would take a plain QCoreApplication for a QApplication).
  QCoreApplication* application = QCoreApplication::instance();
  if (!current && application) {
    current = new windowOrder(application);  // owned by the application object
    application->installEventFilter(current);
  }
  return current;
}

// Watching starts with the application object, so that the order is known from the first
// window on.
void startWatching() { tracker(); }
Q_COREAPP_STARTUP_FUNCTION(startWatching)

}  // namespace

bool isProgramWindow(const QWidget* widget) {
  if (!widget || !widget->isWindow()) return false;
  // Where the tray is an X11 dock, Qt draws the tray icon in a top-level window of its own. It
  // is the desktop's, docked in its tray: hiding the program must leave it there as the way back.
  if (widget->objectName() == QLatin1String("QSystemTrayIconSys")) return false;
  switch (widget->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
      return false;
    default:
      return true;
  }
}

QList<QWidget*> windowList() {
  QList<QWidget*> windows;
  if (windowOrder* order = tracker())
    for (const QPointer<QWidget>& w : order->front)
      if (isProgramWindow(w)) windows << w;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (isProgramWindow(w) && !windows.contains(w)) windows << w;
  return windows;
}

void SetWindowCollapsed(QWidget* window) {
  if (window) window->showMinimized();
}

void setCarbonWindowZoomed(QWidget* window) {
  if (!window) return;
  if (window->isMaximized())
    window->showNormal();
  else
    window->showMaximized();
}

void bringVisibleCarbonWindowsForward() {
  const QList<QWidget*> windows = windowList();
  QWidget* active = nullptr;
  for (auto w = windows.rbegin(); w != windows.rend(); ++w) {
    if (!(*w)->isVisible()) continue;
    if ((*w)->isActiveWindow())
      active = *w;
    else
      (*w)->raise();
  }
  // The active window stays where it was, in front of the others.
  if (active) active->raise();
}

void SelectWindow(QWidget* window) {
  if (!window) return;
  if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->show();
  window->raise();
  window->activateWindow();
}

bool isCarbonWindowActive(QWidget* window) { return window && window->isActiveWindow(); }

void setShowWithoutActivating(QWidget* window, bool quietly) {
  if (!window) return;
  window->setAttribute(Qt::WA_ShowWithoutActivating, quietly);
  // Qt hands the attribute to the native window only when it makes it; the platform reads this
  // property of the native window at each showing (on X11: no user time, so the window manager
  // leaves the focus alone).
  if (QWindow* native = window->windowHandle())
    native->setProperty("_q_showWithoutActivating", quietly);
}

void showQuietly(QWidget* window, bool minimised) {
  if (!window || window->isVisible()) return;
  setShowWithoutActivating(window, true);
  const Qt::WindowModality modality = window->windowModality();
  window->setWindowModality(Qt::NonModal);
  // Shown as a normal window that wants no keyboard, then minimised at once: mapped straight into
  // the minimised state, some window managers restore it when Qt maps it again.
  window->show();
  if (minimised) window->showMinimized();
  // For its later showings; a visible window keeps the modality it was shown with.
  window->setWindowModality(modality);
}

namespace {
constexpr char noCommandsProperty[] = "quilletTakesNoCommands";
}  // namespace

void setTakesNoCommands(QWidget* window) {
  if (window) window->setProperty(noCommandsProperty, true);
}

bool takesCommands(const QWidget* window) {
  return window && !window->property(noCommandsProperty).toBool();
}

}  // namespace quillet::windowDeclares
