#pragma once
// The standard alerts as the user sees them: application-modal message boxes.
#include "core/SystemAlerts.h"

namespace quillet::SystemAlerts {

// Brings the program and all its windows to the front, then shows `request` as a movable,
// application-modal message box: an information icon for a note, a warning icon for a caution,
// the message and the explanation as plain text, and the requested buttons with the first as
// the default (Return) and the second chosen by Escape. Returns the number of the button
// chosen, counting from 1, or 0 when none was.
int showMessageBox(const alertRequest& request);

// Sends every later alert of the program to showMessageBox.
void useMessageBoxes();

}  // namespace quillet::SystemAlerts
