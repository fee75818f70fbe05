#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "app/WindowARactiveStandIn.h"
#include "app/WindowAlertStandIn.h"
#include "app/messageRoad.h"
#include "app/messageRoadFakes.h"
#include "core/preferencesOrdered.h"

namespace quillet {
namespace {

using roadFakes::arrival;

class standInTest : public ::testing::Test {
 protected:
  standInTest() { host.realWindows = &road; }
  ~standInTest() override {
    // The windows hold a reference to the road, so they are let go while it still exists. Letting
    // go only posts a deferred delete, and no event loop runs here to carry it out, so it is sent
    // by hand; otherwise a window would stay in the static front-to-back list for the next test.
    host.alerts.clear();
    host.autoReplyActiveWin.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The host must be declared before the road, which is built from it and has to be destroyed
  // first.
  roadFakes::host host;
  messageRoad road{host, host.fields()};
};

TEST_F(standInTest, AlertGathersOneSendersMessagesAsPlainTextAndRepliesToTheFirst) {
  road.handleMessageArrival(arrival("Ann", "alert", "<b>lunch?</b>", "10"));
  road.handleMessageArrival(arrival("Ann", "alert", "at one", "11"));
  ASSERT_EQ(host.alerts.size(), 1);
  // Both messages share the window filed under the first one's id, so there is nothing to find
  // under "11".
  auto* window = static_cast<WindowAlertStandIn*>(host.alerts.value("10").get());
  // The tags must survive: text taken as markup would read back as "lunch?" without them.
  EXPECT_EQ(window->conversation->toPlainText(), "<b>lunch?</b>\nat one");
  EXPECT_EQ(window->ids().len(), 2);

  window->reply->setText("yes");
  window->doSend();
  ASSERT_EQ(host.sent.size(), 1u);
  EXPECT_EQ(host.sent[0].recipients, QStringList{"Ann"});
  EXPECT_EQ(host.sent[0].extraKeys->lookup("ZQinReplyTo").toString(), "10");
  EXPECT_TRUE(host.alerts.isEmpty());  // sending closes it, and closing takes it out
  // The window object still awaits its deferred delete here, so the list is empty because closed
  // windows are skipped, not because the destructor has run.
  EXPECT_TRUE(WindowAlertStandIn::openWindowsFrontToBack().empty());
}

TEST_F(standInTest, AnsweringMovesTheMessageToTheMainWindow) {
  road.handleMessageArrival(arrival("Bob", "alert", "call me"));
  auto* window = static_cast<WindowAlertStandIn*>(host.alerts.value("100").get());
  window->doAnswer();
  EXPECT_EQ(host.main.transcript, QStringList{"Bob: call me"});
  EXPECT_EQ(host.main.selected, QStringList{"Bob"});
  EXPECT_EQ(host.notifications.last(), "closing 1");
  EXPECT_TRUE(host.alerts.isEmpty());
}

TEST_F(standInTest, ActiveReplyWindowGivesItsTextAndEndsTheReplyWhenClosed) {
  preferencesOrdered replies(host.dir.path(), "AutoReplies");
  replies.set("Lunch", "Out for lunch");
  host.replies = &replies;
  road.setAutoReplyActive("Lunch");
  auto* window = dynamic_cast<WindowARactiveStandIn*>(host.autoReplyActiveWin.get());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), "The Lunch AutoReply is currently active");
  // Differs from the stored "Out for lunch", so the reply checked below can only have come from
  // the window's own field.
  window->reply->setPlainText("Back soon");
  road.handleMessageArrival(arrival("Ann", "alert", "?"));
  EXPECT_EQ(host.sent.at(0).text, "Back soon (AutoReply)");

  window->close();
  EXPECT_TRUE(host.autoReplyActive.isEmpty());
  EXPECT_EQ(host.autoReplyActiveWin, nullptr);
}

}  // namespace
}  // namespace quillet
