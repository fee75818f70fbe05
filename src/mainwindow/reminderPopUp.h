#pragma once
// The reminder pop-up of the composition as the main window uses it: the moment the user chose
// for a reminder, in total seconds, 0 for none. The control is a child of the window; this object
// lives as long as the control. Event-loop thread only.
#include <functional>

class QWidget;

namespace quillet {

class reminderPopUp {
 public:
  virtual ~reminderPopUp() = default;
  // The control, placed as `reminder_bvb`.
  virtual QWidget* control() = 0;
  virtual double reminderDelay() = 0;
  // No reminder: the delay 0, no check mark, the clock picture.
  virtual void clearReminder() = 0;
  // Told after the user picked a reminder.
  std::function<void()> changed;
};

}  // namespace quillet
