#include <gtest/gtest.h>

#include <QTest>

#include "admin/WindowScanTimer.h"
#include "admin/scanWindowsTestSupport.h"
#include "core/prefsClient.h"

namespace quillet {
namespace {

// Writes down every change the store tells, as the scan timer would hear it.
class scheduleListener : public prefsClient {
 public:
  void prefChanged(const QString& key, const variant& newValue, const variant&) override {
    heard << key + "=" + newValue.toString();
  }
  QStringList heard;
};

class WindowScanTimerTest : public ::testing::Test {
 protected:
  WindowScanTimerTest() {
    for (const char* key : {"scheduleScan", "scheduleScanTimelength", "scheduleScanTimeUnit"})
      host.store->registerPrefClient(listener, key);
  }
  ~WindowScanTimerTest() override {
    WindowScanTimer::closeInstance();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    host.store->unregisterPrefClientAll(listener);
  }
  // What the store's file holds for the three keys.
  QString stored() const {
    auto file = host.reloaded();
    return file->get("scheduleScan").toString() + " " +
           file->get("scheduleScanTimelength").toString() + " " +
           file->get("scheduleScanTimeUnit").toString();
  }

  fakeScanWindowsHost host;
  scheduleListener listener;
};

// The window shows the scan timer's schedule: nothing to edit while it is off; the length and
// unit, enabled, while it runs. Begin is disabled either way until the user changes something.
TEST_F(WindowScanTimerTest, opensShowingTheTimersSchedule) {
  WindowScanTimer off(host);
  EXPECT_FALSE(off.forceScan_chk->isChecked());
  EXPECT_EQ(off.timeLength_txt->text(), "");
  EXPECT_EQ(off.timeUnit_popUp->currentText(), "minutes");
  EXPECT_FALSE(off.timeLength_txt->isEnabled());
  EXPECT_FALSE(off.timeUnit_popUp->isEnabled());
  EXPECT_FALSE(off.set_but->isEnabled());

  host.scheduleOn = true;
  host.scheduleLength = 2;
  host.scheduleUnit = 1;
  WindowScanTimer on(host);
  EXPECT_TRUE(on.forceScan_chk->isChecked());
  EXPECT_EQ(on.timeLength_txt->text(), "2");
  EXPECT_EQ(on.timeUnit_popUp->currentText(), "hours");
  EXPECT_TRUE(on.timeLength_txt->isEnabled());
  EXPECT_TRUE(on.timeUnit_popUp->isEnabled());
  EXPECT_FALSE(on.set_but->isEnabled());
  EXPECT_EQ(on.windowTitle(), "Scan Timer");
  EXPECT_TRUE(listener.heard.isEmpty());  // opening writes nothing
}

// Begin takes 1 to 59 minutes, 1 to 23 hours and 1 to 27 days.
TEST_F(WindowScanTimerTest, beginFollowsTheBoundsOfEachUnit) {
  host.scheduleOn = true;
  host.scheduleLength = 5;
  host.scheduleUnit = 0;
  WindowScanTimer w(host);
  struct row {
    int unit;
    const char* length;
    bool enabled;
  };
  const row rows[] = {
      {0, "", false},   {0, "0", false},
      {0, "1", true},   {0, "59", true},
      {0, "60", false}, {1, "23", true},
      {1, "24", false}, {2, "27", true},
      {2, "28", false}, {2, "99999999999", false},
      {0, "30", true},  {1, "30", false},  // switching the unit alone disables it
  };
  for (const row& r : rows) {
    w.timeUnit_popUp->setCurrentIndex(r.unit);
    w.timeLength_txt->setText(r.length);
    EXPECT_EQ(w.set_but->isEnabled(), r.enabled) << r.unit << " " << r.length;
  }
  w.timeLength_txt->setText("");
  w.timeLength_txt->setFocus();
  QTest::keyClicks(w.timeLength_txt, "1x5.");
  EXPECT_EQ(w.timeLength_txt->text(), "15");
}

// Begin applies the schedule at once (the scan timer is told, the file saved), every time it is
// pressed; unchecking stops scheduled scans at once and keeps the length and unit; checking
// again stores nothing and leaves Begin disabled until the length or unit changes.
TEST_F(WindowScanTimerTest, beginAndUncheckingApplyAtOnce) {
  WindowScanTimer w(host);
  w.forceScan_chk->click();
  EXPECT_TRUE(listener.heard.isEmpty());
  EXPECT_FALSE(w.set_but->isEnabled());
  w.timeUnit_popUp->setCurrentIndex(1);
  w.timeLength_txt->setText("2");
  ASSERT_TRUE(w.set_but->isEnabled());
  w.set_but->click();
  EXPECT_EQ(listener.heard.join(" ").toStdString(),
            "scheduleScan=True scheduleScanTimelength=2 scheduleScanTimeUnit=1");
  EXPECT_EQ(stored().toStdString(), "True 2 1");
  EXPECT_TRUE(host.store->get("scheduleScanTimelength").isDouble());
  w.set_but->click();
  EXPECT_EQ(listener.heard.size(), 6);
  EXPECT_TRUE(w.set_but->isEnabled());

  listener.heard.clear();
  w.forceScan_chk->click();
  EXPECT_EQ(listener.heard.join(" ").toStdString(), "scheduleScan=False");
  EXPECT_EQ(stored().toStdString(), "False 2 1");
  EXPECT_FALSE(w.timeLength_txt->isEnabled());
  EXPECT_FALSE(w.timeUnit_popUp->isEnabled());
  EXPECT_FALSE(w.set_but->isEnabled());

  w.forceScan_chk->click();
  EXPECT_EQ(listener.heard.size(), 1);
  EXPECT_TRUE(w.timeLength_txt->isEnabled());
  EXPECT_FALSE(w.set_but->isEnabled());
  w.timeLength_txt->setText("3");
  EXPECT_TRUE(w.set_but->isEnabled());

  // Closing without Begin stores nothing.
  w.close();
  EXPECT_EQ(listener.heard.size(), 1);
  EXPECT_EQ(stored().toStdString(), "False 2 1");
}

// One window at a time: asking again brings the open one; closing it ends it, and the next one
// reads the schedule anew.
TEST_F(WindowScanTimerTest, oneWindowAtATime) {
  WindowScanTimer& first = WindowScanTimer::showFor(host);
  EXPECT_TRUE(first.isVisible());
  first.timeLength_txt->setText("9");
  EXPECT_EQ(&WindowScanTimer::showFor(host), &first);
  EXPECT_EQ(WindowScanTimer::instance(), &first);
  first.close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(WindowScanTimer::instance(), nullptr);
  host.scheduleOn = true;
  host.scheduleLength = 4;
  host.scheduleUnit = 2;
  WindowScanTimer& second = WindowScanTimer::showFor(host);
  EXPECT_EQ(second.timeLength_txt->text(), "4");
  EXPECT_EQ(second.timeUnit_popUp->currentText(), "days");
}

}  // namespace
}  // namespace quillet
