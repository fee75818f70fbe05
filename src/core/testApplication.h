#pragma once
// For tests only: timers and queued calls need an application object, and the test programs
// start from GoogleTest's own main. The first caller makes it; it lives until the program ends.
#include <QCoreApplication>

namespace quillet {

inline QCoreApplication& testApplication() {
  if (auto* existing = QCoreApplication::instance()) return *existing;
  static int argc = 1;
  static char name[] = "tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

}  // namespace quillet
