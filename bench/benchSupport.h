#pragma once
// What the benchmark programs share: an event loop that sleeps between events, the longest turn
// of the event loop, one figure a line, a port free on several loopback addresses at once, and two
// nodes meeting, enciphered or not.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "directory/XJdestinationList.h"
#include "transport/XJencryptionStandard.h"
#include "transport/XJnode.h"
#include "transport/XJnodeClient.h"
#include "transport/XJsenderClient.h"

namespace quillet::benchSupport {

// Runs the event loop as a program would, sleeping between events (a timer wakes it to check the
// deadline), until `done` or `ms` have passed.
template <class Condition>
bool spinUntil(Condition done, int ms) {
  QDeadlineTimer deadline(ms);
  QTimer tick;
  tick.start(10);
  while (!done() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return done();
}

// Turns the event loop until `done` holds (at most `limit` turns), then a few turns more for the
// layout and painting Qt defers; returns the longest turn in milliseconds.
inline qint64 longestTurnUntil(const std::function<bool()>& done, int limit = 1'000'000) {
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

// Pings `ip` from `node`, again every half second, until the peer `name` there is available;
// false when it has not answered within ten seconds.
inline bool meet(XJnode& node, const QString& ip, const QString& name) {
  return spinUntil(
      [&] {
        QString label;
        node.sendPing(ip, 0, label);
        return spinUntil([&] { return node.destinations->isAvailable(name); }, 500);
      },
      10000);
}

// Gives the standard cipher, keyed with `passPhrase`, for the openers of enciphering peers.
struct passPhraseClient : XJnodeClient {
  explicit passPhraseClient(QString passPhrase) : passPhrase(std::move(passPhrase)) {}
  std::shared_ptr<XJencryption> XJnodeClientMakeCrypter(const QString& type,
                                                        QString& error) override {
    if (type == "std") return std::make_shared<XJencryptionStandard>(passPhrase);
    error = "unknown encryption type";
    return nullptr;
  }
  QString passPhrase;
};

// "<name>: <value> <unit>" on a line of its own.
inline void figure(const char* name, double value, const char* unit) {
  std::printf("%s: %.1f %s\n", name, value, unit);
  std::fflush(stdout);
}

// Counts the outcomes of sends, failures apart, and keeps the last error.
struct outcomes : XJsenderClient {
  void XJsenderClientFinished(XJsendConn*, const QString&, const QString&,
                              const QString& e) override {
    ++finished;
    if (!e.isEmpty()) {
      ++failed;
      lastError = e;
    }
  }
  void XJsenderClientStarting(XJsendConn*, const QString&, const QString&) override {}
  int64_t finished = 0;
  int64_t failed = 0;
  QString lastError;
};

}  // namespace quillet::benchSupport
