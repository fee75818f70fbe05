/*
 * Works off the queue with a zero-interval timer: append starts it, each timeout takes the oldest
 * word, stores its suggestions in the engine and ends its wait, and the timeout that empties the
 * queue stops it.
 */
#include "spelling/CorrectionsThread.h"

#include "core/betaStuff.h"
#include "spelling/SpellerCorrectionEngine.h"

namespace quillet {

CorrectionsThread::CorrectionsThread(SpellerCorrectionEngine& engine) : myEngine(engine) {
  turn.setInterval(0);
  QObject::connect(&turn, &QTimer::timeout, &turn, betaStuff::guardedSlot([this] { Event_Run(); }));
}

void CorrectionsThread::append(const QString& word) {
  words.append(word);
  if (!turn.isActive()) turn.start();
}

void CorrectionsThread::Event_Run() {
  if (words.isEmpty()) return turn.stop();
  const QString word = words.takeFirst();
  myEngine.corrections.insert(word, myEngine.spellCheck(word));
  myEngine.toBeCorrected.remove(word);
  if (words.isEmpty()) turn.stop();
}

}  // namespace quillet
