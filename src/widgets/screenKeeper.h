#pragma once
// Keeps every window the program shows wholly inside the room its screen has for windows (the
// screen less its panels), frame and title bar included, wherever the window was put: its
// design's place, a place restored from the window states, or the window manager's choice.
//
// It watches the whole application: when a window (a document window, dialog or tool window;
// not menus, pop-ups or tooltips) is shown, it is moved, and shrunk when larger than the room,
// before it reaches the screen. The frame the window manager draws is known only once it has
// framed the window, so until then the frame of the last framed window stands in for it. A
// window that has just come up is still settling (its frame arrives, its layout grows it to fit
// its texts, the window manager moves it): until a second after it was framed, each of its
// moves, resizes and paints places it again. After that a window is placed again whenever the
// program moves or resizes it (a window that grows as a field is revealed, a layout that grows
// it to fit a longer text); the moves and resizes the window manager makes for the person are
// left alone.
//
// One lives as long as the program's windows. Main thread only.
#include <QDeadlineTimer>
#include <QList>
#include <QMargins>
#include <QObject>
#include <QPointer>

class QWidget;

namespace quillet {

class screenKeeper : public QObject {
 public:
  // Watches every window of the running application until destroyed.
  screenKeeper();
  ~screenKeeper() override;

  // Puts `window` inside the room of the screen its middle is on (else its own screen), taking
  // `frame` as the frame around its content area.
  static void keepInside(QWidget& window, const QMargins& frame);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A window shown and still settling.
  struct settling {
    QPointer<QWidget> window;
    bool framed = false;
    QDeadlineTimer until;  // once framed
  };

  static bool isKept(const QWidget& widget);
  static bool frameKnown(const QWidget& window);
  static QMargins frameOf(const QWidget& window);
  void shown(QWidget& window);
  // `onItsOwn`: the program moved or resized the window, not the window system.
  void changed(QWidget& window, bool onItsOwn);
  settling* find(const QObject* watched);

  QList<settling> windows;
  // The frame of the window framed last: the best guess for the next one.
  QMargins lastFrame;
};

}  // namespace quillet
