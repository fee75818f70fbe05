/*
 * Hides and shows the program's windows as a group. `hide` records each visible window in the one
 * shared `hiddenState`, and `show` uses that record up to put them back; `bringToFront` calls
 * `show` first, then raises what is visible. The public functions are thin layers over these three
 * and the state.
 */
#include "core/ui/ProcessDeclares.h"

#include <QApplication>
#include <QByteArray>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>
#include <vector>

#include "core/ui/windowDeclares.h"

namespace quillet::ProcessDeclares {

namespace {

struct hiddenWindow {
  // Becomes null if the window is destroyed while hidden, and `show` then skips it.
  QPointer<QWidget> window;
  QByteArray geometry;
  Qt::WindowStates states;
};

// What hiding took away, to be given back in the same places.
struct hiddenState {
  bool hidden = false;
  std::vector<hiddenWindow> windows;  // frontmost first
  QPointer<QWidget> active;
  QPointer<QWidget> kept;
};

hiddenState& state() {
  static hiddenState current;
  return current;
}

QList<QWidget*> visibleWindows() {
  QList<QWidget*> windows;
  for (QWidget* w : windowDeclares::windowList())
    if (w->isVisible() && !w->isMinimized()) windows << w;
  return windows;
}

void hide() {
  hiddenState& s = state();
  // A second hide would replace `active` after the windows are gone, losing the one to return to.
  if (s.hidden) return;
  s.hidden = true;
  // Read before anything is hidden, since hiding changes which window is active.
  s.active = QApplication::activeWindow();
  const bool keepOne = s.kept && !QSystemTrayIcon::isSystemTrayAvailable();
  while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  for (QWidget* w : windowDeclares::windowList()) {
    if (!w->isVisible()) continue;
    // Geometry and state are saved before the window is minimised or hidden, so `show` restores
    // the earlier state and not the minimised one.
    s.windows.push_back({w, w->saveGeometry(), w->windowState()});
    if (keepOne && w == s.kept)
      w->showMinimized();
    else
      w->hide();
  }
}

void show() {
  hiddenState& s = state();
  if (!s.hidden) return;
  s.hidden = false;
  // Back to front, so that the frontmost comes up last and ends in front.
  for (auto h = s.windows.rbegin(); h != s.windows.rend(); ++h) {
    QWidget* w = h->window;
    if (!w) continue;
    w->restoreGeometry(h->geometry);
    // Without the active flag the windows do not each claim activation in turn; the formerly
    // active one gets it below.
    w->setWindowState(h->states & ~Qt::WindowActive);
    w->show();
  }
  if (s.active && s.active->isVisible()) {
    s.active->raise();
    s.active->activateWindow();
  }
  s.windows.clear();
  s.active = nullptr;
}

void bringToFront(bool frontWindowOnly) {
  // Must come first: hidden windows are left out of `visibleWindows`.
  show();
  const QList<QWidget*> windows = visibleWindows();
  if (windows.isEmpty()) return;
  if (!frontWindowOnly)
    for (auto w = windows.rbegin(); w != windows.rend(); ++w) (*w)->raise();
  windows.front()->raise();
  windows.front()->activateWindow();
}

}  // namespace

processSerialNumber GetCurrentMacProcess() { return QCoreApplication::applicationPid(); }

processSerialNumber GetFrontMacProcess() {
  if (QGuiApplication::applicationState() == Qt::ApplicationActive)
    return QCoreApplication::applicationPid();
  return otherProcess;
}

void BringMacProcessToFront(const processSerialNumber& psn, bool frontWindowOnly) {
  // `otherProcess` is 0 and so does not match this program's id.
  if (psn && *psn == QCoreApplication::applicationPid()) bringToFront(frontWindowOnly);
}

// Only whether a window is given counts; the one raised is the frontmost, not necessarily
// `window`.
void ProcessBringAppToFront(QWidget* window) { bringToFront(window != nullptr); }

void ShowHideMyCarbonProcess(bool visible) { visible ? show() : hide(); }

void ProcessShowHideApp(bool visible) { ShowHideMyCarbonProcess(visible); }

bool isCarbonAppVisible() { return !state().hidden; }

// Takes effect at the next hide; a program already hidden stays as it is.
void setWindowKeptWhenHidden(QWidget* window) { state().kept = window; }

}  // namespace quillet::ProcessDeclares
