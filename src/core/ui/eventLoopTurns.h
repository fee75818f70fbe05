#pragma once
// For tests: what the event loop does at a time while something goes on by slices.
//
// A turn is counted in the work that bounds its time, the characters of a document it changes
// (put in, taken out or restyled: Qt lays out what changed) and the characters it reads of any
// document, never in milliseconds: a machine busy with other work makes any turn as slow as it
// likes, and the benchmarks time the turns.
//
// Reads are counted where Qt gives a document's text to its callers (a block's text, a
// document's or a cursor's plain text): the definitions below stand in for Qt's own in a test
// program and hand each call on to them. Qt's own layout reads the blocks inside its library and
// is not counted: what it lays out is what changed.
#include <dlfcn.h>

#include <QCoreApplication>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <functional>
#include <utility>

#include "core/ui/slicedTextInserter.h"

namespace quillet::eventLoopTurns {

// The most characters a turn may change and read: what Qt puts in and lays out well within the
// 50 ms for which a person does not notice a program held. On an ordinary machine, 24 Ki
// characters put in by pieces of a thousand, unbroken or full of links, take about 15 ms of
// processor time, 25 at worst.
inline constexpr qsizetype kTurnMost = 24 * 1024;

// Characters given out by the readers of documents since the program started.
inline qsizetype charactersRead = 0;

// Qt's own definition of the reader named `name`, as a function of the object it reads.
template <typename Object>
auto qtReader(const char* name) {
  return reinterpret_cast<QString (*)(const Object*)>(dlsym(RTLD_NEXT, name));
}

// `text`, counted as read.
inline QString counted(QString text) {
  charactersRead += text.size();
  return text;
}

// Counts the characters of a document changed, and those read of any document, since it was
// last asked.
class charactersWorked {
 public:
  explicit charactersWorked(QTextDocument& doc)
      : connection(QObject::connect(
            &doc, &QTextDocument::contentsChange,
            [this](int, int removed, int added) { changed += std::max(removed, added); })),
        readAtTake(charactersRead) {}
  ~charactersWorked() { QObject::disconnect(connection); }
  charactersWorked(const charactersWorked&) = delete;
  charactersWorked& operator=(const charactersWorked&) = delete;

  qsizetype take() {
    const qsizetype read = charactersRead - std::exchange(readAtTake, charactersRead);
    return std::exchange(changed, 0) + read;
  }

 private:
  qsizetype changed = 0;
  QMetaObject::Connection connection;
  qsizetype readAtTake;
};

// While it lives, slicedTextInserter's slices are timed on a clock that never moves: each is as
// large as the fastest machine makes it, where only the characters it has put in stop it.
class stoppedSliceClock {
 public:
  stoppedSliceClock() {
    slicedTextInserter::sliceClock = [] { return qint64{0}; };
  }
  ~stoppedSliceClock() { slicedTextInserter::sliceClock = was; }
  stoppedSliceClock(const stoppedSliceClock&) = delete;
  stoppedSliceClock& operator=(const stoppedSliceClock&) = delete;

 private:
  qint64 (*const was)() = slicedTextInserter::sliceClock;
};

// What the turns of the event loop changed and read: the most in one turn, and how many turns
// did anything.
struct work {
  qsizetype most = 0;
  int slices = 0;
};

// Turns the event loop until `done` holds (at most `limit` turns), then a few turns more for the
// layout and painting Qt defers; returns what each turn changed and read, counted by `worked`.
// What was done before the first turn (the caller takes it first, if it counts), and what the
// test does between turns, `done` included, is not counted.
inline work untilDone(charactersWorked& worked, const std::function<bool()>& done,
                      int limit = 1'000'000) {
  work seen;
  int after = 20;
  for (int turn = 0; turn < limit && after > 0; ++turn) {
    if (done()) --after;
    worked.take();
    QCoreApplication::processEvents();
    if (const qsizetype n = worked.take(); n > 0) {
      seen.most = std::max(seen.most, n);
      ++seen.slices;
    }
  }
  return seen;
}

// Turns the event loop until `done` holds (at most `limit` turns), then a few turns more for the
// layout and painting Qt defers.
inline void turnUntil(const std::function<bool()>& done, int limit = 1'000'000) {
  int after = 20;
  for (int turn = 0; turn < limit && after > 0; ++turn) {
    if (done()) --after;
    QCoreApplication::processEvents();
  }
}

// The texts that held the program: `size` letters without a blank or a line break, and
// `links` links ("www.ab.cd ", ten characters each).
inline QString unbrokenLine(qsizetype size) {
  QString line(size, u'x');
  for (qsizetype i = 0; i < size; ++i) line[i] = QChar(char16_t(u'a' + i % 26));
  return line;
}
inline QString manyLinks(int links) { return QStringLiteral("www.ab.cd ").repeated(links); }

}  // namespace quillet::eventLoopTurns

// Qt's readers of a document's text, counted (see above). Weak, so that every test source that
// includes this may define them and the program takes one.
[[gnu::weak]] QString QTextBlock::text() const {
  using namespace quillet::eventLoopTurns;
  static const auto qt = qtReader<QTextBlock>("_ZNK10QTextBlock4textEv");
  return counted(qt(this));
}
[[gnu::weak]] QString QTextDocument::toPlainText() const {
  using namespace quillet::eventLoopTurns;
  static const auto qt = qtReader<QTextDocument>("_ZNK13QTextDocument11toPlainTextEv");
  return counted(qt(this));
}
[[gnu::weak]] QString QTextDocument::toRawText() const {
  using namespace quillet::eventLoopTurns;
  static const auto qt = qtReader<QTextDocument>("_ZNK13QTextDocument9toRawTextEv");
  return counted(qt(this));
}
[[gnu::weak]] QString QTextCursor::selectedText() const {
  using namespace quillet::eventLoopTurns;
  static const auto qt = qtReader<QTextCursor>("_ZNK11QTextCursor12selectedTextEv");
  return counted(qt(this));
}
