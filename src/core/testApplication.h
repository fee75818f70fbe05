#pragma once
// For tests only: timers and queued calls need an application object, and the test programs
// start from GoogleTest's own main. The first caller makes it; it lives until the program ends.
#include <QCoreApplication>
#include <QElapsedTimer>

namespace quillet {

// How long a test waits for what it expects before it counts it as never coming. A wait ends as
// soon as what it waits for comes, so this is far beyond what anything takes on a machine busy
// with other work, where a turn of the event loop may take seconds.
inline constexpr int kOutcomeWaitMs = 60'000;

inline QCoreApplication& testApplication() {
  if (auto* existing = QCoreApplication::instance()) return *existing;
  static int argc = 1;
  static char name[] = "tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

// Turns the event loop for `ms`, so that the timers due meanwhile fire.
inline void runLoopFor(int ms) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (elapsed.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace quillet
