#pragma once
// The saved place of the alert windows (type tag "alertWinState"), one for all of them, under
// "passwordAlerts" in the window-states store. Only the place is put back, never the size or the
// visibility: alert windows are shown by the hide-and-lock handler alone.
#include "widgets/windowState.h"

namespace quillet {

class alertWinState : public windowState {
 public:
  alertWinState() = default;

  QString type() override;
  // The place only: both flags are taken as set, whatever is passed.
  void setWindowState(stateWindow& w, bool ignoreSize, bool ignoreVisible,
                      const screenLayout& screens) override;
  // Records the window as hidden whatever it is, so that restoring the state never shows a
  // window before the hide-and-lock handler does.
  void setStateFromWindow(stateWindow& w) override;
};

}  // namespace quillet
