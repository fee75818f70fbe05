#include "spelling/field/SpellerCorrectorThread.h"

#include <QElapsedTimer>
#include <QTimer>

#include "core/betaStuff.h"
#include "spelling/field/speller.h"
#include "spelling/spellerWords.h"

namespace quillet {

void SpellerCorrectorThread::correct(int32_t end) {
  endPos = end;
  // The field owns this pass and outlives every turn it schedules.
  QTimer::singleShot(0, &mySpeller, betaStuff::guardedSlot([this] { Event_Run(); }));
}

void SpellerCorrectorThread::Event_Run() {
  // The copy is taken when the pass begins, not when it was asked for.
  const QString text = mySpeller.text();
  mySpeller.uncorrectedStart = spellerWords::wordStart(text, mySpeller.uncorrectedStart);
  const int32_t n = endPos - mySpeller.uncorrectedStart;
  corrections.offset = mySpeller.uncorrectedStart;
  corrections.text = n > 0 ? text.mid(mySpeller.uncorrectedStart, n) : QString();
  scanned = 0;
  slice();
}

void SpellerCorrectorThread::slice() {
  const int32_t end = int32_t(corrections.text.size()) + 1;
  QElapsedTimer spent;
  spent.start();
  const qint64 budget = mySpeller.sliceMilliseconds;
  scanned = mySpeller.engine.findMisspelledWordsUntil(
      corrections.text, scanned, end, corrections.markRanges,
      [&spent, budget] { return spent.elapsed() >= budget; });
  if (scanned <= end) {
    QTimer::singleShot(0, &mySpeller, betaStuff::guardedSlot([this] { slice(); }));
    return;
  }
  mySpeller.passEnded(std::move(corrections));  // may end this object: nothing follows
}

}  // namespace quillet
