#pragma once
// The base of the hide-and-lock handler: showing windows, and the system tray icon through which
// a hidden or locked program is brought back where a tray exists (Show and Quit). The icon shows
// the program's own picture and stays for the whole run, hidden or locked. The tray's choices go
// to trayShow and trayQuit, which the handler classes fill in.
#include <QPointer>
#include <QString>
#include <memory>

#include "core/prefsClient.h"

class QSystemTrayIcon;
class QWidget;

namespace quillet {

class hidingHandler : public prefsClient {
 public:
  hidingHandler();
  ~hidingHandler() override;

  void constructor(QWidget* w);
  // Not registered with any store: nothing to react to.
  void prefChanged(const QString& key, const variant& newValue, const variant& oldValue) override;
  void setXJonly(bool flag);
  // The tray icon was clicked: as its Show.
  void wstMouseLeftButtonDown();
  virtual void showHidingWindows();
  // Shows the window, out of the task bar when minimised, in front and active.
  virtual void showWindow(QWidget* w);
  // Takes the tray icon away, or puts it up when the desktop has a tray.
  void removeWST();
  void addWST();
  // The tray icon; null while there is none.
  const QSystemTrayIcon* trayIcon() const { return wst.get(); }

  QPointer<QWidget> myWin;
  bool XJonly = false;

 protected:
  virtual void trayShow();
  virtual void trayQuit() {}
  virtual bool trayAvailable();

 private:
  std::unique_ptr<QSystemTrayIcon> wst;
};

}  // namespace quillet
