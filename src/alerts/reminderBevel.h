#pragma once
// The clock button beside a message being written: its menu offers fixed reminder times and
// "Custom…" (the custom reminder dialog), and the choice becomes one absolute moment in
// `reminderDelay` (total seconds; 0 is no reminder), which the owner passes as the delay of the
// application's send. The state shows only in the icon (`clock`, `clockon` with a reminder) and
// in the check mark of the last choice.
//
// The owner gives the two pictures, handles `changed` (raised after every choice, also after a
// cancelled "Custom…", never after a dismissed menu), may adjust Menu once it is made (in the
// constructor), and clears the reminder itself after sending (clearReminder). The menu has no
// clearing choice.
//
// "now" and the custom dialog come from `now` and `customDialog`, which tests replace.
// Event-loop thread only.
#include <QDateTime>
#include <QPixmap>
#include <functional>

#include "widgets/bevelPopUp.h"

namespace quillet {

class preferences;

class reminderBevel : public bevelPopUp {
  Q_OBJECT
 public:
  // `settings` (the main settings, for "reminderDefault") must outlive the control.
  reminderBevel(preferences& settings, const QPixmap& clock, const QPixmap& clockon,
                QWidget* parent = nullptr);

  // The icon and the menu of the choices.
  void Event_Open();
  // One closing of the menu: `menu` holds the choice, null or SelectedItem -1 for none.
  void Event_Change(HCMenu* menu);
  // No reminder: value 0, no check mark, the plain clock.
  void clearReminder();

  double reminderDelay = 0;
  std::function<QDateTime()> now;
  // Runs the custom reminder dialog over `parent`: true and the moment in `value` on OK.
  std::function<bool(double& value, QWidget* parent)> customDialog;

 signals:
  void changed();

 private:
  preferences& settings;
  QPixmap clock;
  QPixmap clockon;
};

}  // namespace quillet
