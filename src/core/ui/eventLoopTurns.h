#pragma once
// For tests: what the event loop does at a time while something goes on by slices.
//
// A turn is counted in the work that bounds its time, the characters of a document it changes
// (put in, taken out or restyled: Qt lays out what changed), never in milliseconds: a machine
// busy with other work makes any turn as slow as it likes, and the benchmarks time the turns.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTextDocument>
#include <algorithm>
#include <functional>
#include <utility>

#include "core/ui/slicedTextInserter.h"

namespace quillet::eventLoopTurns {

// The most characters one slice of slicedTextInserter changes, whatever the text: what it puts in
// before it stops, the piece that takes it past kSliceChars, and the break it adds to each piece
// it cuts where there is no blank.
inline constexpr qsizetype kSliceMost =
    slicedTextInserter::kSliceChars + slicedTextInserter::kPieceLimit +
    slicedTextInserter::kSliceChars / slicedTextInserter::kUnbrokenPiece + 1;

// Counts the characters of a document changed since it was last asked.
class changedCharacters {
 public:
  explicit changedCharacters(QTextDocument& doc)
      : connection(QObject::connect(
            &doc, &QTextDocument::contentsChange,
            [this](int, int removed, int added) { count += std::max(removed, added); })) {}
  ~changedCharacters() { QObject::disconnect(connection); }
  changedCharacters(const changedCharacters&) = delete;
  changedCharacters& operator=(const changedCharacters&) = delete;

  qsizetype take() { return std::exchange(count, 0); }

 private:
  qsizetype count = 0;
  QMetaObject::Connection connection;
};

// What the turns of the event loop changed of a document: the most in one turn, and how many
// turns changed anything.
struct work {
  qsizetype most = 0;
  int slices = 0;
};

// Turns the event loop until `done` holds (at most `limit` turns), then a few turns more for the
// layout and painting Qt defers; returns what each turn changed of `changed`'s document. What
// was changed before the first turn is left for the caller to take.
inline work untilDone(changedCharacters& changed, const std::function<bool()>& done,
                      int limit = 1'000'000) {
  work seen;
  int after = 20;
  for (int turn = 0; turn < limit && after > 0; ++turn) {
    if (done()) --after;
    QCoreApplication::processEvents();
    if (const qsizetype n = changed.take(); n > 0) {
      seen.most = std::max(seen.most, n);
      ++seen.slices;
    }
  }
  return seen;
}

// Turns the event loop until `done` holds (at most `limit` turns), then a few turns more for the
// layout and painting Qt defers; returns the longest turn in milliseconds, a figure to print
// beside a failure, never one to hold a test to.
inline qint64 longestUntil(const std::function<bool()>& done, int limit = 1'000'000) {
  qint64 longest = 0;
  int after = 20;
  for (int turn = 0; turn < limit && after > 0; ++turn) {
    if (done()) --after;
    QElapsedTimer timer;
    timer.start();
    QCoreApplication::processEvents();
    longest = std::max(longest, timer.elapsed());
  }
  return longest;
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
