#include "app/ZQhidingHandlerCarbon.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "core/betaStuff.h"
#include "core/ui/windowDeclares.h"

namespace quillet {

ZQhidingHandlerCarbon::ZQhidingHandlerCarbon(hidingHost& h, QWidget* main, QWidget* prompt,
                                             const QString& pass, bool mainWindowActivated)
    : ZQhidingHandler(h, main, prompt, pass) {
  betaStuff::guarded([&] {
    if (!mainWindowActivated) hideState = hidden;
    // Raised from the task bar while locked, the prompt asks, whether or not the program was
    // seen to leave and come back.
    if (theWindowEnterPassworddow) theWindowEnterPassworddow->installEventFilter(this);
    addWST();
  });
}

void ZQhidingHandlerCarbon::adoptPrompt(QWidget* w) {
  if (!w || w == theWindowEnterPassworddow) return;
  if (theWindowEnterPassworddow) theWindowEnterPassworddow->removeEventFilter(this);
  ZQhidingHandler::adoptPrompt(w);
  w->installEventFilter(this);
}

ZQhidingHandlerCarbon::~ZQhidingHandlerCarbon() {
  for (movedWindow& m : movedWindows)
    if (m.window) m.window->removeEventFilter(this);
  if (theWindowEnterPassworddow) theWindowEnterPassworddow->removeEventFilter(this);
  watchShows(false);
}

bool ZQhidingHandlerCarbon::isMoved(const QWidget* w) const {
  return std::any_of(movedWindows.begin(), movedWindows.end(),
                     [w](const movedWindow& m) { return m.window == w; });
}

QList<QWidget*> ZQhidingHandlerCarbon::alertsInFrontList() const {
  QList<QWidget*> list;
  for (const QPointer<QWidget>& w : alertsInFront)
    if (w) list << w;
  return list;
}

bool ZQhidingHandlerCarbon::takeMoved(QWidget* w, movedWindow& taken) {
  auto it = std::find_if(movedWindows.begin(), movedWindows.end(),
                         [w](const movedWindow& m) { return m.window == w; });
  if (it == movedWindows.end()) return false;
  taken = *it;
  movedWindows.erase(it);
  w->removeEventFilter(this);
  return true;
}

void ZQhidingHandlerCarbon::putBack(const movedWindow& m) {
  if (!m.window || m.closed) return;
  m.window->restoreGeometry(m.geometry);
  m.window->show();
}

void ZQhidingHandlerCarbon::moveWindow(QWidget* w) {
  betaStuff::guarded([&] {
    if (!w) return;
    if (isMoved(w)) {
      // Shown again while out of sight: it goes again, and comes back in its first place.
      if (w->isVisible()) {
        for (movedWindow& m : movedWindows)
          if (m.window == w) m.closed = false;
        w->hide();
      }
      return;
    }
    movedWindows.push_back({w, w->saveGeometry()});
    w->installEventFilter(this);
    w->hide();
  });
}

void ZQhidingHandlerCarbon::moveOutVisibleWindows() {
  betaStuff::guarded([&] {
    // The prompt is the one window a locked program may show.
    for (QWidget* w : windowDeclares::windowList())
      if (w->isVisible() && w != theWindowEnterPassworddow) moveWindow(w);
  });
}

void ZQhidingHandlerCarbon::moveBackVisibleWindows() {
  // Back to front, so that the frontmost comes back last and stays in front.
  const QList<QWidget*> windows = windowDeclares::windowList();
  for (auto w = windows.rbegin(); w != windows.rend(); ++w) {
    movedWindow m;
    if (takeMoved(*w, m)) putBack(m);
  }
  alertsInFront.clear();
  oldState = 0;
  for (movedWindow& m : movedWindows)
    if (m.window) m.window->removeEventFilter(this);
  movedWindows.clear();
}

bool ZQhidingHandlerCarbon::eventFilter(QObject* watched, QEvent* event) {
  return betaStuff::guarded(betaStuff::failWith(false), [&]() -> bool {
    const QEvent::Type type = event->type();
    if (type == QEvent::Close) {
      for (movedWindow& m : movedWindows)
        if (m.window == watched) m.closed = true;
    } else if (type == QEvent::WindowActivate && watched == theWindowEnterPassworddow) {
      if (hideState == locked) askForPassword(true);
    } else if (type == QEvent::Show && watched->isWidgetType() && hideState >= locked) {
      // A window that comes up while the program is locked, by whatever way, is held out of
      // sight with the others. A modal one is left alone: it runs its own loop, which the
      // prompt's answer could not end while it waited unseen.
      auto* w = static_cast<QWidget*>(watched);
      if (w != theWindowEnterPassworddow && windowDeclares::isProgramWindow(w) && !w->isModal())
        QTimer::singleShot(0, this, betaStuff::guardedSlot([this, window = QPointer<QWidget>(w)] {
                             if (window && window->isVisible() && hideState >= locked)
                               moveWindow(window);
                           }));
    }
    return false;
  });
}

void ZQhidingHandlerCarbon::watchShows(bool on) {
  if (on == watchingShows || !QCoreApplication::instance()) return;
  watchingShows = on;
  if (on)
    QCoreApplication::instance()->installEventFilter(this);
  else
    QCoreApplication::instance()->removeEventFilter(this);
}

void ZQhidingHandlerCarbon::showWindow(QWidget* w) {
  if (!w) return;
  if (hideState >= locked) {
    // Held until the right password, which then shows it with the others.
    moveWindow(w);
    askForPassword(true);
    return;
  }
  movedWindow m;
  if (takeMoved(w, m)) {
    m.closed = false;
    putBack(m);
    oldState = 0;
  } else {
    hidingHandler::showWindow(w);
  }
}

void ZQhidingHandlerCarbon::showHidingWindows() {
  betaStuff::guarded([&] {
    if (hideState >= locked)
      askForPassword(true);
    else
      moveBackVisibleWindows();
  });
}

void ZQhidingHandlerCarbon::doHideForPassword() {
  betaStuff::guarded([&] {
    host.setOnLaunchOnce();
    // Made before anything goes out of sight, so that it is never taken for a window to hide.
    QWidget* passwordPrompt = prompt();
    // Locked from here on, not from the deactivation that hiding the program may bring: while
    // the prompt or nothing else of the program takes the front, none comes, and every way back
    // in must meet the prompt meanwhile. Asking already, the prompt's answer decides.
    if (hideState < locked) hideState = locked;
    watchShows(true);
    moveOutVisibleWindows();
    host.bringVisibleCarbonWindowsForward();
    host.ProcessShowHideApp(false);
    // Without a tray the prompt stays on the task bar as the way back to a locked program. It
    // goes there without the keyboard: an idle lock falls due while the person may be typing in
    // another program.
    if (!host.hasTray()) windowDeclares::showQuietly(passwordPrompt, true);
  });
}

void ZQhidingHandlerCarbon::doCorrectPasswordEntered() {
  betaStuff::guarded([&] {
    hideState = shown;
    watchShows(false);
    moveBackVisibleWindows();
    if (!host.isCarbonAppVisible()) host.ProcessShowHideApp(true);
    host.unlocked();
  });
}

void ZQhidingHandlerCarbon::doInactivePasswordTimerAction() {
  doHideForPassword();
  handleDeactivation();
}

void ZQhidingHandlerCarbon::doHideWithoutPassword() { handleDeactivation(); }

void ZQhidingHandlerCarbon::handleActivation() {
  switch (hideState) {
    case behind:
    case hidden:
      hideState = shown;
      [[fallthrough]];
    case shown:
      if (alertsInFront.empty()) {
        moveBackVisibleWindows();
        // Coming to the front shows a hidden program, as the task bar or tray did.
        if (!host.isCarbonAppVisible()) host.ProcessShowHideApp(true);
      }
      break;
    case locked:
      askNow(false);
      break;
    default:
      break;
  }
}

void ZQhidingHandlerCarbon::handleDeactivation() {
  betaStuff::guarded([&] {
    if (hideState < locked) {
      if (host.isCarbonAppVisible()) {
        hideState = behind;
      } else if (host.onHiding()) {
        doHideForPassword();
      } else {
        hideState = hidden;
      }
    }
    alertsInFront.clear();
  });
}

void ZQhidingHandlerCarbon::askNow(bool quietly) {
  // Whatever came back meanwhile goes out of sight again before the prompt shows.
  moveOutVisibleWindows();
  hideState = askingPassword;
  promptForward(quietly);
  const bool right = host.checkPassword(password);
  // Shown next by the person (the name-and-password command, say), it takes the keyboard.
  windowDeclares::setShowWithoutActivating(prompt(), false);
  if (right) {
    doCorrectPasswordEntered();
  } else {
    doHideForPassword();
    hideState = locked;
  }
}

void ZQhidingHandlerCarbon::askForPassword(bool toFront) {
  if (hideState == askingPassword) {
    if (toFront) promptForward(false);
    return;
  }
  // Quietly only while nobody but an arrival asked.
  if (toFront)
    askQuietly = false;
  else if (!askPending)
    askQuietly = true;
  if (askPending) return;
  askPending = true;
  // Not from inside the event that asked: the prompt runs its own event loop.
  QTimer::singleShot(0, this, betaStuff::guardedSlot([this] {
                       askPending = false;
                       if (hideState == locked) askNow(askQuietly);
                     }));
}

void ZQhidingHandlerCarbon::promptForward(bool quietly) {
  QWidget* prompt = this->prompt();
  if (!prompt) return;
  // Asked by the person (a launch, the tray, the task bar), the prompt comes up from the task bar
  // and takes the keyboard. Asked by an arrival it shows as it is, without the keyboard, which
  // may be in another program's field.
  windowDeclares::setShowWithoutActivating(prompt, quietly);
  if (quietly) {
    // Up before its modal loop starts, which would otherwise have it take the keyboard.
    windowDeclares::showQuietly(prompt);
    return;
  }
  if (prompt->isMinimized()) prompt->setWindowState(prompt->windowState() & ~Qt::WindowMinimized);
  if (prompt->isVisible()) {
    prompt->raise();
    prompt->activateWindow();
  }
}

void ZQhidingHandlerCarbon::showRequested() {
  if (hideState >= locked) {
    // The main window the person asked for comes after the right password.
    moveWindow(myWindowMain);
    askForPassword(true);
    return;
  }
  handleNotification(true, false, nullptr);
}

void ZQhidingHandlerCarbon::trayShow() {
  if (hideState >= locked)
    askForPassword(true);
  else
    host.ProcessBringAppToFront(nullptr);
}

void ZQhidingHandlerCarbon::handleNotification(bool open, bool alert, QWidget* alertWindow) {
  betaStuff::guarded([&] {
    if (!alertWindow) alert = false;
    oldMacProcess = host.GetFrontMacProcess();
    oldState = hideState;
    auto* placed = alert ? dynamic_cast<hidingAlertWindow*>(alertWindow) : nullptr;
    if (placed && !placed->topLeftSet) setAlertTopLeft(alertWindow);
    // An alert window gathers its sender's further messages: it is listed once.
    auto listInFront = [&] {
      if (std::find(alertsInFront.begin(), alertsInFront.end(), alertWindow) == alertsInFront.end())
        alertsInFront.push_back(alertWindow);
    };
    if (!open) {
      if (!alert) return;
      // A hidden program stays hidden: only the alert comes forward.
      // It comes on top but leaves the keyboard where it is: the attention request tells the
      // person, who activates it to answer.
      auto bringAlertForward = [&] {
        listInFront();
        alertWindow->show();
        alertWindow->raise();
      };
      if (hideState >= locked) {
        moveWindow(alertWindow);
        askForPassword(false);
        return;
      }
      if (!alertsInFront.empty() || hideState == behind) {
        bringAlertForward();
      } else if (hideState == hidden) {
        moveOutVisibleWindows();
        bringAlertForward();
      }
      alertWindow->show();
      return;
    }
    switch (hideState) {
      case shown:
      case behind:
        if (myWindowMain && !host.isCarbonWindowActive(myWindowMain)) showWindow(myWindowMain);
        if (alert) alertWindow->show();
        if (hideState == behind) host.ProcessBringAppToFront(nullptr);
        break;
      case hidden:
        if (alert) alertWindow->show();
        moveBackVisibleWindows();
        host.ProcessBringAppToFront(nullptr);
        host.bringVisibleCarbonWindowsForward();
        break;
      default:
        if (alert) moveWindow(alertWindow);
        // The main window an arrival asks for comes with the others after the right password.
        moveWindow(myWindowMain);
        askForPassword(false);
        break;
    }
  });
}

void ZQhidingHandlerCarbon::setAlertTopLeft(QWidget* alertWindow) {
  QWidget* lowest = nullptr;
  int top = 0;
  for (QWidget* w : windowDeclares::windowList()) {
    if (w == alertWindow || !dynamic_cast<hidingAlertWindow*>(w)) continue;
    // Hidden alerts count too when they are out of sight by our doing.
    if (!w->isVisible() && !isMoved(w)) continue;
    if (w->y() > top) {
      top = w->y();
      lowest = w;
    }
  }
  if (lowest) alertWindow->move(lowest->x() + 20, lowest->y() + 20);
  if (auto* a = dynamic_cast<hidingAlertWindow*>(alertWindow)) a->topLeftSet = true;
}

void ZQhidingHandlerCarbon::WindowAlertClosing(QWidget* w, bool closeAll, bool answering) {
  betaStuff::guarded([&] {
    auto drop = [&] {
      auto it = std::find(alertsInFront.begin(), alertsInFront.end(), w);
      if (it == alertsInFront.end()) return false;
      alertsInFront.erase(it);
      return true;
    };
    if (inWindowAlertClosing) {
      drop();
      return;
    }
    inWindowAlertClosing = true;
    if (!answering) {
      std::erase_if(alertsInFront, [](const QPointer<QWidget>& a) { return !a; });
      if (drop() && alertsInFront.empty()) {
        if (oldState == behind)
          host.BringMacProcessToFront(oldMacProcess);
        else if (oldState == hidden)
          host.ProcessShowHideApp(false);
      }
    } else {
      if (closeAll) {
        alertsInFront.clear();
        host.closeAllAlerts(false);
      } else if (w) {
        w->close();
      }
      moveBackVisibleWindows();
      if (myWindowMain && !host.isCarbonWindowActive(myWindowMain)) showWindow(myWindowMain);
    }
    inWindowAlertClosing = false;
  });
}

}  // namespace quillet
