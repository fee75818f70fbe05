#pragma once
// The custom reminder dialog behind the reminder pop-up's "Custom…": a reminder after a delay
// (a whole number of minutes, hours, days or weeks from the moment OK is pressed) or at a date
// and time of the user's choosing. It opens as a sheet (window-modal) of the window that holds
// the pop-up, preset from the main setting "reminderDefault" (see reminderDefault), and on OK
// returns the reminder as total seconds and stores the way it was chosen.
//
// "now" comes from `now`, which tests replace. Event-loop thread only.
#include <QDateTime>
#include <QDialog>
#include <functional>

class QComboBox;
class QPushButton;
class QRadioButton;

namespace quillet {

class dateThing;
class dateTimeArrows;
class editFieldUndoableKeyChecker;
class preferences;

class ZQreminderDelayWindow : public QDialog {
 public:
  // `settings` (the main settings) must outlive the dialog.
  ZQreminderDelayWindow(preferences& settings, QWidget* parent);
  ~ZQreminderDelayWindow() override;

  // Presets the dialog, shows it as a sheet of `parent` and waits. On OK fills `value`, stores
  // the new "reminderDefault" (and saves the settings) and returns true; on Cancel leaves both
  // alone and returns false.
  static bool init(double& value, QWidget* parent, preferences& settings,
                   const std::function<QDateTime()>& now = {});

  // The steps of init, apart, for the dialog's owner and for tests.
  void preset();
  void updateEnables();
  // The reminder OK gives now, in total seconds, and the setting text it stores.
  double result() const;
  QString settingText() const;
  // Whether the date and time of the fields lie strictly after now.
  bool dateIsLater() const;
  double fieldsMoment() const;

  std::function<QDateTime()> now;
  bool ok = false;

  QRadioButton* delta_rad = nullptr;
  editFieldUndoableKeyChecker* deltaVal_txt = nullptr;
  QComboBox* deltaUnit_pop = nullptr;
  QRadioButton* absoulte_rad = nullptr;
  class timeThing* timeThing1 = nullptr;
  dateTimeArrows* dateTimeArrows1 = nullptr;
  dateThing* dateThing1 = nullptr;
  dateTimeArrows* dateTimeArrows2 = nullptr;
  QPushButton* cancel_but = nullptr;
  QPushButton* ok_but = nullptr;

  static constexpr int designWidth = 274;
  static constexpr int designHeight = 180;

 private:
  QString valueText() const;
  preferences& settings;
  QString lastValue;  // the value field's text before the last change, to undo an over-long one
};

}  // namespace quillet
