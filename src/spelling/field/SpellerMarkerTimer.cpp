/*
 * Queues finished check results and, at a timer tick, compares each with the field's present text
 * before marking it.
 */
#include "spelling/field/SpellerMarkerTimer.h"

#include "core/betaStuff.h"
#include "spelling/field/speller.h"

namespace quillet {

SpellerMarkerTimer::SpellerMarkerTimer(speller& field) : mySpeller(field) {
  timer.setInterval(500);
  QObject::connect(&timer, &QTimer::timeout, &timer,
                   betaStuff::guardedSlot([this] { Event_Action(); }));
}

void SpellerMarkerTimer::append(SpellerCorrections result) {
  corrections.push_back(std::move(result));
  timer.start();
}

void SpellerMarkerTimer::Event_Action() {
  if (corrections.empty()) return;
  while (!corrections.empty()) {
    const SpellerCorrections record = std::move(corrections.front());
    corrections.pop_front();
    const int32_t n = int32_t(record.text.size());
    // The comparison is made at the recorded offset, so typing before the stretch counts as a
    // change too: with "x" put before "the teh", the same seven places read "xthe te".
    if (mySpeller.text().mid(record.offset, n) == record.text) {
      mySpeller.markMisspelledWords(record.markRanges, record.offset, n);
      mySpeller.uncorrectedStart = record.offset + n;
    } else {
      mySpeller.startSpellCorrector(mySpeller.selStart());
    }
  }
  timer.stop();
}

}  // namespace quillet
