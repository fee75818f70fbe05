// Messengers on real nodes talking over loopback: delivery, waiting for a recipient, return to
// sender and a refusing peer.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <limits>

#include "core/fakeTickClock.h"
#include "core/testApplication.h"
#include "core/testLog.h"
#include "messages/messagesTestSupport.h"
#include "messaging/messengerTestSupport.h"
#include "transport/XJnode.h"
#include "transport/XJsendConn.h"
#include "transport/XJstuff.h"
#include "transport/connectionMakers.h"

namespace quillet {
namespace {

class messengerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testApplication();
    XJstuff::XJNinitializeNetworking(&log.log);
    clockShift() = 0;
    port = freePortOn({"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"});
    ASSERT_GT(port, 0);
    ann = std::make_unique<messengerPeer>("Ann", "127.0.0.2", port);
    bee = std::make_unique<messengerPeer>("Bee", "127.0.0.3", port);
    ann->knows(*ann);
    ann->knows(*bee);
    bee->knows(*ann);
    ASSERT_TRUE(spinUntil([&] { return ann->server->listenerIP && bee->server->listenerIP; }));
  }
  void TearDown() override {
    bee.reset();
    ann.reset();
    clockShift() = 0;
    XJstuff::XJNinitializeNetworking(nullptr);
  }
  // Ann sends `text` of kind `type` to `to` with `folderAfterSend`; the message's id.
  QString annSends(const QString& text, const QString& to, const QString& type = "mail",
                   int32_t folderAfterSend = 0) {
    auto extras = std::make_shared<Dictionary>();
    extras->set("ZQtype", type);
    const QString id = QString::number(++nextId);
    ann->messenger->sendAsync(id, text, names(to), nullptr, nullptr, extras, folderAfterSend);
    return id;
  }
  QStringList logLines() const { return log.lines(); }
  // `name` at `address` takes Ann's connections and never answers.
  void silentPeer(QTcpServer& listener, const QString& name, const QString& address) {
    ASSERT_TRUE(listener.listen(QHostAddress(address), port));
    ann->node->destinations->addTCPIP(name, address, true, "linux", "5.0", "", true);
  }
  // Whether Ann still has a send of message `id` to `name` running.
  bool stillSending(const QString& id, const QString& name) const {
    for (const auto& conn : ann->node->sendQ)
      if (conn && conn->msgID == id && conn->destName == name) return true;
    return false;
  }
  // The last message filed in Ann's "In" folder; null when there is none.
  std::shared_ptr<XJmessage> annFiled() {
    std::shared_ptr<XJmessage> last;
    auto walk = ann->messenger->iterateEnvelopes();
    std::shared_ptr<XJenvelope> e;
    while (walk->nextEnvelope(e))
      if (e && e->folderID == 1) last = ann->messenger->messages->getM(e->id);
    return last;
  }
  // The messages filed in Bee's "In" folder.
  QStringList beeInbox() {
    QStringList texts;
    auto walk = bee->messenger->iterateEnvelopes();
    std::shared_ptr<XJenvelope> envelope;
    while (walk->nextEnvelope(envelope))
      if (envelope && envelope->folderID == 1)
        texts << bee->messenger->messages->getM(envelope->id)->get("text").toString();
    return texts;
  }

  testLog log{5};
  int32_t port = 0;
  int nextId = 1000;
  std::unique_ptr<messengerPeer> ann;
  std::unique_ptr<messengerPeer> bee;
};

TEST_F(messengerTest, AMessageIsDeliveredLoggedAndFiledOrDropped) {
  // Folder 0 after sending: gone from the sender's stores once delivered.
  const QString id = annSends("Subject: Lunch\rat noon", "Bee");
  ASSERT_TRUE(spinUntil([&] { return beeInbox().size() == 1; }));
  EXPECT_EQ(beeInbox().first(), "Subject: Lunch\rat noon");
  ASSERT_TRUE(spinUntil([&] { return !ann->messenger->envelopes->defined(id); }));
  EXPECT_FALSE(ann->messenger->messages->defined(id));
  EXPECT_FALSE(ann->messenger->expirationQueue->contains(id));
  EXPECT_EQ(ann->client.calls, QStringList({"deleted " + id + " 2", "added " + id + " 2",
                                            "changed " + id + " 11", "deleted " + id + " 2"}));
  EXPECT_TRUE(logLines().contains("Message to Bee queued"));
  EXPECT_TRUE(logLines().contains("Message to Bee delivered"));

  // Bee's own delivery filed it in "In", unread, from Ann, subject without its prefix.
  auto envelope = bee->messenger->getEnvelope(id);
  ASSERT_TRUE(envelope);
  EXPECT_EQ(envelope->status, "0");
  EXPECT_EQ(envelope->who, "Ann");
  EXPECT_EQ(envelope->subject, "Lunch");
  EXPECT_FALSE(envelope->sentByMe);
  EXPECT_EQ(bee->client.calls, QStringList({"new " + id, "added " + id + " 1"}));

  // Another folder after sending: the envelope moves there with status "11"; message kept.
  ann->client.calls.clear();
  const QString kept = annSends("keep me", "Bee", "mail", 5);
  ASSERT_TRUE(spinUntil([&] {
    auto e = ann->messenger->getEnvelope(kept);
    return e && e->folderID == 5;
  }));
  EXPECT_EQ(ann->messenger->getEnvelope(kept)->status, "11");
  EXPECT_TRUE(ann->messenger->messages->defined(kept));
  EXPECT_FALSE(ann->messenger->expirationQueue->contains(kept));
  EXPECT_EQ(
      ann->client.calls.mid(2),
      QStringList({"changed " + kept + " 11", "added " + kept + " 5", "deleted " + kept + " 2"}));

  // A "hang" message is logged only at the detailed level: both its lines, or the log would
  // show it queued and never delivered.
  log.log.logLevel = 4;
  annSends("bye", "Bee", "hang");
  ASSERT_TRUE(spinUntil([&] { return beeInbox().size() == 3; }));
  EXPECT_TRUE(spinUntil([&] { return logLines().count("Message to Bee delivered") >= 2; }));
  spinFor(100);
  EXPECT_EQ(logLines().count("Message to Bee delivered"), 2);
  EXPECT_EQ(logLines().count("Message to Bee queued"), 2);
}

TEST_F(messengerTest, AnUnreachableRecipientGetsItsMessageWhenBackOnline) {
  bee->server->stopListening();
  const QString id = annSends("are you there", "Bee");
  // Nobody listens: the failure, the off-line mark and the re-queue, in that order.
  ASSERT_TRUE(spinUntil([&] { return logLines().contains("Message to Bee re-queued"); }));
  const QStringList lines = logLines();
  const auto failed = lines.indexOf(QRegularExpression("^Delivery to Bee failed \\(.+\\)$"));
  EXPECT_GT(failed, 0);
  EXPECT_GT(lines.indexOf("Message to Bee re-queued"), failed);
  EXPECT_TRUE(lines.contains("Bee went off-line"));
  EXPECT_FALSE(ann->node->destinations->isAvailable("Bee"));
  auto delivery = ann->messenger->getDelivery(id);
  ASSERT_TRUE(delivery);
  EXPECT_TRUE(delivery->isMessagePending("Bee"));
  EXPECT_TRUE(ann->messenger->expirationQueue->contains(id));
  // A full list of users keeps a name that mail waits for.
  EXPECT_TRUE(ann->messenger->holdsMailFor("bee"));
  EXPECT_FALSE(ann->messenger->holdsMailFor("Cy"));

  // Re-queuing all the mail passes by a peer still marked off-line.
  ann->messenger->reQueueMessages();
  spinFor(200);
  EXPECT_TRUE(beeInbox().isEmpty());

  bee->listen();
  ASSERT_TRUE(spinUntil([&] { return bee->server->listenerIP != nullptr; }));
  ann->knows(*bee);
  ann->messenger->queuePendingMessages("Bee");
  ASSERT_TRUE(spinUntil([&] { return beeInbox() == QStringList({"are you there"}); }));
  EXPECT_TRUE(spinUntil([&] { return !ann->messenger->envelopes->defined(id); }));
  EXPECT_FALSE(ann->messenger->holdsMailFor("Bee"));
}

TEST_F(messengerTest, UndeliveredMailGoesBackToItsWriterWhenThePeriodEnds) {
  struct kind {
    QString type;
    bool returned;
  };
  for (const kind& k :
       {kind{"mail", true}, kind{"alert", true}, kind{"hang", false}, kind{"", false}}) {
    SCOPED_TRACE(k.type.toStdString());
    clockShift() = 0;
    // Loopback connections come from 127.0.0.1, which is where the last arrival put Ann.
    ann->knows(*ann);
    ann->client.calls.clear();
    const int before = ann->messenger->envelopes->len();
    // Bee gets it; Cy is unknown and never does.
    const QString id = annSends("original words", "Bee;Cy", k.type);
    ASSERT_TRUE(spinUntil([&] {
      auto d = ann->messenger->getDelivery(id);
      return d && d->getState("Bee") == XJenvelopeDelivery::kDelivered;
    }));
    clockAt(ann->messenger->getDelivery(id)->date);
    ann->messenger->expirationQueue->Event_Action();
    EXPECT_TRUE(ann->messenger->envelopes->defined(id)) << "not due yet";

    clockShift() += 11;
    ann->messenger->expirationQueue->Event_Action();
    EXPECT_EQ(ann->client.calls.value(2), "deleted " + id + " 2");
    if (!k.returned) {
      EXPECT_FALSE(ann->messenger->messages->defined(id));
      EXPECT_EQ(ann->messenger->envelopes->len(), before);
      continue;
    }
    // The returned message reaches Ann over the network and is filed under a new id.
    std::shared_ptr<XJmessage> back;
    ASSERT_TRUE(spinUntil([&] { return (back = annFiled()) != nullptr; }))
        << logLines().join("\n").toStdString() << "\n"
        << ann->client.calls.join("\n").toStdString();
    EXPECT_EQ(back->get("text").toString(),
              "Delivery Failed\rMessage to Cy returned: Delivery period expired\r"
              "Original message:\roriginal words");
    EXPECT_EQ(back->get("ZQtype").toString(), "ret");
    EXPECT_EQ(back->get("to").toString(), "Ann");
    EXPECT_EQ(back->get("orig").toString(), "Ann");
    EXPECT_EQ(back->get("idorig").toString(), id);
    // The returned copy left the sender's side once delivered; clear the filed one.
    ASSERT_TRUE(spinUntil([&] { return !ann->messenger->envelopes->defined(id); }));
    ann->messenger->deleteFolder(1);
  }
}

TEST_F(messengerTest, AReturnedMessageThatTimesOutIsDeletedAndLogged) {
  auto& m = *ann->messenger;
  auto extras = std::make_shared<Dictionary>();
  extras->set("ZQtype", "ret");
  m.send("77", "notice", names("Cy"), nullptr, nullptr, extras, 0);
  ASSERT_TRUE(m.messages->defined("77"));
  clockShift() += 11;
  m.expirationQueue->Event_Action();
  EXPECT_FALSE(m.messages->defined("77"));
  EXPECT_FALSE(m.envelopes->defined("77"));
  EXPECT_TRUE(
      log.content.contains("XJmessenger\tA message that was waiting to be returned to "
                           "Cy has timed out and is being deleted"));
  EXPECT_FALSE(m.expirationQueue->running());
}

TEST_F(messengerTest, ARefusingPeerIsAskedAgainOnlyAtTheNextTick) {
  bee->node->requireEncryption = true;  // refuses Ann's plain exchanges with "-"
  const QString id = annSends("let me in", "Bee");
  const QString refusal = "Delivery to Bee failed (recipient did not accept the message";
  auto refusals = [&] {
    int n = 0;
    for (const QString& line : logLines()) n += line.startsWith(refusal);
    return n;
  };
  ASSERT_TRUE(spinUntil([&] { return refusals() == 1; }));
  // Its period has not ended, however long that took.
  clockAt(ann->messenger->getDelivery(id)->date);
  EXPECT_TRUE(ann->node->destinations->isAvailable("Bee"));
  spinFor(500);
  EXPECT_EQ(refusals(), 1);
  // Coming on-line again does not let it through before the tick either.
  ann->messenger->queuePendingMessages("Bee");
  spinFor(200);
  EXPECT_EQ(refusals(), 1);

  ann->messenger->expirationQueue->Event_Action();
  ASSERT_TRUE(spinUntil([&] { return refusals() == 2; }));
  spinFor(300);
  EXPECT_EQ(refusals(), 2);

  // When the period ends the message goes back naming Bee.
  clockShift() += 11;
  ann->messenger->expirationQueue->Event_Action();
  auto again = ann->messenger->getDelivery(id);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->who, "Ann");
  auto returned = ann->messenger->messages->getM(id);
  ASSERT_TRUE(returned);
  EXPECT_TRUE(returned->get("text").toString().startsWith(
      "Delivery Failed\rMessage to Bee returned: Delivery period expired\r"));
}

TEST_F(messengerTest, DeletingAMessageWhileItIsSentAbortsItForGood) {
  QTcpServer dee;
  silentPeer(dee, "Dee", "127.0.0.4");
  const QString id = annSends("hold on", "Dee");
  ASSERT_TRUE(spinUntil([&] { return dee.hasPendingConnections(); }));
  ASSERT_TRUE(ann->node->isMessageInSendQueue(id));
  ann->client.calls.clear();

  ann->messenger->deleteMessage(id, false, QString());
  EXPECT_EQ(ann->client.calls, QStringList({"deleted " + id + " 2"}));
  EXPECT_FALSE(ann->messenger->envelopes->defined(id));
  EXPECT_FALSE(ann->messenger->messages->defined(id));
  EXPECT_FALSE(ann->messenger->expirationQueue->contains(id));
  EXPECT_TRUE(spinUntil([&] { return !ann->node->isMessageInSendQueue(id); }));
  spinFor(200);
  EXPECT_FALSE(ann->node->isMessageInSendQueue(id));
  EXPECT_FALSE(logLines().contains("Message to Dee re-queued"));
}

TEST_F(messengerTest, AMessageUnderWayToARecipientIsNotSentToItTwice) {
  QTcpServer dee;
  silentPeer(dee, "Dee", "127.0.0.4");
  const QString id = annSends("hold on", "Dee");
  ASSERT_TRUE(spinUntil([&] { return dee.hasPendingConnections(); }));
  // Dee is seen again, a server comes or goes: the pending mail is offered anew.
  ann->messenger->queuePendingMessages("dee");
  ann->messenger->reQueueMessages();
  spinFor(100);
  int running = 0;
  for (const auto& conn : ann->node->sendQ) running += conn && conn->msgID == id;
  EXPECT_EQ(running, 1);
}

TEST_F(messengerTest, MessagesToOnePeerGoAFewAtATime) {
  QTcpServer dee;
  silentPeer(dee, "Dee", "127.0.0.4");
  QStringList ids;
  for (int i = 0; i < 5; ++i) ids << annSends("note " + QString::number(i), "Dee");
  const auto running = [&] {
    QStringList under;
    for (const auto& conn : ann->node->sendQ) under << conn->msgID;
    return under;
  };
  EXPECT_TRUE(spinUntil([&] { return running().size() >= 3; }));
  spinFor(300);
  EXPECT_EQ(running(), ids.mid(0, 3));
  // The end of one send starts the next in line, once.
  ann->messenger->deleteMessage(ids[1], false, QString());
  EXPECT_TRUE(spinUntil([&] { return running().contains(ids[3]); }));
  spinFor(100);
  EXPECT_EQ(running(), QStringList({ids[0], ids[2], ids[3]}));
  ann->messenger->queuePendingMessages("Dee");
  spinFor(100);
  EXPECT_EQ(running(), QStringList({ids[0], ids[2], ids[3]}));
}

TEST_F(messengerTest, MailLeftFromTheLastRunLeavesForAPeerStillShownOnline) {
  bee->server->stopListening();
  const QString id = annSends("from before", "Bee");
  ASSERT_TRUE(spinUntil([&] { return logLines().contains("Message to Bee re-queued"); }));
  ann->messenger.reset();
  bee->listen();
  ASSERT_TRUE(spinUntil([&] { return bee->server->listenerIP != nullptr; }));
  // The directory shows Bee on-line as it was saved; nothing about Bee changes from here on.
  ann->node->destinations->getDestination("Bee")->TCPIPdest.available = true;
  ann->messenger = std::make_unique<XJmessenger>(ann->dir.path(), ann->node.get(), &ann->client,
                                                 false, QString());
  EXPECT_TRUE(ann->node->sendQ.empty());  // not from the constructor
  ASSERT_TRUE(spinUntil([&] { return beeInbox() == QStringList({"from before"}); }));
  EXPECT_TRUE(spinUntil([&] { return !ann->messenger->envelopes->defined(id); }));
}

TEST_F(messengerTest, ReturningAMessageWhileItIsSentAbortsEverySendOfIt) {
  QTcpServer dee, eve;
  silentPeer(dee, "Dee", "127.0.0.4");
  silentPeer(eve, "Eve", "127.0.0.5");
  const QString id = annSends("hold on", "Dee;Eve");
  ASSERT_TRUE(
      spinUntil([&] { return dee.hasPendingConnections() && eve.hasPendingConnections(); }));

  ann->messenger->deleteMessage(id, true, "Deleted by the user");
  // No send of the old message may go on: it would reach a recipient the notice names.
  EXPECT_FALSE(stillSending(id, "Dee"));
  EXPECT_FALSE(stillSending(id, "Eve"));
  auto returned = ann->messenger->messages->getM(id);
  ASSERT_TRUE(returned);
  EXPECT_TRUE(returned->get("text").toString().startsWith(
      "Delivery Failed\rMessage to Dee, Eve returned: Deleted by the user\r"));
  spinFor(200);
  EXPECT_FALSE(logLines().contains("Message to Dee;Eve re-queued"));
}

TEST_F(messengerTest, AMessageThatCannotBeEncodedGoesBackToItsWriterAtOnce) {
  // A bundle one byte past what a counted block can carry (sparse: it costs no disk).
  const QString attachments = ann->dir.filePath("attachments");
  const QString keptFolder = XJmessage::attachmentsFolder();
  XJmessage::setAttachmentsFolder(attachments);
  const auto restore = qScopeGuard([&] { XJmessage::setAttachmentsFolder(keptFolder); });
  const QString bundle = attachments + "/4711";
  QFile file(bundle);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_TRUE(file.resize(qint64{std::numeric_limits<int32_t>::max()} + 1));
  file.close();
  auto m = ann->node->makeIDMessage("4711", names("Bee"), "the big one", nullptr);
  m->set("ZQtype", "mail");
  m->set("orig", "Ann");
  m->set("encs", variant(std::shared_ptr<Serializable>(std::make_shared<fileItem>(bundle))));

  ann->messenger->queueNewMessage(m, names("Bee"), nullptr, 0);
  // Nothing is settled inside the call that started the send.
  EXPECT_TRUE(stillSending("4711", "Bee"));
  EXPECT_TRUE(logLines().filter("Delivery to Bee failed").isEmpty());

  std::shared_ptr<XJmessage> back;
  ASSERT_TRUE(spinUntil([&] { return (back = annFiled()) != nullptr; }));
  EXPECT_TRUE(back->get("text").toString().startsWith(
      "Delivery Failed\rMessage to Bee returned: attachments of 2 GiB or more cannot be sent\r"));
  EXPECT_FALSE(back->defined("encs"));
  EXPECT_FALSE(QFile::exists(bundle));
  EXPECT_EQ(logLines().filter("Delivery to Bee failed").size(), 1);
  EXPECT_FALSE(logLines().contains("Message to Bee re-queued"));
  EXPECT_TRUE(beeInbox().isEmpty());
}

// A copy whose bundle is not all there (another copy took its file, or it was cut short) would
// reach its recipient without its attachments and be counted delivered: it goes back to its
// writer with the reason instead, and a whole one goes as always.
TEST_F(messengerTest, AMessageWhoseAttachmentsAreNotAllThereGoesBackToItsWriter) {
  const QString attachments = ann->dir.filePath("attachments");
  const QString keptFolder = XJmessage::attachmentsFolder();
  XJmessage::setAttachmentsFolder(attachments);
  const auto restore = qScopeGuard([&] { XJmessage::setAttachmentsFolder(keptFolder); });
  catalogFactory<attachmentsCatalog> catalogs;
  const QByteArray bytes = QByteArray("0123456789").repeated(30000);
  struct testCase {
    const char* what;
    qint64 left;  // bytes left in the bundle; -1: the file is gone
    const char* returned;
  } cases[] = {
      {"whole", bytes.size(), ""},
      {"gone", -1, "the attachments are not all there: their file is gone"},
      {"emptied", 0, "the attachments are not all there: their file is cut short"},
      {"cut short", bytes.size() / 2, "the attachments are not all there: their file is cut short"},
  };
  for (const testCase& c : cases) {
    SCOPED_TRACE(c.what);
    const QString id = QString::number(++nextId);
    const QString bundle = attachments + "/" + id;
    QFile file(bundle);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes.left(std::max<qint64>(c.left, 0))), std::max<qint64>(c.left, 0));
    file.close();
    if (c.left < 0) QFile::remove(bundle);
    auto m = ann->node->makeIDMessage(id, names("Bee"), QString("minutes ") + c.what, nullptr);
    m->set("ZQtype", "mail");
    m->set("orig", "Ann");
    m->set("encsCat", catalogOf(QStringLiteral("count.1:size0.%1:encoding0.none:offset0.0:"
                                               "bundle_len0.%1")
                                    .arg(bytes.size())));
    m->set("encs", variant(std::shared_ptr<Serializable>(std::make_shared<fileItem>(bundle))));
    const auto delivered = logLines().filter("Message to Bee delivered").size();
    ann->messenger->queueNewMessage(m, names("Bee"), nullptr, 0);
    if (!*c.returned) {
      ASSERT_TRUE(spinUntil([&] { return beeInbox().contains("minutes whole"); }));
      ASSERT_TRUE(spinUntil(
          [&] { return logLines().filter("Message to Bee delivered").size() == delivered + 1; }));
      auto got = bee->messenger->messages->getM(id);
      ASSERT_TRUE(got && got->get("encs").as<fileItem>());
      // Read back from the store, the path names the one attachments folder of the process.
      QFile arrived(bee->node->attachmentsFolder + "/" + got->get("encs").as<fileItem>()->name());
      ASSERT_TRUE(arrived.open(QIODevice::ReadOnly));
      EXPECT_EQ(arrived.readAll(), bytes);
      continue;
    }
    // The notice of its return: on its way back to Ann under the message's id, or filed in her
    // "In" folder once it came.
    const auto notice = [&]() -> std::shared_ptr<XJmessage> {
      auto going = ann->messenger->messages->getM(id);
      if (going && going->get("ZQtype").toString() == "ret") return going;
      auto walk = ann->messenger->iterateEnvelopes();
      std::shared_ptr<XJenvelope> e;
      while (walk->nextEnvelope(e))
        if (auto filed = e && e->folderID == 1 ? ann->messenger->messages->getM(e->id) : nullptr)
          if (filed->get("text").toString().contains(QString("minutes ") + c.what)) return filed;
      return nullptr;
    };
    std::shared_ptr<XJmessage> back;
    ASSERT_TRUE(spinUntil([&] { return (back = notice()) != nullptr; }));
    EXPECT_TRUE(back->get("text").toString().startsWith(
        QString("Delivery Failed\rMessage to Bee returned: ") + c.returned + "\r"))
        << back->get("text").toString().toStdString();
    EXPECT_FALSE(back->defined("encs"));
    EXPECT_EQ(logLines().filter("Message to Bee delivered").size(), delivered);
    EXPECT_FALSE(beeInbox().contains(QString("minutes ") + c.what));
  }
}

// A message whose period ends while a send of it still moves is let finish, so that a large one
// can reach a busy colleague; one whose send has stopped moving is taken back and returned, and
// is not offered there again.
TEST_F(messengerTest, APeriodThatEndsWhileASendMovesWaitsForItsEnd) {
  fakeTickClock sendClock;
  ann->node->makeSendConn = [&](XJnode& n, const sendRequest& r) {
    return XJsendConn::make(*r.message, *r.address, r.platform, n, r.progress, r.senderClient,
                            sendClock, r.stored);
  };
  QTcpServer dee;
  silentPeer(dee, "Dee", "127.0.0.4");
  // Dee takes the connection of `id` and reads all of it; the socket stays open.
  const auto readWhole = [&](const QString& id) -> QTcpSocket* {
    if (!spinUntil([&] { return dee.hasPendingConnections(); })) return nullptr;
    QTcpSocket* socket = dee.nextPendingConnection();
    QByteArray got;
    if (!spinUntil([&] { return (got += socket->readAll()).endsWith("\r\n.\r\n"); }))
      return nullptr;
    return stillSending(id, "Dee") ? socket : nullptr;
  };
  const auto periodEnds = [&] {
    clockShift() += 11;
    ann->messenger->expirationQueue->Event_Action();
  };

  // Written whole a moment ago: Dee may be taking it, and her late "+" delivers it.
  const QString late = annSends("slow one", "Dee");
  QTcpSocket* lateSocket = readWhole(late);
  ASSERT_TRUE(lateSocket);
  periodEnds();
  EXPECT_TRUE(stillSending(late, "Dee"));
  EXPECT_TRUE(ann->messenger->returnsWaiting.contains(late));
  lateSocket->write("+\r\n.\r\n");
  ASSERT_TRUE(spinUntil([&] { return !stillSending(late, "Dee"); }));
  EXPECT_FALSE(ann->messenger->messages->getM(late)) << "delivered, and gone from the stores";
  EXPECT_FALSE(ann->messenger->returnsWaiting.contains(late));

  // No answer within the window after the last byte: no longer moving, so returned and cut off.
  const QString silent = annSends("silent one", "Dee");
  ASSERT_TRUE(readWhole(silent));
  periodEnds();
  EXPECT_TRUE(stillSending(silent, "Dee"));
  sendClock.advanceSeconds(11);
  ann->messenger->settleWaitingReturns();
  EXPECT_FALSE(stillSending(silent, "Dee"));
  auto returned = ann->messenger->messages->getM(silent);
  ASSERT_TRUE(returned);
  EXPECT_EQ(returned->get("ZQtype").toString(), "ret");
  EXPECT_FALSE(logLines().contains("Message to Dee re-queued"));

  // Dee never reads a long one: once nothing moved for the window, the period's end takes it
  // back at once.
  const QString stuck = annSends(QString(8 << 20, u'x'), "Dee");
  ASSERT_TRUE(spinUntil([&] { return dee.hasPendingConnections(); }));
  ASSERT_TRUE(stillSending(stuck, "Dee"));
  sendClock.advanceSeconds(11);
  periodEnds();
  EXPECT_FALSE(stillSending(stuck, "Dee"));
  EXPECT_FALSE(ann->messenger->returnsWaiting.contains(stuck));
  // A long one's new file is written while the event loop turns.
  ASSERT_TRUE(spinUntil([&] {
    returned = ann->messenger->messages->getMHead(stuck);
    return returned && returned->get("ZQtype").toString() == "ret";
  }));
}

// Returns a colleague takes one after another: those waiting their turn behind sends to him that
// still move are not deleted when their period ends, and each reaches him. Once his sends stop
// moving, the period's end deletes them as it always did.
TEST_F(messengerTest, ReturnsWaitingBehindSendsThatMoveAreNotDeletedAtTheirPeriodsEnd) {
  fakeTickClock sendClock;
  ann->node->makeSendConn = [&](XJnode& n, const sendRequest& r) {
    return XJsendConn::make(*r.message, *r.address, r.platform, n, r.progress, r.senderClient,
                            sendClock, r.stored);
  };
  QTcpServer dee;
  silentPeer(dee, "Dee", "127.0.0.4");
  std::vector<QTcpSocket*> sockets;
  // Dee takes the next connection and reads all of it; its socket stays open.
  const auto readNext = [&] {
    if (!spinUntil([&] { return dee.hasPendingConnections(); })) return false;
    QTcpSocket* socket = dee.nextPendingConnection();
    QByteArray got;
    if (!spinUntil([&] { return (got += socket->readAll()).endsWith("\r\n.\r\n"); })) return false;
    sockets.push_back(socket);
    return true;
  };
  const auto periodEnds = [&] {
    clockShift() += 11;
    ann->messenger->expirationQueue->Event_Action();
  };
  const auto timedOut = [&] {
    return logLines().filter("waiting to be returned to Dee has timed out").size();
  };
  constexpr int kReturns = 5;  // more than a peer takes at once

  // Dee is taking them: the ones in line wait, and each goes when a slot is free.
  QStringList ids;
  for (int i = 0; i < kReturns; ++i) ids << annSends(QString("returned %1").arg(i), "Dee", "ret");
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(readNext()) << i;
  ASSERT_TRUE(stillSending(ids[0], "Dee") && !stillSending(ids[3], "Dee"));
  periodEnds();
  EXPECT_EQ(timedOut(), 0);
  for (const QString& id : ids)
    EXPECT_TRUE(ann->messenger->messages->defined(id)) << id.toStdString();
  for (int taken = 0; taken < kReturns; ++taken) {
    sockets[taken]->write("+\r\n.\r\n");
    if (taken + 3 < kReturns) {
      ASSERT_TRUE(readNext()) << taken + 3;
    }
  }
  ASSERT_TRUE(spinUntil([&] {
    return std::none_of(ids.begin(), ids.end(),
                        [&](const QString& id) { return ann->messenger->messages->defined(id); });
  }));
  EXPECT_EQ(logLines().filter("Message to Dee delivered").size(), kReturns);
  EXPECT_EQ(timedOut(), 0);

  // Dee stops taking them: nothing moves any more, and the period's end deletes them. The
  // slots that the first ones leave go to those in line, whose sends are given the window to
  // move, and then go too.
  ids.clear();
  for (int i = 0; i < kReturns; ++i) ids << annSends(QString("stalled %1").arg(i), "Dee", "ret");
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(readNext()) << i;
  sendClock.advanceSeconds(11);
  periodEnds();
  EXPECT_GE(timedOut(), 3);
  sendClock.advanceSeconds(11);
  ann->messenger->settleWaitingReturns();
  EXPECT_EQ(timedOut(), kReturns);
  for (const QString& id : ids) {
    EXPECT_FALSE(ann->messenger->messages->defined(id)) << id.toStdString();
    EXPECT_FALSE(stillSending(id, "Dee")) << id.toStdString();
  }
}

}  // namespace
}  // namespace quillet
