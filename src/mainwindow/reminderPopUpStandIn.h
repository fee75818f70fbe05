#pragma once
// For tests: a reminder pop-up that offers no reminder, so its delay stays 0.
#include "mainwindow/reminderPopUp.h"
#include "widgets/bevelPopUp.h"

namespace quillet {

class reminderPopUpStandIn : public reminderPopUp {
 public:
  explicit reminderPopUpStandIn(QWidget* window) : popUp(new bevelPopUp(window)) {}
  QWidget* control() override { return popUp; }
  double reminderDelay() override { return 0; }
  void clearReminder() override {}

 private:
  bevelPopUp* popUp;  // owned by the window
};

}  // namespace quillet
