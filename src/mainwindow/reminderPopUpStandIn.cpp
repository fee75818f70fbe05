/*
 * Wraps a plain bevelPopUp, owned by the window, as the reminder control.
 */
#include "mainwindow/reminderPopUpStandIn.h"

#include "widgets/bevelPopUp.h"

namespace quillet {

reminderPopUpStandIn::reminderPopUpStandIn(QWidget* window) : popUp(new bevelPopUp(window)) {}

QWidget* reminderPopUpStandIn::control() { return popUp; }

}  // namespace quillet
