/*
 * Restores only a window's place by forcing both ignore flags, and clears the visible flag after
 * the base class has recorded the window.
 */
#include "alerts/alertWinState.h"

namespace quillet {

QString alertWinState::type() { return QStringLiteral("alertWinState"); }

void alertWinState::setWindowState(stateWindow& w, bool, bool, const screenLayout& screens) {
  windowState::setWindowState(w, true, true, screens);
}

void alertWinState::setStateFromWindow(stateWindow& w) {
  windowState::setStateFromWindow(w);
  visible = false;
}

}  // namespace quillet
