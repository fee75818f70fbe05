#pragma once
// Stand-in for the reminder pop-up until the reminders' own exists: a pop-up that offers no
// reminder, so its delay stays 0. The main window keeps it hidden outside its area anyway.
#include "mainwindow/reminderPopUp.h"

namespace quillet {

class bevelPopUp;

class reminderPopUpStandIn : public reminderPopUp {
 public:
  explicit reminderPopUpStandIn(QWidget* window);
  QWidget* control() override;
  double reminderDelay() override { return 0; }
  void clearReminder() override {}

 private:
  bevelPopUp* popUp;  // owned by the window
};

}  // namespace quillet
