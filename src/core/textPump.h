#pragma once
// Hands a text from a source to a sink a piece at a time, on turns of the event loop: each turn
// works for a few milliseconds and yields, so that arriving messages are answered meanwhile
// however long the text, and only a piece of it is ever in memory.
//
// `done` is called once, on a later turn, with what failed: the sink's failure (the text did not
// all go in; nothing more is given to it) and the source's (part of the text could not be read:
// the sink got what could be). Both empty when all went. `done` may destroy the pump. Destroying
// the pump first stops it without calling `done`. Event-loop thread only.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "core/textSource.h"

namespace quillet {

class textPump : public QObject {
 public:
  // Takes one piece; the empty text when it went, else why it did not.
  using sink = std::function<QString(const QString& piece)>;
  using finish = std::function<void(const QString& sinkFailure, const QString& sourceFailure)>;

  textPump(std::unique_ptr<textSource> source, sink into, finish done);
  // Begins on the next turn of the loop.
  void start();
  // Works through all of it now, without turning the loop, and calls `done` before returning
  // (for a text known to be short).
  void runNow();
  // The characters given to the sink so far, and in all.
  qsizetype given() const { return put; }
  qsizetype size() const { return whole; }

  // The most characters taken at once, and how long a turn works.
  static constexpr qsizetype kPieceChars = 256 * 1024;
  static constexpr int kTurnMs = 8;

 private:
  // One turn; true while more remains.
  bool turn(bool untilEnd);
  void end(const QString& sinkFailure);

  std::unique_ptr<textSource> source;
  sink into;
  finish done;
  qsizetype put = 0;
  qsizetype whole = 0;
  bool ended = false;
};

}  // namespace quillet
