#pragma once
// "Confirm Quit": asks before the program quits whether to quit, to hide instead (messages go on
// arriving) or to cancel, and can be told never to ask again. Unanswered, it answers Quit by
// itself after 15 seconds. One window per quit request.
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <cstdint>
#include <functional>

namespace quillet {

class preferences;

class WindowQuitOptions : public QDialog {
 public:
  enum : int32_t { cancelAnswer = 0, quitAnswer = 1, hideAnswer = 2 };

  // `prefs` is the main settings store, where "Don't ask again" writes "quitOptions". `hideApp`
  // hides the program for Just Hide (the platform's by default).
  explicit WindowQuitOptions(preferences& prefs, std::function<void()> hideApp = {});

  // Shows the window modally and gives the answer: 0 Cancel, 1 Quit, 2 Just Hide.
  int32_t init();
  void doQuit();

  int32_t ok = cancelAnswer;

  QLabel* Canvas1;
  QPushButton* justHide_but;
  QPushButton* Quit_but;
  QCheckBox* dontAsk_chk;
  QPushButton* cancel_but;
  QLabel* StaticText1;
  QTimer* Timer1;

  void justHide_but_Action();
  void dontAsk_chk_Action();
  void cancel_but_Action();

 protected:
  void reject() override { cancel_but_Action(); }

 private:
  preferences& prefs;
  std::function<void()> hideApp;
};

}  // namespace quillet
