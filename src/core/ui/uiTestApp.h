#pragma once
// For the widget tests: the process's one QApplication, made on first use and kept until exit
// (a QApplication torn down among static destructors outlives what it needs).
#include <QApplication>

namespace quillet {

inline QApplication& uiTestApp() {
  static int argc = 1;
  static char name[] = "quillet_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance());
    return existing ? existing : new QApplication(argc, argv);
  }();
  return *app;
}

}  // namespace quillet
