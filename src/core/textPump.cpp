/*
 * Moves a text from its source into the sink: each event-loop turn passes pieces for a short while
 * and queues the next turn, until the source gives an empty piece or the sink reports a failure.
 * Both ways lead through `end`, which calls `done`.
 */
#include "core/textPump.h"

#include <QElapsedTimer>
#include <QTimer>

#include "core/betaStuff.h"

namespace quillet {

textPump::textPump(std::unique_ptr<textSource> source, sink into, finish done)
    : source(std::move(source)), into(std::move(into)), done(std::move(done)) {
  whole = this->source ? this->source->size() : 0;
}

void textPump::start() {
  // With the pump as context, a queued turn is dropped when the pump is destroyed.
  QTimer::singleShot(0, this, betaStuff::guardedSlot([this] {
                       if (turn(false)) start();
                     }));
}

void textPump::runNow() { turn(true); }

bool textPump::turn(bool untilEnd) {
  if (ended) return false;
  QElapsedTimer clock;
  clock.start();
  // At least one piece moves per turn, however slow the sink.
  do {
    const QString piece = source ? source->next(kPieceChars) : QString();
    if (piece.isEmpty()) {
      end(QString());
      return false;
    }
    if (QString failed = into(piece); !failed.isEmpty()) {
      end(failed);
      return false;
    }
    put += piece.size();
  } while (untilEnd || clock.elapsed() < kTurnMs);
  return true;
}

void textPump::end(const QString& sinkFailure) {
  ended = true;
  const QString sourceFailure = source ? source->failure() : QString();
  source.reset();
  // Nothing of the pump is touched after `done`, which may destroy it.
  if (finish then = std::move(done)) then(sinkFailure, sourceFailure);
}

}  // namespace quillet
