/*
 * Puts a system tray icon up and takes it down, and sends its click and its Show and Quit choices
 * to the virtual trayShow and trayQuit, so a derived handler's overrides decide what happens.
 */
#include "app/hidingHandler.h"

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

#include "app/appResources.h"
#include "core/betaStuff.h"
#include "core/ui/ProcessDeclares.h"
#include "core/ui/windowDeclares.h"

namespace quillet {

hidingHandler::hidingHandler() = default;

hidingHandler::~hidingHandler() {
  // The tray icon does not own its context menu, so the menu is deleted here, while the icon can
  // still name it.
  if (wst) delete wst->contextMenu();
}

void hidingHandler::constructor(QWidget*) {}

void hidingHandler::prefChanged(const QString&, const variant&, const variant&) {}

void hidingHandler::setXJonly(bool) {}

void hidingHandler::wstMouseLeftButtonDown() { trayShow(); }

void hidingHandler::showHidingWindows() {}

void hidingHandler::showWindow(QWidget* w) { windowDeclares::SelectWindow(w); }

void hidingHandler::removeWST() {
  if (wst) delete wst->contextMenu();
  // Null again, so a later addWST can build a new icon and menu.
  wst.reset();
}

void hidingHandler::addWST() {
  // A second call changes nothing; without a tray, wst stays null.
  if (wst || !trayAvailable()) return;
  wst = std::make_unique<QSystemTrayIcon>(appResources::programIcon());
  wst->setToolTip(QApplication::applicationName());
  auto* menu = new QMenu;  // deleted with the icon
  QObject::connect(menu->addAction(QObject::tr("Show")), &QAction::triggered, menu,
                   betaStuff::guardedSlot([this] { trayShow(); }));
  QObject::connect(menu->addAction(QObject::tr("Quit")), &QAction::triggered, menu,
                   betaStuff::guardedSlot([this] { trayQuit(); }));
  wst->setContextMenu(menu);
  QObject::connect(wst.get(), &QSystemTrayIcon::activated, wst.get(),
                   betaStuff::guardedSlot([this](QSystemTrayIcon::ActivationReason why) {
                     // Other activations, such as a double or middle click, are ignored here.
                     if (why == QSystemTrayIcon::Trigger) wstMouseLeftButtonDown();
                   }));
  wst->show();
}

void hidingHandler::trayShow() { ProcessDeclares::ProcessBringAppToFront(nullptr); }

bool hidingHandler::trayAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

}  // namespace quillet
