#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/messageRoad.h"
#include "app/messageRoadFakes.h"
#include "core/iconText.h"
#include "core/testApplication.h"
#include "directory/XJdestinationList.h"
#include "directory/XJdestinationStatusClient.h"
#include "messages/XJenvelope.h"
#include "messages/attachmentsCatalog.h"
#include "messages/fileItem.h"
#include "messages/textSpill.h"

namespace quillet {
namespace {

using roadFakes::arrival;

class messageRoadTest : public ::testing::Test {
 protected:
  QStringList keysOf(const Dictionary& d) {
    QStringList keys;
    for (qsizetype i = 0; i < d.Count(); ++i) keys << d.Key(i) + "=" + d.ValueAt(i).toString();
    return keys;
  }

  // An arrival as the messenger hands it over, then the windows' turns that show it.
  void arrive(std::shared_ptr<XJmessage> message) {
    road.handleMessageArrival(std::move(message));
    road.showPendingArrivals();
  }

  roadFakes::host host;
  messageRoad road{host, host.messenger, host.fields()};
};

// --- sending ---------------------------------------------------------------------------------

TEST_F(messageRoadTest, SendAddsTheApplicationHeadersAsAsked) {
  QImage icon(16, 16, QImage::Format_ARGB32);
  icon.fill(Qt::red);
  struct sendCase {
    const char* type;
    const char* inReplyTo;
    double delay;
    bool withIcon;
    bool isAutoReply;
    QStringList keys;
    bool sound;
  };
  const std::vector<sendCase> cases = {
      {"alert", "", 0, false, false, {"ZQtype=alert"}, true},
      {"hang", "", -5, false, false, {"ZQtype=hang"}, true},
      {"alert",
       "77",
       3900000000.5,
       true,
       false,
       {"ZQtype=alert", "ZQinReplyTo=77", "Mdelay=3900000000.5", "Micon"},
       true},
      {"hang", "", 0, false, true, {"ZQtype=hang", "ZQisAutoReply=True"}, false},
  };
  for (const sendCase& c : cases) {
    host.sent.clear();
    host.sounds.clear();
    outgoingMessage message{c.type, "hello"};
    message.recipients.append("Ann");
    message.inReplyTo = c.inReplyTo;
    message.icon = c.withIcon ? &icon : nullptr;
    message.delay = c.delay;
    message.isAutoReply = c.isAutoReply;
    road.send(message);
    ASSERT_EQ(host.sent.size(), 1u) << c.type;
    const auto& mail = host.sent[0];
    QStringList keys = keysOf(*mail.extraKeys);
    for (QString& k : keys)
      if (k.startsWith("Micon=")) {
        EXPECT_EQ(k.size(), 6 + iconText::kTextLength);
        EXPECT_TRUE(k.startsWith("Micon=FF0000"));
        k = "Micon";
      }
    EXPECT_EQ(keys, c.keys) << c.type << " " << c.inReplyTo;
    EXPECT_EQ(mail.text, "hello");
    EXPECT_EQ(mail.recipients, QStringList{"Ann"});
    EXPECT_EQ(mail.folderAfterSend, 0);
    EXPECT_EQ(host.sounds, c.sound ? QStringList{"send"} : QStringList{});
  }
}

TEST_F(messageRoadTest, ReplyMarksTheAnsweredEnvelopeBeforeTheSend) {
  auto envelope = std::make_shared<XJenvelope>("42", "Ann", 3900000000.0, "hi", 1, false);
  host.envelopes.set("42", envelope);
  host.onSend = [&](const roadFakes::sentMail&) {
    EXPECT_EQ(host.envelopes.get("42").as<XJenvelope>()->status, "5");
    EXPECT_EQ(host.refreshedRows, QStringList{"42"});
  };
  outgoingMessage answer{"alert", "yes"};
  answer.inReplyTo = "42";
  road.send(answer);
  ASSERT_EQ(host.sent.size(), 1u);

  // An identifier the store does not know changes nothing but is still sent.
  host.onSend = nullptr;
  answer.inReplyTo = "43";
  road.send(answer);
  EXPECT_EQ(host.refreshedRows, QStringList{"42"});
  EXPECT_EQ(host.sent[1].extraKeys->lookup("ZQinReplyTo").toString(), "43");
}

TEST_F(messageRoadTest, SendsInOneTickProposeDistinctIdentifiersThatAreNotStored) {
  host.envelopes.set("99999999999999", std::make_shared<XJenvelope>());
  for (int i = 0; i < 3; ++i) road.send({"alert", "x"});
  ASSERT_EQ(host.sent.size(), 3u);
  EXPECT_NE(host.sent[0].id, host.sent[1].id);
  EXPECT_NE(host.sent[1].id, host.sent[2].id);
  for (const auto& mail : host.sent) EXPECT_FALSE(host.envelopes.defined(mail.id));
}

// --- arrival and notification with the default settings ----------------------------------------

TEST_F(messageRoadTest, MessageFromAnUnselectedSenderOpensAnAlert) {
  arrive(arrival("Ann", "alert", "lunch?"));
  EXPECT_EQ(host.sounds, QStringList{"Quillet New 90"});
  EXPECT_EQ(host.attention, 1);
  ASSERT_EQ(host.alertWindows.size(), 1u);
  EXPECT_EQ(host.alerts.count("100"), 1);
  EXPECT_EQ(host.notifications, QStringList{"0 1 1"});
  EXPECT_TRUE(host.main.transcript.isEmpty());  // the alert shows it, not the transcript
  EXPECT_TRUE(host.main.selected.isEmpty());

  // A second message of the sender extends the same window.
  arrive(arrival("ann", "alert", "at one?", "101"));
  ASSERT_EQ(host.alertWindows.size(), 1u);
  EXPECT_EQ(host.alertWindows[0]->conversation, (QStringList{"lunch?", "at one?"}));
  EXPECT_EQ(host.alertWindows[0]->title, "3900000000");
  EXPECT_EQ(host.alertWindows[0]->idList.len(), 2);
  EXPECT_EQ(host.attention, 1);  // one request is pending already
}

TEST_F(messageRoadTest, MessageFromASelectedSenderContinuesTheTranscript) {
  host.main.selected = {"Ann"};
  arrive(arrival("Ann", "alert", "lunch?"));
  EXPECT_EQ(host.main.transcript, QStringList{"Ann: lunch?"});
  EXPECT_EQ(host.sounds, QStringList{"Quillet Continue 75"});
  EXPECT_EQ(host.attention, 1);
  EXPECT_TRUE(host.alertWindows.empty());

  host.attention = 0;
  host.inBackground = false;
  arrive(arrival("Ann", "alert", "again"));
  EXPECT_EQ(host.attention, 0);  // the user is looking already
}

TEST_F(messageRoadTest, HangUps) {
  // Without text, from a selected sender: the hang-up and its sound, nothing else.
  host.main.selected = {"Ann"};
  arrive(arrival("Ann", "hang", ""));
  EXPECT_EQ(host.main.transcript, QStringList{"Ann:  [Hang Up]"});
  EXPECT_EQ(host.sounds, QStringList{"Quillet Hang Up 75"});
  EXPECT_TRUE(host.alertWindows.empty());
  EXPECT_EQ(host.attention, 0);

  // With text, from someone not selected: the hang-up, then announced as a new message.
  host.sounds.clear();
  arrive(arrival("Bob", "HANG", "Away (AutoReply)", "7"));
  EXPECT_EQ(host.main.transcript.last(), "Bob: Away (AutoReply) [Hang Up]");
  EXPECT_EQ(host.sounds, QStringList{"Quillet New 90"});
  EXPECT_EQ(host.alertWindows.size(), 1u);

  // The same without alert windows: answered in the main window, and shown there once.
  host.prefs.set("notifyAlert",
                 std::make_shared<notifyParams>(false, true, false, true, "Quillet New", 90));
  host.main.transcript.clear();
  arrive(arrival("Cy", "hang", "Gone home (AutoReply)", "8"));
  EXPECT_EQ(host.main.transcript, QStringList{"Cy: Gone home (AutoReply) [Hang Up]"});
  EXPECT_EQ(host.main.selected, QStringList{"Cy"});
  EXPECT_EQ(host.alertWindows.size(), 1u);
}

TEST_F(messageRoadTest, NewMessageThatOpensTheApplicationIsAnsweredInTheMainWindow) {
  host.prefs.set("notifyAlert",
                 std::make_shared<notifyParams>(false, true, true, false, "Quillet New", 90));
  arrive(arrival("Ann", "alert", "come over"));
  EXPECT_EQ(host.notifications, QStringList{"1 0 0"});
  EXPECT_EQ(host.attention, 0);  // icon with open asks no attention
  EXPECT_EQ(host.main.transcript, QStringList{"Ann: come over"});
  EXPECT_EQ(host.main.selected, QStringList{"Ann"});
  EXPECT_TRUE(host.sounds.isEmpty());
}

TEST_F(messageRoadTest, AlertsDuringTheStartUpWaitForItsEnd) {
  host.startingUp = true;
  host.prefs.set("notifyMail", std::make_shared<notifyParams>(false, false, true, false, "", 0));
  host.main.selected = {"Bob"};
  arrive(arrival("Ann", "alert", "one", "1"));
  arrive(arrival("Bob", "alert", "two", "2"));  // asks to come forward
  EXPECT_TRUE(host.alertWindows.empty());
  EXPECT_TRUE(host.notifications.isEmpty());
  EXPECT_EQ(host.alertsToDeliver.size(), 1u);
  EXPECT_TRUE(host.bringToFront);

  host.startingUp = false;
  road.deliverHeldAlerts();
  ASSERT_EQ(host.alertWindows.size(), 1u);
  EXPECT_EQ(host.alertWindows[0]->from(), "Ann");
  EXPECT_EQ(host.notifications, QStringList{"1 1 1"});
}

TEST_F(messageRoadTest, ArrivalsBeforeTheMainWindowAreHeldInOrder) {
  host.hasMainWindow = false;
  host.main.selected = {"Ann"};
  arrive(arrival("Ann", "alert", "first"));
  road.queueReturnedNote("Delivery Failed to Bob");
  arrive(arrival("Ann", "alert", "second"));
  QCoreApplication::processEvents();
  EXPECT_TRUE(host.sounds.isEmpty());
  EXPECT_EQ(road.pendingArrivalCount(), 3u);
  host.hasMainWindow = true;
  road.mainWindowReady();
  ASSERT_TRUE(QTest::qWaitFor([&] { return road.pendingArrivalCount() == 0; }, kOutcomeWaitMs));
  EXPECT_EQ(host.main.transcript,
            (QStringList{"Ann: first", ":  [Delivery Failed to Bob]", "Ann: second"}));
  road.mainWindowReady();
  QCoreApplication::processEvents();
  EXPECT_EQ(host.main.transcript.size(), 3);
}

TEST_F(messageRoadTest, ArrivalsAreShownOnLaterTurnsInOrderAfterTheAutomaticReplyWent) {
  road.setAutoReplyActive("Lunch");
  road.handleMessageArrival(arrival("Ann", "alert", "there?", "1"));
  road.queueReturnedNote("Delivery Failed to Cy");
  road.setAutoReplyActive("");
  host.main.selected = {"Bob"};
  road.handleMessageArrival(arrival("Bob", "alert", "lunch?", "2"));
  road.handleMessageArrival(arrival("Bob", "hang", "", "3"));
  road.handleMessageArrival(arrival("Dee", "alert", "hello", "4"));
  // Decided and sent while the arrival was handled; nothing of the windows yet.
  ASSERT_EQ(host.sent.size(), 1u);
  EXPECT_EQ(host.sent[0].recipients, QStringList{"Ann"});
  EXPECT_TRUE(host.main.transcript.isEmpty());
  EXPECT_TRUE(host.sounds.isEmpty());
  EXPECT_TRUE(host.alertWindows.empty());

  ASSERT_TRUE(QTest::qWaitFor([&] { return road.pendingArrivalCount() == 0; }, kOutcomeWaitMs));
  EXPECT_EQ(host.main.transcript,
            (QStringList{"Ann: there?", "Me: Out until noon (AutoReply)",
                         ":  [Delivery Failed to Cy]", "Bob: lunch?", "Bob:  [Hang Up]"}));
  EXPECT_EQ(host.sounds,
            (QStringList{"Quillet Continue 75", "Quillet Hang Up 75", "Quillet New 90"}));
  ASSERT_EQ(host.alertWindows.size(), 1u);
  EXPECT_EQ(host.alertWindows[0]->from(), "Dee");
}

// A sender whose text still waits to be shown is refused more, before anything of it is kept;
// a colleague is taken meanwhile, and the sender again once his text has been shown.
TEST_F(messageRoadTest, ASenderWhoseTextWaitsIsRefusedMoreUntilItIsShown) {
  const QString flood(4 * arrivalBacklog::kSenderLimit, u'x');
  auto first = arrival("Ann", "alert", flood, "1");
  ASSERT_TRUE(road.refusalOf(*first).isEmpty());
  road.handleMessageArrival(first);
  EXPECT_FALSE(road.refusalOf(*arrival("Ann", "alert", flood, "2")).isEmpty());
  EXPECT_FALSE(road.refusalOf(*arrival("ann", "alert", "and this", "3")).isEmpty());
  auto colleague = arrival("Bob", "alert", "lunch?", "4");
  ASSERT_TRUE(road.refusalOf(*colleague).isEmpty());
  road.handleMessageArrival(colleague);
  ASSERT_TRUE(QTest::qWaitFor([&] { return road.pendingArrivalCount() == 0; }, kOutcomeWaitMs));
  EXPECT_EQ(road.backlog().total(), 0);
  EXPECT_TRUE(road.refusalOf(*arrival("Ann", "alert", flood, "2")).isEmpty());
}

// Received text that the disk has no room for waits in memory; until a file takes it again,
// everyone's next message is refused rather than kept.
TEST_F(messageRoadTest, WhileTheDiskHasNoRoomForReceivedTextEveryoneIsRefused) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  int64_t free = 0;
  textSpill spill(dir.filePath("received"));
  spill.memoryLimit = 100;
  spill.freeBytes = [&](const QString&) { return free; };
  auto colleague = arrival("Bob", "alert", "lunch?", "1");
  spill.append(QString(50, u'a'));
  EXPECT_TRUE(road.refusalOf(*colleague).isEmpty());
  spill.append(QString(200, u'b'));
  ASSERT_TRUE(spill.overflowing());
  EXPECT_EQ(road.refusalOf(*colleague), messageRoad::diskFullRefusal);
  EXPECT_EQ(road.refusalOf(*arrival("Ann", "alert", "x", "2")), messageRoad::diskFullRefusal);
  // Room again: the next answer takes the message, and the text waiting went to the file.
  free = int64_t{1} << 40;
  EXPECT_TRUE(road.refusalOf(*colleague).isEmpty());
  EXPECT_FALSE(spill.overflowing());
  EXPECT_LE(spill.inMemory(), 100);
}

// Received text whose file cannot be made for another reason than a full disk (its name taken,
// its folder gone) waits in memory too, and everyone is refused meanwhile; the writer is told
// that, not that the disk is full, which making room would not mend. Once the file can be made
// the next message is taken.
TEST_F(messageRoadTest, AFileThatCannotBeMadeForAnotherReasonHasARefusalOfItsOwn) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString taken = dir.filePath("taken");
  const struct {
    const char* name;
    QString file;
    int64_t free;
    const char* refusal;
  } cases[] = {
      {"its name taken", taken, int64_t{1} << 40, messageRoad::fileTroubleRefusal},
      {"its folder gone", dir.filePath("gone/received"), int64_t{1} << 40,
       messageRoad::fileTroubleRefusal},
      {"the disk full", dir.filePath("roomless"), 0, messageRoad::diskFullRefusal},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(QFile(taken).open(QIODevice::WriteOnly));
    int64_t free = c.free;
    textSpill spill(c.file);
    spill.memoryLimit = 100;
    spill.freeBytes = [&](const QString&) { return free; };
    spill.append(QString(200, u'b'));
    ASSERT_TRUE(spill.overflowing());
    EXPECT_EQ(road.refusalOf(*arrival("Bob", "alert", "lunch?", "1")).toStdString(), c.refusal);
    EXPECT_EQ(road.refusalOf(*arrival("Ann", "alert", "x", "2")).toStdString(), c.refusal);
    ASSERT_TRUE(QFile::remove(taken));
    ASSERT_TRUE(QDir(dir.path()).mkpath("gone"));
    free = int64_t{1} << 40;
    EXPECT_TRUE(road.refusalOf(*arrival("Bob", "alert", "lunch?", "1")).isEmpty());
    EXPECT_FALSE(spill.overflowing());
    ASSERT_TRUE(QDir(dir.filePath("gone")).removeRecursively());
  }
}

// What one writer's text takes once kept (the transcript's unarchived share, his alert window,
// his arrivals still queued) has a bound, counted in UTF-8 bytes: past it he is refused while a
// colleague is taken, and archiving or closing his window lets him in again. A writer with
// nothing kept is taken whatever his message's size.
TEST_F(messageRoadTest, AWriterPastHisKeptShareIsRefusedWhileAColleagueIsTaken) {
  host.prefs.set("keptTextLimitMB", 1);
  const qint64 limit = 1024 * 1024;
  const QString refused = QString::fromLatin1(messageRoad::keptTextRefusal);
  const auto refusal = [&](const char* from, const QString& text) {
    return road.refusalOf(*arrival(from, "alert", text, "9"));
  };
  const QString small(200'000, u'x');
  EXPECT_TRUE(refusal("Ann", QString(3 * limit, u'x')).isEmpty());  // nothing kept

  // The transcript keeps 900 KiB of his: 100,000 "é" are 200,000 bytes, too many.
  host.main.unarchived["ann"] = 900 * 1024;
  EXPECT_EQ(refusal("ANN", QString(100'000, u'\u00e9')), refused);
  EXPECT_TRUE(refusal("Ann", QString(100'000, u'x')).isEmpty());
  EXPECT_TRUE(refusal("Bob", small).isEmpty());
  host.main.unarchived.clear();  // archived
  EXPECT_TRUE(refusal("Ann", small).isEmpty());

  // His alert window keeps 900 KiB.
  arrive(arrival("Ann", "alert", "hi", "1"));
  ASSERT_EQ(host.alertWindows.size(), 1u);
  host.alertWindows[0]->kept = 900 * 1024;
  host.alertWindows[0]->onClose = [&](auto* w) { road.alertClosed(w, false); };
  EXPECT_EQ(refusal("Ann", small), refused);
  EXPECT_TRUE(refusal("Bob", small).isEmpty());
  host.alertWindows[0]->closeWindow();
  EXPECT_TRUE(refusal("Ann", small).isEmpty());

  // 900 KiB of his still wait in the arrival queue.
  host.hasMainWindow = false;
  road.handleMessageArrival(arrival("Ann", "alert", QString(900 * 1024, u'x'), "2"));
  EXPECT_EQ(refusal("Ann", small), refused);
  EXPECT_TRUE(refusal("Bob", small).isEmpty());
  host.hasMainWindow = true;
  road.showPendingArrivals();  // shown: the window that took it counts it from now on
  EXPECT_TRUE(refusal("Ann", small).isEmpty());

  // While the program closes nobody is taken.
  road.closing = true;
  EXPECT_EQ(refusal("Bob", "hi"), QString::fromLatin1(messageRoad::closingRefusal));
  road.closing = false;
  EXPECT_TRUE(refusal("Bob", "hi").isEmpty());
}

TEST_F(messageRoadTest, TwoThousandSendersOpenAtMostThirtyTwoAlertWindowsAndLoseNothing) {
  // Alert windows without an attention request of their own: the one asked for comes from the
  // limit.
  host.prefs.set("notifyAlert", std::make_shared<notifyParams>(true, false, false, false, "", 0));
  const int senders = 2000;
  auto sender = [&](int i) {
    road.handleMessageArrival(arrival(QString("User %1").arg(i), "alert", QString("text %1").arg(i),
                                      QString::number(1000 + i)));
  };
  for (int i = 0; i < messageRoad::maxAlertWindows; ++i) sender(i);
  road.showPendingArrivals();
  EXPECT_EQ(host.attention, 0);
  for (int i = messageRoad::maxAlertWindows; i < senders; ++i) sender(i);
  // A further message of a sender whose window is open still joins that window.
  road.handleMessageArrival(arrival("User 5", "alert", "more", "5000"));
  road.showPendingArrivals();
  ASSERT_EQ(host.alertWindows.size(), size_t(messageRoad::maxAlertWindows));
  EXPECT_EQ(host.alerts.size(), messageRoad::maxAlertWindows);
  QStringList seen = host.main.transcript;
  for (const auto& window : host.alertWindows)
    for (const QString& text : window->conversation) seen << window->from() + ": " + text;
  EXPECT_EQ(seen.size(), senders + 1);
  for (int i = 0; i < senders; ++i)
    EXPECT_TRUE(seen.contains(QString("User %1: text %1").arg(i))) << i;
  EXPECT_TRUE(seen.contains("User 5: more"));
  EXPECT_EQ(host.attention, 1);  // requested once, and pending

  // Once a window closes, the next new sender gets one again.
  host.alertWindows[0]->onClose = [&](auto* w) { road.alertClosed(w, false); };
  host.alertWindows[0]->closeWindow();
  arrive(arrival("Newcomer", "alert", "hi", "6000"));
  EXPECT_EQ(host.alertWindows.back()->from(), "Newcomer");
}

TEST_F(messageRoadTest, CloseAllAlertsEmptiesTheAlertsAndCanKeepTheirMessages) {
  for (auto* sender : {"Ann", "Bob"}) arrive(arrival(sender, "alert", "hi", QString(sender) + "1"));
  for (auto& w : host.alertWindows) w->onClose = [&](auto* w) { road.alertClosed(w, false); };
  road.closeAllAlerts(true);
  EXPECT_TRUE(host.alerts.isEmpty());
  EXPECT_EQ(host.attention, 0);  // closing an alert ends the attention request
  EXPECT_EQ(host.notifications.filter("closing").size(), 2);
  QStringList transcript = host.main.transcript;
  transcript.sort();
  EXPECT_EQ(transcript, (QStringList{"Ann: hi", "Bob: hi"}));
  for (auto& w : host.alertWindows) EXPECT_TRUE(w->closed);
}

// --- answering ---------------------------------------------------------------------------------

TEST_F(messageRoadTest, AnswerSelectsTheSenderAndWithTheSettingTheOtherRecipients) {
  host.prefs.set("selectAllRecipients", true);
  road.answer(arrival("C", "alert", "hi", "1", "A;me;B"));
  EXPECT_EQ(host.main.selected, (QStringList{"C", "A", "B"}));
  road.answer(arrival("C", "alert", "hi", "1", ""));
  EXPECT_EQ(host.main.selected, QStringList{"C"});
  host.prefs.set("selectAllRecipients", false);
  road.answer(arrival("C", "alert", "hi", "1", "A;B"));
  EXPECT_EQ(host.main.selected, QStringList{"C"});
}

TEST_F(messageRoadTest, AnswerShowsAHiddenSenderAgain) {
  struct refreshes : XJdestinationStatusClient {
    void destinationStatusChanged(const QString&, const QString&) override {}
    void destinationStatusRefresh(XJdestinationList&, const QString& name) override {
      heard << name;
    }
    QStringList heard;
  } client;
  XJdestinationList users(host.dir.filePath("users"), host.dir.filePath("deleted"),
                          host.dir.filePath("notes"), nullptr);
  users.registerDestinationStatusClient(&client);
  users.addTCPIP("Ann", "127.0.0.2", true, "linux", "5.0", "", true);
  users.changeData("Ann", "h", "1", "");
  host.users = &users;
  road.answer(arrival("Ann", "alert", "hi"));
  EXPECT_EQ(users.getDestination("Ann")->getData("h"), "");
  EXPECT_TRUE(client.heard.contains(""));         // the whole list refreshes
  road.answer(arrival("Nobody", "alert", "hi"));  // unknown sender: selected, nothing else
  EXPECT_EQ(host.main.selected, QStringList{"Nobody"});
  users.unregisterDestinationStatusClient(&client);
}

// --- automatic replies -------------------------------------------------------------------------

TEST_F(messageRoadTest, AutomaticReplyAnswersWithAMarkedHangUpAndAnnouncesNothing) {
  road.setAutoReplyActive("Lunch");
  arrive(arrival("Ann", "alert", "there?"));
  ASSERT_EQ(host.sent.size(), 1u);
  const auto& reply = host.sent[0];
  EXPECT_EQ(reply.recipients, QStringList{"Ann"});
  EXPECT_EQ(reply.text, "Out until noon (AutoReply)");
  EXPECT_EQ(keysOf(*reply.extraKeys), (QStringList{"ZQtype=hang", "ZQisAutoReply=True"}));
  EXPECT_EQ(host.main.transcript, (QStringList{"Ann: there?", "Me: Out until noon (AutoReply)"}));
  EXPECT_TRUE(host.sounds.isEmpty());
  EXPECT_TRUE(host.alertWindows.empty());
  EXPECT_EQ(host.attention, 0);

  // The user's edit of the window's text is what goes out next time.
  host.reply->text = "Back at two";
  arrive(arrival("Bob", "alert", "?"));
  EXPECT_EQ(host.sent[1].text, "Back at two (AutoReply)");
}

TEST_F(messageRoadTest, AutomaticReplyIgnoresHangUpsAndOtherReplies) {
  road.setAutoReplyActive("Lunch");
  arrive(arrival("Ann", "hang", ""));
  EXPECT_EQ(host.main.transcript, QStringList{"Ann: "});
  EXPECT_TRUE(host.sounds.isEmpty());  // no hang-up sound either

  auto theirs = arrival("Bob", "hang", "Away (AutoReply)");
  theirs->set("ZQisAutoReply", true);
  arrive(theirs);
  EXPECT_TRUE(host.sent.empty());
  EXPECT_EQ(host.alertWindows.size(), 1u);  // announced as usual
}

TEST_F(messageRoadTest, TwoPeersWithAutomaticRepliesDoNotAnswerEachOther) {
  roadFakes::host otherHost;
  messageRoad other(otherHost, otherHost.messenger, otherHost.fields());
  road.setAutoReplyActive("Lunch");
  other.setAutoReplyActive("Meeting");
  // Each peer's send arrives at the other, as the messenger would deliver it, a bounded number
  // of times so that a loop shows as a count, not a hang.
  int deliveries = 0;
  auto wire = [&](messageRoad& to, const QString& from) {
    return [&to, &deliveries, from](const roadFakes::sentMail& mail) {
      if (++deliveries > 10) return;
      auto m = arrival(from, mail.extraKeys->lookup("ZQtype").toString(), mail.text,
                       QString::number(deliveries));
      for (qsizetype i = 0; i < mail.extraKeys->Count(); ++i)
        m->set(mail.extraKeys->Key(i), mail.extraKeys->ValueAt(i));
      to.handleMessageArrival(m);
    };
  };
  host.onSend = wire(other, "Me");
  otherHost.onSend = wire(road, "Ann");

  outgoingMessage hello{"alert", "hello"};
  hello.recipients.append("Ann");
  road.send(hello);
  EXPECT_EQ(deliveries, 2);  // the message and one automatic reply
  EXPECT_EQ(otherHost.sent.size(), 1u);
  EXPECT_EQ(host.sent.size(), 1u);
}

TEST_F(messageRoadTest, AttachmentsAreUnpackedWhetherOrNotAReplyAnswers) {
  std::vector<QString> started;
  road.startDetacher = [&](std::shared_ptr<attachmentsCatalog>, const QString& bundle,
                           detacherClient* client) {
    started.push_back(bundle);
    client->finished(bundle, nullptr, bundle + "f");
  };
  auto withFiles = [](const QString& sender, bool catalog) {
    auto m = arrival(sender, "alert", "files");
    m->set("encs", std::make_shared<fileItem>("/tmp/att/1"));
    if (catalog) m->set("encsCat", std::make_shared<attachmentsCatalog>());
    return m;
  };
  arrive(withFiles("Bob", false));  // no catalog: nothing to unpack
  EXPECT_TRUE(started.empty());
  road.setAutoReplyActive("Lunch");
  arrive(withFiles("Ann", true));
  EXPECT_EQ(started, std::vector<QString>{"/tmp/att/1"});
  EXPECT_EQ(host.main.well, QStringList{"/tmp/att/1"});
  EXPECT_TRUE(host.main.wellVisible);
  EXPECT_EQ(host.sent.size(), 1u);
}

TEST_F(messageRoadTest, AHandledMessageLetsGoOfItsFullCatalog) {
  // The unpacking takes the whole catalog; the message, which an alert window keeps, holds
  // only what shows its items once the unpacking is through with the rest.
  road.startDetacher = [&](std::shared_ptr<attachmentsCatalog>, const QString& bundle,
                           detacherClient* client) {
    client->finished(bundle, nullptr, bundle + "f");
  };
  // The real alert window keeps a copy of the message of its own.
  for (const bool realWindows : {false, true}) {
    SCOPED_TRACE(realWindows ? "real alert window" : "fake alert window");
    host.realWindows = realWindows ? &road : nullptr;
    auto full = std::make_shared<attachmentsCatalog>();
    full->unserialize("count.2:name0.YQ==:size0.3:modified0.1:name1.Yg==:folderID1.0");
    std::weak_ptr<attachmentsCatalog> watched = full;
    auto m = arrival(realWindows ? "Bob" : "Ann", "alert", "files");
    m->set("encs", std::make_shared<fileItem>("/tmp/att/1"));
    m->set("encsCat", std::move(full));
    arrive(m);
    EXPECT_TRUE(watched.expired());
    EXPECT_TRUE(m->hasAttachments());
    auto kept = m->get("encsCat").as<attachmentsCatalog>();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->serialize(), "count.2:name0.YQ==");
  }
}

TEST_F(messageRoadTest, SettingTheActiveReply) {
  road.setAutoReplyActive("");  // none active: nothing
  EXPECT_EQ(host.replyWindowsMade, 0);
  road.setAutoReplyActive("Lunch");
  road.setAutoReplyActive("lunch");  // already active: nothing
  EXPECT_EQ(host.reply->shows, 1);
  road.setAutoReplyActive("Meeting");  // the same window switches
  EXPECT_EQ(host.replyWindowsMade, 1);
  EXPECT_EQ(host.reply->shownName, "Meeting");
  EXPECT_EQ(host.autoReplyActive, "Meeting");
  road.setAutoReplyActive("");
  EXPECT_EQ(host.autoReplyActiveWin, nullptr);
  EXPECT_TRUE(host.autoReplyActive.isEmpty());
}

}  // namespace
}  // namespace quillet
