#pragma once
// The hide-and-lock handler of this program. It locks by taking every visible window out of
// sight (hidden, never moved off screen, its place kept) and hiding the program, and unlocks by
// bringing exactly those windows back to their places. While the program is behind another one
// or hidden, an arriving alert window comes forward alone; when the last such alert closes the
// front goes back to where it was, or the program hides again. While it is locked an arriving
// alert stays out of sight and the password prompt comes forward. Each new alert window is placed
// below and to the right of the lowest alert window already open.
//
// A hidden or locked program comes back through the tray icon's Show where a desktop has a tray;
// without one a locked program leaves its password prompt minimised on the task bar. The lock
// holds from the moment it is made, whether or not the desktop reports the program leaving the
// front. A locked program never shows a window before the right password: a later launch, Show,
// the Window menu and a notification ask for it instead, what they would have shown is held
// until then, and any other window that comes up meanwhile is taken out of sight. Main thread
// only.
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <vector>

#include "app/ZQhidingHandler.h"

namespace quillet {

class ZQhidingHandlerCarbon : public ZQhidingHandler, private QObject {
 public:
  ZQhidingHandlerCarbon(hidingHost& host, QWidget* main, QWidget* prompt, const QString& password,
                        bool mainWindowActivated);
  ~ZQhidingHandlerCarbon() override;

  void showHidingWindows() override;
  void showWindow(QWidget* w) override;
  void doHideForPassword() override;
  void doCorrectPasswordEntered() override;
  void handleNotification(bool open, bool alert, QWidget* alertWindow) override;
  void doInactivePasswordTimerAction() override;
  void WindowAlertClosing(QWidget* w, bool closeAll, bool answering) override;
  void handleActivation() override;
  void handleDeactivation() override;
  void doHideWithoutPassword() override;
  void showRequested() override;
  void adoptPrompt(QWidget* prompt) override;
  void setAlertTopLeft(QWidget* alertWindow);

  // Whether the window is out of sight by the handler's doing.
  bool isMoved(const QWidget* w) const;
  // The alert windows that came forward on their own, each once.
  QList<QWidget*> alertsInFrontList() const;

  int32_t oldState = 0;
  ProcessDeclares::processSerialNumber oldMacProcess;
  bool inWindowAlertClosing = false;

 protected:
  void trayShow() override;
  void trayQuit() override { host.quitFromTray(); }

 private:
  struct movedWindow {
    QPointer<QWidget> window;
    QByteArray geometry;
    bool closed = false;  // closed while out of sight: it stays closed when the others return
  };

  void moveOutVisibleWindows();
  void moveBackVisibleWindows();
  void moveWindow(QWidget* w);
  bool takeMoved(QWidget* w, movedWindow& taken);
  static void putBack(const movedWindow& m);
  // Comes forward as a locked program does: the prompt, asked once the current event is done;
  // `toFront` when the person asked, so that it takes the keyboard.
  void askForPassword(bool toFront);
  // Asks now, modally: the right password unlocks, anything else locks again.
  void askNow(bool quietly);
  void promptForward(bool quietly);
  // While locked, every window that comes up is taken out of sight.
  void watchShows(bool on);
  bool eventFilter(QObject* watched, QEvent* event) override;

  bool watchingShows = false;
  bool askPending = false, askQuietly = false;

  std::vector<movedWindow> movedWindows;
  std::vector<QPointer<QWidget>> alertsInFront;
};

}  // namespace quillet
