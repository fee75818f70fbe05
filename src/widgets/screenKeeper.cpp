#include "widgets/screenKeeper.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

#include "core/ui/screenUtilities.h"

namespace quillet {

screenKeeper::screenKeeper() { QCoreApplication::instance()->installEventFilter(this); }

screenKeeper::~screenKeeper() {
  if (QCoreApplication* application = QCoreApplication::instance())
    application->removeEventFilter(this);
}

bool screenKeeper::isKept(const QWidget& widget) {
  if (!widget.isWindow()) return false;
  // A window that bypasses the window manager lives where its host puts it: the tray icon's
  // window is embedded in the tray, and moving it "onto the screen" takes it out of the tray.
  if (widget.windowFlags().testFlag(Qt::BypassWindowManagerHint) ||
      qstrcmp(widget.metaObject()->className(), "QSystemTrayIconSys") == 0)
    return false;
  switch (widget.windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Tool:
      break;
    default:
      return false;  // menus, pop-ups and tooltips place themselves
  }
  // Minimised, maximised and full-screen windows are the window manager's to place.
  return !(widget.windowState() &
           (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

bool screenKeeper::frameKnown(const QWidget& window) {
  return window.frameGeometry() != window.geometry();
}

QMargins screenKeeper::frameOf(const QWidget& window) {
  const QRect outer = window.frameGeometry();
  const QRect inner = window.geometry();
  return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                  outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

void screenKeeper::keepInside(QWidget& window, const QMargins& frame) {
  const QRect content = window.geometry();
  QScreen* screen = QGuiApplication::screenAt(content.center());
  if (!screen) screen = window.screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  // Window managers differ on what a window's place is: its content's corner (as Qt reports it)
  // or its frame's (openbox, while Qt goes on reporting the content there). The place chosen
  // keeps the whole frame inside the room either way.
  const QMargins eitherWay(frame.left(), frame.top(), frame.right() + frame.left(),
                           frame.bottom() + frame.top());
  const QRect placed = screenUtilities::placeInside(content, eitherWay, window.minimumSize(),
                                                    screen->availableGeometry());
  if (placed != content) window.setGeometry(placed);
}

namespace {
// How long a framed window is still placed again as it settles.
constexpr int settleMs = 1000;
}  // namespace

screenKeeper::settling* screenKeeper::find(const QObject* watched) {
  for (settling& entry : windows)
    if (entry.window == watched) return &entry;
  return nullptr;
}

void screenKeeper::shown(QWidget& window) {
  const bool framed = frameKnown(window);
  keepInside(window, framed ? frameOf(window) : lastFrame);
  settling* entry = find(&window);
  if (!entry) {
    windows.append({&window, false, QDeadlineTimer::Forever});
    entry = &windows.last();
  }
  entry->framed = framed;
  entry->until = framed ? QDeadlineTimer(settleMs) : QDeadlineTimer(QDeadlineTimer::Forever);
}

void screenKeeper::changed(QWidget& window, bool onItsOwn) {
  // Minimised meanwhile, it is the window manager's: a new place would restore it (on X11 Qt maps
  // a minimised window again when its geometry is set), and the window manager would focus it.
  if (!isKept(window)) return;
  settling* entry = find(&window);
  const bool framed = frameKnown(window);
  if (entry && framed) {
    if (!entry->framed) {
      entry->framed = true;
      entry->until = QDeadlineTimer(settleMs);
      lastFrame = frameOf(window);
    }
    if (entry->until.hasExpired()) {
      windows.removeIf([&window](const settling& e) { return e.window == &window; });
      entry = nullptr;
    }
  }
  // While it settles every change places it again; after that only what the program does to
  // it, never what the window manager does for the person.
  if ((entry && framed) || onItsOwn) keepInside(window, framed ? frameOf(window) : lastFrame);
}

bool screenKeeper::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
      if (watched->isWidgetType() && isKept(*static_cast<QWidget*>(watched)))
        shown(*static_cast<QWidget*>(watched));
      break;
    case QEvent::Paint:
      if (!windows.isEmpty() && watched->isWidgetType() && find(watched))
        changed(*static_cast<QWidget*>(watched), false);
      break;
    case QEvent::Move:
    case QEvent::Resize: {
      if (!watched->isWidgetType()) break;
      auto& widget = *static_cast<QWidget*>(watched);
      // A move or resize that the program made itself (a window grown by its layout, or
      // moved by its code) comes straight from Qt; the window system's, which follow the
      // person, come as spontaneous events.
      const bool onItsOwn = !event->spontaneous();
      if (find(watched) || (onItsOwn && widget.isWindow() && widget.isVisible() && isKept(widget)))
        changed(widget, onItsOwn);
      break;
    }
    case QEvent::Hide:
      if (!windows.isEmpty())
        windows.removeIf([watched](const settling& e) { return !e.window || e.window == watched; });
      break;
    default:
      break;
  }
  return false;
}

}  // namespace quillet
