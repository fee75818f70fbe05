// The alert and active-reply windows on the message road: what they send, answer and record
// reaches the road as the application's own operations would.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "alerts/XJautoReplies.h"
#include "alerts/ZQzibBacks.h"
#include "alerts/autoReplyActiveWindow.h"
#include "alerts/incomingAlertWindow.h"
#include "app/messageRoad.h"
#include "app/messageRoadFakes.h"
#include "core/testApplication.h"
#include "editing/editFieldUndoable.h"
#include "messages/attachmentsCatalog.h"
#include "messages/fileItem.h"
#include "widgets/YVbuttonGroup.h"

namespace quillet {
namespace {

using roadFakes::arrival;

// Runs a real messageRoad over a fake host, with the stores kept in the host's own folder. A test
// feeds messages in through arrive, works the window's widgets, then reads what the host recorded.
class alertWindowsRoadTest : public ::testing::Test {
 protected:
  alertWindowsRoadTest() {
    host.realWindows = &road;
    host.winStates = &states;
    host.zibBacks = &zibBacks;
    host.replies = &replies;
  }
  // The host is declared first and so destroyed last. Its windows are released here, and their
  // deferred deletions run, while the road and the stores they were given still exist.
  ~alertWindowsRoadTest() override {
    host.alerts.clear();
    host.autoReplyActiveWin.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // An arrival as the messenger hands it over, shown by the turns of the event loop.
  void arrive(std::shared_ptr<XJmessage> message) {
    road.handleMessageArrival(std::move(message));
    // A failed assertion leaves only this helper, not the test that called it, which is why tests
    // check the window for null afterwards.
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return road.pendingArrivalCount() == 0; }, kOutcomeWaitMs));
  }
  // Null when no alert is held under this id, or when the held one is of another class.
  incomingAlertWindow* alert(const QString& id) {
    return dynamic_cast<incomingAlertWindow*>(host.alerts.value(id).get());
  }

  roadFakes::host host;
  // Built from the host's messenger and fields, so it must stay declared after host.
  messageRoad road{host, host.messenger, host.fields()};
  preferences states{host.dir.path(), nullptr, "window states", "prefs", ""};
  ZQzibBacks zibBacks{host.dir.path()};
  XJautoReplies replies{host.dir.path()};
};

// "Ann" and "ann" count as one sender: the second text joins the first window, which stays filed
// under id "10", and the reply names "10" although "11" came later.
TEST_F(alertWindowsRoadTest, OneWindowPerSenderAndItsRepliesAnswerTheFirstMessage) {
  arrive(arrival("Ann", "alert", "lunch?", "10"));
  arrive(arrival("ann", "alert", "at one", "11"));
  ASSERT_EQ(host.alerts.size(), 1);
  incomingAlertWindow* w = alert("10");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Message->toPlainText(), "lunch?\n\nat one");
  EXPECT_EQ(w->ids().len(), 2);

  w->reply_txt->setText("yes");
  // The click sends and closes, emptying the table that held the window, so w must not be used
  // after it.
  w->send_but->click();
  ASSERT_EQ(host.sent.size(), 1u);
  EXPECT_EQ(host.sent[0].text, "yes");
  EXPECT_EQ(host.sent[0].recipients, QStringList{"Ann"});
  EXPECT_EQ(host.sent[0].extraKeys->lookup("ZQtype").toString(), "hang");
  EXPECT_EQ(host.sent[0].extraKeys->lookup("ZQinReplyTo").toString(), "10");
  EXPECT_FALSE(host.sent[0].extraKeys->HasKey("Mdelay"));
  EXPECT_TRUE(host.alerts.isEmpty());
  // The window has to leave the class's own list of open windows as well as the host's table.
  EXPECT_TRUE(incomingAlertWindow::openWindowsFrontToBack().empty());
  EXPECT_EQ(host.notifications.last(), "closing 0");
}

// Differs from a typed reply in its type: the quick reply goes out as "alert", where the send
// button gives "hang".
TEST_F(alertWindowsRoadTest, CtrlOneSendsTheFirstQuickReplyAsAnAlert) {
  arrive(arrival("Bob", "alert", "ready?", "20"));
  incomingAlertWindow* w = alert("20");
  ASSERT_NE(w, nullptr);
  w->show();
  w->activateWindow();
  // Waits for activation so that the key press does not depend on how soon the platform makes the
  // window active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(w, kOutcomeWaitMs));
  QTest::keyClick(w->reply_txt, Qt::Key_1, Qt::ControlModifier);
  ASSERT_EQ(host.sent.size(), 1u);
  EXPECT_EQ(host.sent[0].text, "Yes.");
  EXPECT_EQ(host.sent[0].extraKeys->lookup("ZQtype").toString(), "alert");
  EXPECT_EQ(host.sent[0].extraKeys->lookup("ZQinReplyTo").toString(), "20");
  EXPECT_TRUE(host.alerts.isEmpty());
}

TEST_F(alertWindowsRoadTest, AnsweringMovesTheMessageAndTheClipDetachesTheWell) {
  arrive(arrival("Bob", "alert", "call me"));
  // This arrival was given no id, and the window is looked up under "100", the id the fake then
  // uses.
  alert("100")->open_but->click();
  EXPECT_EQ(host.main.transcript, QStringList{"Bob: call me"});
  EXPECT_EQ(host.main.selected, QStringList{"Bob"});
  // The message carried no files, so opening it must move the text and select the sender without
  // asking for a detach.
  EXPECT_TRUE(host.main.detached.isEmpty());
  EXPECT_EQ(host.notifications.last(), "closing 1");
  EXPECT_TRUE(host.alerts.isEmpty());

  auto withFiles = arrival("Cy", "alert", "files", "30");
  withFiles->set("encs", std::make_shared<fileItem>(host.dir.filePath("nowhere")));
  withFiles->set("encsCat", std::make_shared<attachmentsCatalog>());
  // Cleared before the message with files arrives, so the road has no detacher to start through
  // it.
  road.startDetacher = nullptr;
  arrive(withFiles);
  incomingAlertWindow* w = alert("30");
  ASSERT_NE(w, nullptr);
  QTest::mouseClick(w->attachment, Qt::LeftButton);
  // The list holds exactly one entry, so the click asked for one detach; autoDetach must still be
  // off afterwards.
  EXPECT_EQ(host.main.detached, QStringList{"all 0"});
  EXPECT_FALSE(host.autoDetach);
  EXPECT_TRUE(host.alerts.isEmpty());
}

TEST_F(alertWindowsRoadTest, TheActiveReplyAnswersWithTheTextItsWindowHoldsNow) {
  road.setAutoReplyActive("Gone Home");
  auto* w = dynamic_cast<autoReplyActiveWindow*>(host.autoReplyActiveWin.get());
  ASSERT_NE(w, nullptr);
  // Changes only the window's field; the reply's name stays "Gone Home". The answer below carries
  // the new text with " (AutoReply)" added, so it is read when the message arrives.
  w->reply->setText("Back on Monday");
  arrive(arrival("Ann", "alert", "?"));
  ASSERT_EQ(host.sent.size(), 1u);
  EXPECT_EQ(host.sent[0].text, "Back on Monday (AutoReply)");
  EXPECT_TRUE(host.alerts.isEmpty());  // answered, not announced

  road.setAutoReplyActive("gone home");  // the same reply, another spelling: nothing changes
  // The same pointer shows that the window was not made anew, which would have lost the edited
  // text.
  EXPECT_EQ(host.autoReplyActiveWin.get(), w);
  EXPECT_EQ(w->replyText(), "Back on Monday");

  // Closing the window is also how the reply is switched off: both the name and the host's pointer
  // are cleared, so w is not used again.
  w->close();
  EXPECT_TRUE(host.autoReplyActive.isEmpty());
  EXPECT_EQ(host.autoReplyActiveWin, nullptr);
}

}  // namespace
}  // namespace quillet
