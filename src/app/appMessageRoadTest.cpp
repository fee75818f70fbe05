#include <gtest/gtest.h>

#include <QTest>

#include "alerts/XJautoReplies.h"
#include "alerts/ZQzibBacks.h"
#include "alerts/incomingAlertWindow.h"
#include "app/QuilletMessenger.h"
#include "app/appMessageRoad.h"
#include "app/appShellHosts.h"
#include "app/appTestSupport.h"
#include "app/messageRoadFakes.h"
#include "core/ZQprefs.h"
#include "core/notifyParams.h"
#include "core/testApplication.h"
#include "core/testSettingsRecords.h"
#include "core/ui/uiTestApp.h"

namespace quillet {
namespace {

using roadFakes::arrival;

// The application's fake main window, taking arrivals as the real one does.
class arrivingMainWindow : public appTests::fakeMainWindow, public roadFakes::fakeMainWindow {
 public:
  explicit arrivingMainWindow(QStringList& journal) : appTests::fakeMainWindow(journal) {}
  void addMessageTextToTranscript(const QString& from, const QString& text, const QString& note,
                                  const list& recipients, double date) override {
    appTests::fakeMainWindow::addMessageTextToTranscript(from, text, note, recipients, date);
  }
  void addMessageToTranscript(std::shared_ptr<XJmessage> m) override {
    addMessageTextToTranscript(roadFakes::textOf(*m, "orig"), roadFakes::textOf(*m, "text"), "",
                               list(), 0);
  }
  void doHangup(std::shared_ptr<XJmessage> m) override {
    addMessageTextToTranscript(roadFakes::textOf(*m, "orig"), roadFakes::textOf(*m, "text"),
                               "Hang Up", list(), 0);
    roadFakes::fakeMainWindow::doHangup(m);
  }
};

// The application object with what the road reaches made by hand, and the road over it.
class appMessageRoadTest : public ::testing::Test {
 protected:
  appMessageRoadTest() {
    owner.prefs = std::make_unique<ZQprefs>(platform.storage());
    owner.autoReplies = std::make_unique<XJautoReplies>(platform.dataFolderPath());
    owner.theMainWin = std::make_unique<arrivingMainWindow>(platform.journal);
    owner.messenger->host = &wiring;
  }
  ~appMessageRoadTest() override {
    owner.alerts.clear();
    owner.autoReplyActiveWin.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // An arrival through the application's messenger, then the windows' turns that show it. (The
  // loop itself is not run: this messenger has no node to send an automatic reply with.)
  void receive(std::shared_ptr<XJmessage> message) {
    owner.messenger->XJreceiverClientReceiveMessage(message, "msg", false);
    wiring.road.showPendingArrivals();
  }
  QStringList transcript() const { return platform.journal.filter("main.transcript"); }

  // The stand-ins are widgets: the application object must be a QApplication, made first.
  struct widgetsFirst {
    widgetsFirst() { uiTestApp(); }
  } widgets;
  testSettingsRecords records;
  appTests::fakePlatform platform;
  app owner{platform};
  // The road is made with the messenger, as the start-up makes them.
  QuilletMessenger& messenger = makeMessenger();
  appMessageRoad wiring{owner, messenger};

 private:
  QuilletMessenger& makeMessenger() {
    const QString data = platform.dataFolderPath();
    QDir().mkpath(data);
    owner.messenger = std::make_shared<QuilletMessenger>(data, nullptr, nullptr, false, QString());
    return *owner.messenger;
  }
};

TEST_F(appMessageRoadTest, ArrivalsReachThePlainTranscriptThroughTheApplicationsMessenger) {
  owner.prefs->set("notifyAlert",
                   std::make_shared<notifyParams>(false, false, false, false, "", 0));
  receive(arrival("Ann", "alert", "hi"));           // new: answered in the main window
  receive(arrival("Ann", "alert", "still there"));  // continues the exchange
  receive(arrival("Ann", "hang", ""));              // closes it
  EXPECT_EQ(transcript(),
            (QStringList{"main.transcript Ann: hi", "main.transcript Ann: still there",
                         "main.transcript Ann: "}));
}

TEST_F(appMessageRoadTest, WhatArrivesBeforeTheMainWindowWaitsForIt) {
  auto window = std::move(owner.theMainWin);
  owner.prefs->set("notifyAlert",
                   std::make_shared<notifyParams>(false, false, false, false, "", 0));
  receive(arrival("Me", "ret", "Delivery Failed to Bob"));
  receive(arrival("Ann", "alert", "early"));
  EXPECT_TRUE(transcript().isEmpty());
  owner.theMainWin = std::move(window);
  wiring.road.mainWindowReady();
  ASSERT_TRUE(
      QTest::qWaitFor([this] { return wiring.road.pendingArrivalCount() == 0; }, kOutcomeWaitMs));
  EXPECT_EQ(transcript(), (QStringList{"main.transcript : ", "main.transcript Ann: early"}));
}

TEST_F(appMessageRoadTest, AlertsAndTheActiveReplyUseTheRealWindowsAndTheApplicationsFields) {
  receive(arrival("Bob", "alert", "lunch?", "7"));
  ASSERT_EQ(owner.alerts.size(), 1);
  EXPECT_EQ(incomingAlertWindow::openWindowsFrontToBack().size(), 1u);
  owner.alerts.value("7")->closeWindow();
  EXPECT_TRUE(owner.alerts.isEmpty());

  owner.autoReplies->set("Lunch", "Out");
  wiring.road.setAutoReplyActive("Lunch");
  EXPECT_EQ(owner.autoReplyActive, "Lunch");
  ASSERT_NE(owner.autoReplyActiveWin, nullptr);
  receive(arrival("Bob", "alert", "there?"));
  EXPECT_EQ(transcript().last(), "main.transcript : Out (AutoReply)");
}

TEST_F(appMessageRoadTest, OkInTheQuickReplyEditorHasTheMainWindowRebuildItsRow) {
  owner.zibBacks = std::make_unique<ZQzibBacks>(platform.dataFolderPath());
  int rebuilt = 0;
  owner.hosts->quickRepliesEdited = [&] { ++rebuilt; };
  auto handler = owner.hosts->makeZibBacksHandler();
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(handler->title(), "ZibBacks");
  handler->cancelled();
  EXPECT_EQ(rebuilt, 0);
  handler->finished();  // after OK has stored the list
  EXPECT_EQ(rebuilt, 1);
}

}  // namespace
}  // namespace quillet
