#pragma once
#include <QTimer>
#include <cstdint>

#include "core/progressBarView.h"
#include "core/progressClient.h"

namespace quillet {

// Drives a progress bar from a value it polls: while running it asks its client for the value
// every period and shows it, scaled so that the bar never has more steps than it has pixels.
// Made idle; `start` and `stop` switch the polling, `setVisible` shows and hides the bar, and
// the owner does both. Event-loop thread only.
class progress {
 public:
  progressClient* client = nullptr;  // not owned; may be set after construction
  progressBarView* bar = nullptr;    // not owned
  // Values are divided by this before they reach the bar: 0 until the first `setMaximum`,
  // then 1 or more.
  double valueDivisor = 0;

  progress(progressClient* client, int32_t period, progressBarView* bar);
  virtual ~progress() = default;
  progress(const progress&) = delete;
  progress& operator=(const progress&) = delete;

  // Sets the scale and the bar's maximum: unscaled when the bar is at least `maximum` pixels
  // wide, else divided down to the bar's width. Call it before the first value is shown.
  void setMaximum(double maximum);
  // Shows `value` (truncated to whole steps); the bar is touched only when the step changes.
  void setValue(double value);
  // Asks the client for the value and shows it.
  void getValue();
  // Shows the client's value at once, then polls every period.
  void start();
  void stop();
  bool isRunning() const { return timer.isActive(); }
  // The timer's tick.
  void Event_Action();

  virtual void setVisible(bool visible);
  bool getVisible() const;

 private:
  QTimer timer;
};

}  // namespace quillet
