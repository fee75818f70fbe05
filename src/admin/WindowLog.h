#pragma once
// The log window: the log file as it stood at start-up followed by every line the logger writes
// while the program runs, a pop-up that sets the log level at once, and Clear. There is one for
// the whole run; closing it only hides it.
//
// The logger owns the log file (it appends each line and cuts the file under its cap): this
// window reads the file once when it is made and never writes it, so Clear empties the window
// only. The logger, the settings store and the window-states store must outlive the window.
// Main thread only.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <array>

#include "admin/logTextField.h"
#include "widgets/winStateWindow.h"

namespace quillet {

class logger;

class WindowLog : public winStateWindow {
 public:
  // Builds the window over `log`, loads "log" from `dataFolder` into the field (nothing when
  // `dataFolder` is empty), selects the level of `prefs`' "logLevel" and puts the window where
  // "log" in `winStates` says (hidden when nothing is stored there).
  WindowLog(logger& log, preferences& prefs, preferences& winStates, const QString& dataFolder);
  // Stores whether the window is shown (unless a close at quit stored it already), so the next
  // start shows it exactly when it was shown at quit.
  ~WindowLog() override;

  // The logLevel of each pop-up item, in item order.
  static constexpr std::array<int32_t, 5> levels = {0, 3, 4, 5, 6};
  // The item showing `logLevel`; 0 ("Off") for a level the pop-up does not hold.
  static int itemOfLevel(int32_t logLevel);

  // Selects the item of the stored "logLevel".
  void setup();

  // The handlers, as the controls call them.
  void clear_but_Action();
  void level_pop_Change(int item);

  logTextField* log_txt;
  QPushButton* clear_but;
  QComboBox* level_pop;
  QLabel* StaticText1;

  // The name of the log file in the data folder.
  const QString logFileName = QStringLiteral("log");

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Event_Open(const QString& dataFolder);
  void storeVisibility();

  logger& log;
  preferences& prefs;
  bool inSetup = false;
  bool visibilityStored = false;
};

}  // namespace quillet
