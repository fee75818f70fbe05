#pragma once
// Puts the results of finished passes on their field, every 500 ms while results wait: a result
// whose stretch still stands as it was checked is applied (its old marks cleared, its misspelled
// words marked) and moves the field's uncorrectedStart to its end; one whose stretch changed
// meanwhile is dropped and a new pass up to the caret is asked for. Owned by its field.
#include <QTimer>
#include <deque>

#include "spelling/field/SpellerCorrections.h"

namespace quillet {

class speller;

class SpellerMarkerTimer {
 public:
  explicit SpellerMarkerTimer(speller& field);
  SpellerMarkerTimer(const SpellerMarkerTimer&) = delete;
  SpellerMarkerTimer& operator=(const SpellerMarkerTimer&) = delete;

  // Queues a finished result and switches the timer on.
  void append(SpellerCorrections result);
  // One tick: applies or drops every waiting result, then switches the timer off.
  void Event_Action();

  speller& mySpeller;
  std::deque<SpellerCorrections> corrections;
  QTimer timer;
};

}  // namespace quillet
