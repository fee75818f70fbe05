#pragma once
// For tests: the process's QCoreApplication, made on first use when the test program has none.
#include <QCoreApplication>

namespace quillet {

inline QCoreApplication& coreTestApp() {
  if (QCoreApplication* existing = QCoreApplication::instance()) return *existing;
  static int argc = 1;
  static char name[] = "core_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

}  // namespace quillet
