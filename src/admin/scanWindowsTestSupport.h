#pragma once
// For the scan windows' tests: a program side over a real networking store in a temporary
// folder, with a schedule and an own address of the test's choosing, and the driving of modal
// dialogs (and the alerts they open) from inside their modal loops.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

#include "admin/scanWindowsHost.h"
#include "core/ZQnetworking.h"
#include "core/testApplication.h"
#include "core/ui/uiTestApp.h"

namespace quillet {

class fakeScanWindowsHost : public scanWindowsHost {
 public:
  fakeScanWindowsHost() : store(std::make_unique<ZQnetworking>(folder.path())) { uiTestApp(); }
  preferences& networking() override { return *store; }
  QString localIPaddress() override { return ownAddress; }
  bool scanSchedule(int32_t& length, int32_t& unit) override {
    length = scheduleLength;
    unit = scheduleUnit;
    return scheduleOn;
  }
  // The store as its file holds it now.
  std::unique_ptr<ZQnetworking> reloaded() const {
    return std::make_unique<ZQnetworking>(folder.path());
  }

  QTemporaryDir folder;
  std::unique_ptr<ZQnetworking> store;
  QString ownAddress;
  bool scheduleOn = false;
  int32_t scheduleLength = 1000;
  int32_t scheduleUnit = -1;
};

// Runs `answer` on the first modal window of type T once it is up, while a modal loop runs.
// Gives up after kOutcomeWaitMs, so that a window that never comes fails the test, not the run.
// The answer holds the test's own locals: once that test has ended it is dropped unrun, as a
// window of the same kind in a later test is not the one it was meant for.
template <typename T>
void whenModalOf(std::function<void(T&)> answer) {
  auto* poll = new QTimer(&uiTestApp());
  auto tries = std::make_shared<int>(0);
  const ::testing::TestInfo* owner = ::testing::UnitTest::GetInstance()->current_test_info();
  QObject::connect(poll, &QTimer::timeout, poll, [poll, tries, answer, owner] {
    if (::testing::UnitTest::GetInstance()->current_test_info() != owner) {
      poll->stop();
      poll->deleteLater();
      return;
    }
    T* modal = dynamic_cast<T*>(QApplication::activeModalWidget());
    if (!modal && ++*tries < kOutcomeWaitMs / 10) return;
    poll->stop();
    poll->deleteLater();
    EXPECT_TRUE(modal) << "no modal window came";
    if (modal) answer(*modal);
  });
  poll->start(10);
}

// While it lives, closes every alert box that comes up and writes its text down.
class alertCloser {
 public:
  alertCloser() {
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      seen << box->text();
      box->defaultButton()->click();
    });
    timer.start();
  }
  QStringList seen;

 private:
  QTimer timer;
};

}  // namespace quillet
