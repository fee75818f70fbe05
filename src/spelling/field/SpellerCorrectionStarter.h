#pragma once
// Checks a speller field to the end of its text once the user pauses: every 2000 ms, while it
// runs, it asks for a pass when the text changed since the last pass handed over its result and
// more than a second (60 ticks) has gone by without a change. The field starts it when it gains
// the focus and stops it when it loses it.
#include <QTimer>

namespace quillet {

class speller;

class SpellerCorrectionStarter {
 public:
  explicit SpellerCorrectionStarter(speller& field);
  SpellerCorrectionStarter(const SpellerCorrectionStarter&) = delete;
  SpellerCorrectionStarter& operator=(const SpellerCorrectionStarter&) = delete;

  void start() {
    if (mySpeller) timer.start();
  }
  void stop() { timer.stop(); }
  // Switches off for good and forgets the field.
  void close() {
    timer.stop();
    mySpeller = nullptr;
  }
  void Event_Action();

  QTimer timer;

 private:
  speller* mySpeller;
};

}  // namespace quillet
