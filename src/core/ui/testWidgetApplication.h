#pragma once
// For tests only: widgets need a QApplication, and the test programs start from GoogleTest's
// own main. The first caller makes it; it lives until the program ends.
#include <QApplication>

namespace quillet {

inline QApplication& testWidgetApplication() {
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    return *existing;
  }
  static int argc = 1;
  static char name[] = "ui_tests";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

}  // namespace quillet
