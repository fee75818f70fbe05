#pragma once
// The saved place of the alert windows (type tag "alertWinState"), one for all of them, under
// "passwordAlerts" in the window-states store. Only the place is put back, never the size or the
// visibility.
#include "widgets/windowState.h"

namespace quillet {

class alertWinState : public windowState {
 public:
  alertWinState() = default;

  QString type() override;
  // The place only: both flags are taken as set, whatever is passed.
  void setWindowState(stateWindow& w, bool ignoreSize, bool ignoreVisible,
                      const screenLayout& screens) override;
};

}  // namespace quillet
