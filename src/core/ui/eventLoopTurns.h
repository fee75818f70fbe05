#pragma once
// For tests: how long the event loop is held at a time while something goes on by slices.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <functional>

namespace quillet::eventLoopTurns {

// The longest hold allowed by tests. The program's own bound is 50 ms. The sanitizers make the
// same work several times slower, and a machine busy with other builds slower again, so a build
// with them gets a bound twenty times wider: still far below what an unsliced text costs (a
// 1 MiB line held the loop for minutes, 3,000 links for half a minute).
#ifdef __SANITIZE_ADDRESS__
constexpr qint64 kLongestMs = 1000;
#else
constexpr qint64 kLongestMs = 50;
#endif

// Turns the event loop until `done` holds (at most `limit` turns), then a few turns more for the
// layout and painting Qt defers; returns the longest turn in milliseconds.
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
