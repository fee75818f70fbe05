#pragma once
// For tests: the process's QApplication, made on first use when the test program has none.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <memory>

namespace quillet {

// Ends the application when the tests end, while Qt's own globals are still there; a static
// application object would outlive them.
class uiTestEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { app.reset(); }
  std::unique_ptr<QApplication> app;
};

inline QApplication& uiTestApp() {
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
  static int argc = 1;
  static char name[] = "core_ui_tests";
  static char* argv[] = {name, nullptr};
  auto* environment = new uiTestEnvironment;  // owned by GoogleTest from here on
  ::testing::AddGlobalTestEnvironment(environment);
  environment->app = std::make_unique<QApplication>(argc, argv);
  return *environment->app;
}

// Runs `answer` on the first modal window once it is up, while the caller's modal loop runs.
// Gives up after a few seconds, so that a window that never comes fails the test, not the run.
template <typename Answer>
void whenModalShows(Answer answer) {
  auto* poll = new QTimer(&uiTestApp());
  auto tries = std::make_shared<int>(0);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, tries, answer] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal && ++*tries < 300) return;
    poll->deleteLater();
    poll->stop();
    if (modal) answer(modal);
  });
  poll->start(10);
}

}  // namespace quillet
