#pragma once
// The hide-and-lock handler's interface and state: where the program stands (in front, behind
// another program, hidden, locked, asking for the password), the password that unlocks it, and
// the operations the rest of the program calls. ZQhidingHandlerCarbon does the work.
//
// What the handler needs of the application goes through hidingHost; the process-level calls
// (hiding the program, bringing it forward) default to the platform layer and are virtual so
// that tests can watch them.
#include <QPointer>
#include <QString>
#include <cstdint>

#include "app/hidingHandler.h"
#include "core/ui/ProcessDeclares.h"
#include "widgets/hidingAlertWindow.h"

class QWidget;

namespace quillet {

class hidingHost {
 public:
  virtual ~hidingHost() = default;
  // The identity store's "onHiding": lock whenever the program is hidden.
  virtual bool onHiding() = 0;
  // The identity store's "onLaunchOnce" set true and saved: ask for the password at next launch.
  virtual void setOnLaunchOnce() = 0;
  // The password prompt, modally: true only after the right password and OK.
  virtual bool checkPassword(const QString& password) = 0;
  // The password prompt's window, made the first time the lock needs it; null without one.
  virtual QWidget* passwordPromptWindow() { return nullptr; }
  // Closes every alert window (the message road's closeAllAlerts).
  virtual void closeAllAlerts(bool moveToTranscript) = 0;
  // The tray's Quit: the Quit command.
  virtual void quitFromTray() {}
  // The right password was given and the windows are back: what waited for it may show.
  virtual void unlocked() {}

  // The platform layer.
  virtual void ProcessShowHideApp(bool visible) { ProcessDeclares::ProcessShowHideApp(visible); }
  virtual bool isCarbonAppVisible() { return ProcessDeclares::isCarbonAppVisible(); }
  virtual void ProcessBringAppToFront(QWidget* window) {
    ProcessDeclares::ProcessBringAppToFront(window);
  }
  virtual ProcessDeclares::processSerialNumber GetFrontMacProcess() {
    return ProcessDeclares::GetFrontMacProcess();
  }
  virtual void BringMacProcessToFront(const ProcessDeclares::processSerialNumber& psn) {
    ProcessDeclares::BringMacProcessToFront(psn);
  }
  virtual void bringVisibleCarbonWindowsForward();
  virtual bool hasTray();
  virtual bool isCarbonWindowActive(QWidget* window);
};

class ZQhidingHandler : public hidingHandler {
 public:
  enum : int32_t { shown = 0, behind = 1, hidden = 2, locked = 3, askingPassword = 4 };

  // Keeps the main window, the password prompt and the unlock password. The prompt may be null
  // while it is not made: the handler then asks the host for it when the lock first needs it.
  ZQhidingHandler(hidingHost& host, QWidget* main, QWidget* prompt, const QString& password);

  // The password prompt made after the handler: it is the one the lock shows from now on.
  virtual void adoptPrompt(QWidget* prompt);

  virtual void doHideForPassword() {}
  virtual void doCorrectPasswordEntered() {}
  virtual void handleNotification(bool open, bool alert, QWidget* alertWindow);
  // The main window while the program is not locked, else the password prompt.
  QWidget* notifyWindow();
  virtual void doInactivePasswordTimerAction() {}
  void setPassword(const QString& newPassword);
  virtual void WindowAlertClosing(QWidget* w, bool closeAll, bool answering);
  virtual void handleActivation() {}
  virtual void handleDeactivation() {}
  virtual void doHideWithoutPassword() {}
  // The person asked for the program from outside (a later launch): its main window comes
  // forward, behind the password prompt when locked.
  virtual void showRequested() {}
  void setHideState(int32_t state) { hideState = state; }

  QPointer<QWidget> theWindowEnterPassworddow;
  QPointer<QWidget> myWindowMain;
  QString password;
  int32_t hideState = shown;

 protected:
  bool trayAvailable() override { return host.hasTray(); }
  // The prompt's window, made through the host the first time it is needed; null without one.
  QWidget* prompt();

  hidingHost& host;
};

}  // namespace quillet
