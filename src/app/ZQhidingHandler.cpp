/*
 * Keeps the state of the hide-and-lock handler and supplies the host's default calls to the
 * platform layer. Notifications and closing alerts do nothing at this level and are left to
 * overriding classes. The password prompt can come from the constructor, through adoptPrompt, or
 * from the host on demand.
 */
#include "app/ZQhidingHandler.h"

#include <QSystemTrayIcon>
#include <QWidget>

#include "core/ui/windowDeclares.h"

namespace quillet {

void hidingHost::bringVisibleCarbonWindowsForward() {
  windowDeclares::bringVisibleCarbonWindowsForward();
}

bool hidingHost::hasTray() { return QSystemTrayIcon::isSystemTrayAvailable(); }

bool hidingHost::isCarbonWindowActive(QWidget* window) {
  return windowDeclares::isCarbonWindowActive(window);
}

ZQhidingHandler::ZQhidingHandler(hidingHost& h, QWidget* main, QWidget* prompt, const QString& pass)
    : theWindowEnterPassworddow(prompt), myWindowMain(main), password(pass), host(h) {
  constructor(main);
}

void ZQhidingHandler::handleNotification(bool, bool, QWidget*) {}

QWidget* ZQhidingHandler::notifyWindow() {
  // Relies on the numeric order of the states: 0 to 2 give the main window, 3 and 4 the prompt,
  // which this call may cause to be made. Either can be null.
  return hideState < locked ? myWindowMain.data() : prompt();
}

void ZQhidingHandler::adoptPrompt(QWidget* w) {
  // A null leaves the prompt already held in place.
  if (w) theWindowEnterPassworddow = w;
}

QWidget* ZQhidingHandler::prompt() {
  // The host's making of it may hand it over through adoptPrompt already.
  if (!theWindowEnterPassworddow) adoptPrompt(host.passwordPromptWindow());
  // Still null when the host has no prompt, so callers must check; the host is then asked again
  // next time.
  return theWindowEnterPassworddow.data();
}

void ZQhidingHandler::setPassword(const QString& newPassword) { password = newPassword; }

void ZQhidingHandler::WindowAlertClosing(QWidget*, bool, bool) {}

}  // namespace quillet
