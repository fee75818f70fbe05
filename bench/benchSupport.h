#pragma once
// What the benchmark programs share: an event loop that sleeps between events, one figure a
// line, and a port free on several loopback addresses at once.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <memory>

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
