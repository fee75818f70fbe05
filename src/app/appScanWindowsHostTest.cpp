// The scan windows over the running program: the scan timer window shows and changes the
// schedule the program's scan timer follows, and New in the address list proposes the
// listener's own network.
#include <gtest/gtest.h>

#include "admin/WindowIPScanning.h"
#include "admin/WindowIPScanningList.h"
#include "admin/WindowScanTimer.h"
#include "admin/scanWindowsTestSupport.h"
#include "app/appTestSupport.h"
#include "core/ZQnetworking.h"
#include "transport/scanTimer.h"

namespace quillet {
namespace {

using appTests::fakePlatform;

TEST(appScanWindowsHost, theScanTimerWindowDrivesTheProgramsScanTimer) {
  fakePlatform platform;
  platform.seedNetworking();
  platform.seedIdentity("alpha");
  app a(platform);
  ASSERT_TRUE(a.Event_Open());
  ASSERT_FALSE(a.myScanTimer->isOn());

  a.showScanTimer();
  WindowScanTimer* w = WindowScanTimer::instance();
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->forceScan_chk->isChecked());
  w->forceScan_chk->click();
  w->timeUnit_popUp->setCurrentIndex(1);
  w->timeLength_txt->setText("3");
  w->set_but->click();
  int32_t length = 0;
  int32_t unit = 0;
  EXPECT_TRUE(a.myScanTimer->isOn());
  EXPECT_TRUE(a.myScanTimer->getValues(length, unit));
  EXPECT_EQ(length, 3);
  EXPECT_EQ(unit, 1);

  // Opened anew, the window reads the running schedule back.
  WindowScanTimer::closeInstance();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  a.showScanTimer();
  w = WindowScanTimer::instance();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->forceScan_chk->isChecked());
  EXPECT_EQ(w->timeLength_txt->text(), "3");
  EXPECT_EQ(w->timeUnit_popUp->currentText(), "hours");
  w->forceScan_chk->click();
  EXPECT_FALSE(a.myScanTimer->isOn());
  EXPECT_FALSE(ZQnetworking(platform.dataFolderPath()).get("scheduleScan").toBool());
}

TEST(appScanWindowsHost, newProposesTheListenersNetworkAndPort) {
  fakePlatform platform;
  const int32_t port = platform.seedNetworking();
  platform.seedIdentity("alpha");
  app a(platform);
  ASSERT_TRUE(a.Event_Open());
  QString rangeList;
  int32_t timeout = 2;
  int32_t maxConnections = 50;
  whenModalOf<WindowIPScanningList>([&](WindowIPScanningList& list) {
    whenModalOf<WindowIPScanning>([&](WindowIPScanning& range) {
      EXPECT_EQ(range.address_txt->text(), "127.0.0.1");  // the loopback listener's network
      EXPECT_EQ(range.port_txt->text(), QString::number(port));
      range.ok_but->click();
    });
    list.new_but->click();
    list.ok_but->click();
  });
  EXPECT_TRUE(WindowIPScanningList::init(nullptr, rangeList, timeout, maxConnections));
  EXPECT_EQ(rangeList, QStringLiteral("127.0.0.1-1:%1:t=").arg(port));
}

}  // namespace
}  // namespace quillet
