#pragma once
// The window that schedules network scans: "Scan network every" so many minutes, hours or days.
// It shows the schedule the scan timer follows now, and writes a new one into the networking
// settings, whose scan timer follows them: Begin applies the schedule at once, and unchecking the
// box stops scheduled scans at once. There is no OK or Cancel; closing the window stores nothing.
//
// Begin accepts 1 to 59 minutes, 1 to 23 hours and 1 to 27 days, and stays disabled after the
// window opens until the length or the unit is changed. There is one window at a time; closing it
// ends it. Main thread only; the host outlives the window.
#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "editing/editFieldUndoableKeyChecker.h"

namespace quillet {

class scanWindowsHost;

class WindowScanTimer : public QWidget {
 public:
  // The open window, or a new one over `host` when none is open; shown and brought to the front.
  static WindowScanTimer& showFor(scanWindowsHost& host);
  // The open window, null when none is open.
  static WindowScanTimer* instance();
  // Closes the open window, if any (at quit, before the host goes).
  static void closeInstance();

  // The last count of each unit that Begin accepts, by unit: minutes, hours, days.
  static constexpr int32_t unitLimits[] = {59, 23, 27};

  explicit WindowScanTimer(scanWindowsHost& host, QWidget* parent = nullptr);

  // Fills the controls from the scan timer's schedule.
  void Event_Open();
  // Whether the length and unit entered may be applied.
  bool setButtonEnabled() const;

  // The handlers, as the controls call them.
  void timeLength_txt_TextChange();
  void timeUnit_popUp_Change();
  void forceScan_chk_Action();
  void set_but_Action();

  QCheckBox* forceScan_chk;
  editFieldUndoableKeyChecker* timeLength_txt;
  QComboBox* timeUnit_popUp;
  QPushButton* set_but;

  bool inOpen = false;

 private:
  scanWindowsHost& host;
  static QPointer<WindowScanTimer> theWindow;
};

}  // namespace quillet
