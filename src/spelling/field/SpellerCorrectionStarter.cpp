/*
 * Polls the field from a repeating timer and asks for a check up to the text's end once typing has
 * paused.
 */
#include "spelling/field/SpellerCorrectionStarter.h"

#include "core/betaStuff.h"
#include "spelling/field/speller.h"

namespace quillet {

SpellerCorrectionStarter::SpellerCorrectionStarter(speller& field) : mySpeller(&field) {
  timer.setInterval(2000);
  QObject::connect(&timer, &QTimer::timeout, &timer,
                   betaStuff::guardedSlot([this] { Event_Action(); }));
}

void SpellerCorrectionStarter::Event_Action() {
  if (!mySpeller) return;
  const int64_t now = mySpeller->clock.ticks();
  // A pause of exactly 60 ticks still waits, and startSpellCorrector ignores the request while a
  // pass is running.
  if (mySpeller->lastSpellCheck < mySpeller->lastTextChange && now - mySpeller->lastTextChange > 60)
    mySpeller->startSpellCorrector(int32_t(mySpeller->text().size()));
}

}  // namespace quillet
