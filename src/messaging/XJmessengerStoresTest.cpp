// The messenger's stores without a network: start-up, repair, deletion, status and deadlines.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include "core/testApplication.h"
#include "core/testFiles.h"
#include "core/testLog.h"
#include "messages/XJmessageWireReader.h"
#include "messages/fileItem.h"
#include "messages/messageIdGenerator.h"
#include "messages/textEncodings.h"
#include "messaging/messengerTestSupport.h"
#include "transport/XJstuff.h"

namespace quillet {
namespace {

class messengerStoresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testApplication();
    XJstuff::XJNinitializeNetworking(&log.log);
    node.myname = "Me";
    open();
  }
  void TearDown() override {
    messenger.reset();
    XJstuff::XJNinitializeNetworking(nullptr);
  }
  void open(bool rebuild = false) {
    messenger.reset();
    messenger = std::make_unique<XJmessenger>(
        dir.path(), &node, &client, rebuild, dir.path(), [this] { return now; },
        [this](int32_t checked) { progress << checked; });
  }
  std::shared_ptr<XJmessage> message(const QString& id, const QString& type = "mail") {
    auto m = std::make_shared<XJmessage>("msg", messageOrigin{"linux", "5.0", "", "Me"}, "Bo");
    m->set("id", id);
    m->set("text", "words of " + id);
    m->set("date", now);
    m->set("ZQtype", type);
    m->set("orig", "Me");
    return m;
  }
  // An outgoing message to `to`, stored with its delivery envelope, `states` in order.
  std::shared_ptr<XJenvelopeDelivery> outgoing(const QString& id, const QString& to,
                                               std::vector<int32_t> states = {},
                                               const QString& type = "mail") {
    auto m = message(id, type);
    auto d = std::make_shared<XJenvelopeDelivery>(*m, "s", names(to), nullptr, 10);
    for (size_t i = 0; i < states.size(); ++i) d->setState(names(to).get(i).toString(), states[i]);
    messenger->queueNewMessageDoStore(d, m);
    return d;
  }
  // A received message filed in `folder`, dated `date`.
  void received(const QString& id, int32_t folder, double date) {
    auto m = message(id);
    auto e = std::make_shared<XJenvelope>(*m, "s", folder, false);
    e->date = date;
    messenger->messages->set(id, variant(m));
    messenger->envelopes->set(id, variant(e));
  }
  QString path(const QString& sub) const { return dir.filePath(sub); }
  static void write(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  static QStringList files(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
  }

  testLog log{3};
  QTemporaryDir dir;
  XJnode node;
  recordingMessengerClient client;
  double now = 4.0e9;
  std::unique_ptr<XJmessenger> messenger;
  QList<int32_t> progress;
};

TEST_F(messengerStoresTest, StartUpRequeuesUnfinishedDeliveriesAndDropsUnreadableEnvelopes) {
  EXPECT_TRUE(QFileInfo(path("messages")).isDir());
  EXPECT_TRUE(QFileInfo(path("envelopes")).isDir());
  outgoing("101", "Bo;Cy", {XJenvelopeDelivery::kInProgress, XJenvelopeDelivery::kDelivered});
  outgoing("102", "Bo", {XJenvelopeDelivery::kDelivered});
  outgoing("100", "Bo");
  write(path("envelopes/103"), "not an envelope\r\n");
  write(path("messages/103"), "whatever\r\n");
  client.calls.clear();
  open();
  EXPECT_FALSE(QFileInfo::exists(path("envelopes/103")));
  EXPECT_FALSE(QFileInfo::exists(path("messages/103")));
  EXPECT_TRUE(client.calls.isEmpty());
  // Both undelivered ones are queued in date order (equal dates: store order), the third not.
  const auto& q = messenger->expirationQueue->entries();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].messageID, "100");
  EXPECT_EQ(q[1].messageID, "101");
  EXPECT_TRUE(messenger->expirationQueue->running());
  EXPECT_TRUE(messenger->getDelivery("101")->isMessagePending("Bo"));
  EXPECT_FALSE(messenger->serializableFactoryNew("XJme"));
  client.calls.clear();
  messenger->XJnetworkScannerFinished();
  EXPECT_EQ(client.calls, QStringList({"scanFinished"}));
}

// A folder in place of a record's file makes its read fail. Such a record may be mail still to
// deliver: the start-up keeps it, and the quit's list of bundles still needed is unknown.
TEST_F(messengerStoresTest, ARecordThatDoesNotReadIsKeptAndLeavesTheBundlesUnknown) {
  outgoing("200", "Bo");
  outgoing("201", "Bo", {XJenvelopeDelivery::kDelivered});
  open();
  ASSERT_EQ(messenger->bundlesStillToDeliver(), std::optional<QStringList>(QStringList()));
  for (const char* store : {"envelopes", "messages"}) {
    SCOPED_TRACE(store);
    const QString file = path(QString(store) + "/200");
    const QByteArray bytes = testFiles::readFile(file);
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkpath(file + "/inner"));
    open();
    EXPECT_TRUE(QFileInfo(path("messages/200")).exists());
    EXPECT_TRUE(QFileInfo(path("envelopes/200")).exists());
    EXPECT_EQ(messenger->bundlesStillToDeliver(), std::nullopt);
    // Once it reads again, the mail is there as it was.
    ASSERT_TRUE(QDir(file).removeRecursively());
    write(file, bytes);
    open();
    EXPECT_EQ(messenger->bundlesStillToDeliver(), std::optional<QStringList>(QStringList()));
    ASSERT_TRUE(messenger->getDelivery("200"));
    EXPECT_TRUE(messenger->getDelivery("200")->isMessagePending("Bo"));
  }
}

TEST_F(messengerStoresTest, RebuildKeepsWholePairsAndSetsTheRestAside) {
  outgoing("1", "Bo");    // whole pair (a delivery envelope)
  received("2", 1, now);  // whole pair
  outgoing("3", "Bo");    // message will go: envelope deleted
  outgoing("4", "Bo");    // envelope will go: message set aside
  outgoing("5", "Bo");    // envelope unreadable
  outgoing("6", "Bo");    // message unreadable
  messenger.reset();
  QFile::remove(path("messages/3"));
  QFile::remove(path("envelopes/4"));
  write(path("envelopes/5"), "sjunk\r\n");
  write(path("messages/6"),
        "o"
        "XJen.nonsense\r\n");
  write(path("envelopes/.hidden"), "x");
  QDir().mkpath(path("Rebuilt Items"));
  write(path("Rebuilt Items/4"), "set aside before");

  progress.clear();
  open(true);
  // Six envelope files, then the four message files left: the window hears of all ten.
  EXPECT_EQ(progress, QList<int32_t>{10});
  EXPECT_EQ(files(path("envelopes")), QStringList({"1", "2"}));
  EXPECT_EQ(files(path("messages")), QStringList({"1", "2"}));
  EXPECT_EQ(files(path("Rebuilt Items")), QStringList({"4", "4.1", "5", "6"}));
  QFile earlier(path("Rebuilt Items/4"));
  ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
  EXPECT_EQ(earlier.readAll(), "set aside before");
  EXPECT_EQ(messenger->envelopes->len(), 2);

  // Without the flag nothing is repaired.
  messenger.reset();
  QFile::remove(path("messages/1"));
  open(false);
  EXPECT_TRUE(QFileInfo::exists(path("envelopes/1")));
}

TEST_F(messengerStoresTest, DeletionReportsTheEnvelopesFolderAndReturnsOnlyWhatItMay) {
  received("10", 7, now);
  outgoing("11", "Bo;Cy", {XJenvelopeDelivery::kDelivered, XJenvelopeDelivery::kPending});
  outgoing("12", "Bo", {XJenvelopeDelivery::kPending}, "hang");
  outgoing("13", "Bo", {XJenvelopeDelivery::kDelivered});
  client.calls.clear();

  messenger->deleteMessages({"10", "12", "13", "missing"}, true, "user deleted");
  EXPECT_EQ(client.calls,
            QStringList({"deleted 10 7", "deleted 12 2", "deleted 13 2", "deleted missing 2"}));
  for (const QString id : {"10", "12", "13"}) {
    EXPECT_FALSE(messenger->envelopes->defined(id)) << id.toStdString();
    EXPECT_FALSE(messenger->messages->defined(id)) << id.toStdString();
  }

  // Cy still waits: the mail goes back to its writer with the reason.
  client.calls.clear();
  messenger->deleteMessage("11", true, "user deleted");
  auto back = messenger->messages->getM("11");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->get("ZQtype").toString(), "ret");
  EXPECT_TRUE(back->get("text").toString().startsWith(
      "Delivery Failed\rMessage to Cy returned: user deleted\r"));
  EXPECT_EQ(messenger->getDelivery("11")->who, "Me");
  EXPECT_EQ(client.calls.first(), "deleted 11 2");

  // Empty list and empty folder: nothing happens.
  client.calls.clear();
  messenger->deleteMessages({}, false, "");
  messenger->deleteFolder(9);
  EXPECT_TRUE(client.calls.isEmpty());
  received("20", 9, now);
  received("21", 9, now);
  messenger->deleteFolder(9);
  EXPECT_EQ(client.calls, QStringList({"deleted 20 9", "deleted 21 9"}));
}

TEST_F(messengerStoresTest, OldMailIsDeletedUnlessPendingOrVetoed) {
  const double hours720 = 720.0 * 3600;
  received("30", 3, now - hours720 - 1);  // old trash
  received("31", 3, now - hours720);      // exactly at the cut-off: stays
  received("32", 1, now - hours720 - 1);  // old, another folder
  auto pending = outgoing("33", "Bo");
  auto done = outgoing("34", "Bo", {XJenvelopeDelivery::kAborted});
  for (auto& d : {pending, done}) {
    d->date = now - hours720 * 2;
    d->folderID = 3;
    messenger->envelopes->set(d->id, variant(d));
  }
  client.calls.clear();
  client.veto = true;
  messenger->deleteMailOlderThan(720, 3);
  EXPECT_EQ(client.calls, QStringList({"cancel 30,34"}));
  EXPECT_TRUE(messenger->envelopes->defined("30"));

  client.calls.clear();
  client.veto = false;
  messenger->deleteMailOlderThan(720, 3);
  EXPECT_EQ(client.calls,
            QStringList({"cancel 30,34", "deleted 30 3", "deleted 34 3", "folder 3"}));
  EXPECT_TRUE(messenger->envelopes->defined("31"));
  EXPECT_TRUE(messenger->envelopes->defined("33"));

  client.calls.clear();
  messenger->deleteMailOlderThan(720, 0);
  EXPECT_EQ(client.calls, QStringList({"cancel 32", "deleted 32 1", "folder 0"}));
  client.calls.clear();
  messenger->deleteMailOlderThan(720, 0);
  EXPECT_TRUE(client.calls.isEmpty());
}

TEST_F(messengerStoresTest, StatusChangesAreStoredAndAnnounced) {
  received("40", 1, now);
  outgoing("41", "Bo");  // status "10"
  client.calls.clear();
  messenger->setMessageStatus("41", "6");
  messenger->setMessageStatus("40", "0");
  messenger->setMessageStatus("nothing", "6");
  EXPECT_TRUE(client.calls.isEmpty());
  messenger->setMessageStatus("40", "6");
  EXPECT_EQ(client.calls, QStringList({"changing 40 0>6", "changed 40 6"}));
  messenger->envelopes->clearCache();
  EXPECT_EQ(messenger->getEnvelope("40")->status, "6");
}

TEST_F(messengerStoresTest, DeadlinesFireInOrderAndDelayedMessagesBecomePending) {
  auto& q = *messenger->expirationQueue;
  EXPECT_FALSE(q.running());
  // Kinds that are deleted, not returned, when their period ends.
  auto a = outgoing("50", "Bo", {}, "hang");
  auto b = outgoing("51", "Bo", {}, "hang");
  auto late = outgoing("52", "Bo");
  late->returnDate = now + 100;
  auto delayed = outgoing("53", "Bo");
  delayed->delay = now + 5;
  delayed->status = "13";
  delayed->returnDate = now + 50;
  messenger->envelopes->set("53", variant(delayed));
  for (auto& d : {late, b, a, delayed}) q.insert(*d);
  EXPECT_TRUE(q.running());
  QStringList order;
  for (const auto& e : q.entries()) order << e.messageID;
  EXPECT_EQ(order, QStringList({"53", "51", "50", "52"}));

  // A deadline equal to now waits for the next tick.
  now = a->returnDate;
  q.Event_Action();
  EXPECT_EQ(q.entries().size(), 4u);

  now += 1;
  client.calls.clear();
  q.Event_Action();
  // The delayed one is now pending with its return deadline; the two due ones went.
  EXPECT_EQ(client.calls, QStringList({"deleted 51 2", "deleted 50 2"}));
  order.clear();
  for (const auto& e : q.entries()) order << e.messageID;
  EXPECT_EQ(order, QStringList({"53", "52"}));
  messenger->envelopes->clearCache();
  EXPECT_EQ(messenger->getDelivery("53")->status, "10");
  EXPECT_EQ(messenger->getDelivery("53")->delay, 0);
  EXPECT_EQ(q.entries().front().expirationDate, now - 1 - 10 + 50);

  q.delete_("53");
  q.delete_("absent");
  q.delete_("52");
  EXPECT_FALSE(q.running());
}

// Ordinary mail is returned ten seconds after its delay and the ticks are fifteen apart: a tick
// that comes after that deadline sends the delayed message with its whole period from then,
// instead of returning it to its writer as it goes.
TEST_F(messengerStoresTest, ADelayedMessageWhoseTickComesAfterItsReturnDeadlineIsSentNotReturned) {
  auto& q = *messenger->expirationQueue;
  auto delayed = outgoing("54", "Bo");
  delayed->delay = now + 5;
  delayed->status = "13";
  delayed->returnDate = now + 15;
  messenger->envelopes->set("54", variant(delayed));
  q.insert(*delayed);

  now += 18;
  client.calls.clear();
  q.Event_Action();
  EXPECT_TRUE(client.calls.filter(QStringLiteral("returned")).isEmpty())
      << qPrintable(client.calls.join('|'));
  messenger->envelopes->clearCache();
  auto sent = messenger->getDelivery("54");
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->status, "10");
  EXPECT_EQ(sent->delay, 0);
  ASSERT_EQ(q.entries().size(), 1u);
  EXPECT_EQ(q.entries().front().expirationDate, now + 10);
  q.delete_("54");
}

TEST_F(messengerStoresTest, DeletingADeadlineTakesTheFirstEntryOfItsMessage) {
  auto& q = *messenger->expirationQueue;
  using e = XJmessageExpiration;
  for (const e& entry :
       {e("x", now + 10, e::kReturn), e("y", now + 10, e::kReturn), e("x", now + 5, e::kSend),
        e("z", now + 10, e::kReturn), e("w", now + 20, e::kReturn)})
    q.doInsert(entry);
  const auto rest = [&] {
    QStringList out;
    for (const e& entry : q.entries())
      out << entry.messageID + QString::number(entry.expirationDate - now);
    return out;
  };
  ASSERT_EQ(rest(), QStringList({"x5", "x10", "y10", "z10", "w20"}));
  q.delete_("x");
  EXPECT_EQ(rest(), QStringList({"x10", "y10", "z10", "w20"}));
  EXPECT_TRUE(q.contains("x"));
  q.delete_("z");  // among equal deadlines
  q.delete_("x");
  q.delete_("absent");
  EXPECT_EQ(rest(), QStringList({"y10", "w20"}));
  EXPECT_FALSE(q.contains("x"));
  EXPECT_FALSE(q.contains("z"));
  q.delete_("w");
  q.delete_("y");
  EXPECT_TRUE(q.entries().empty());
  EXPECT_FALSE(q.running());
}

TEST_F(messengerStoresTest, SendingBuildsStoresAndQueuesTheMessage) {
  log.log.logLevel = 4;
  // Nobody to send to: nothing at all.
  messenger->sendAsync("60", "text", list(), nullptr, nullptr, nullptr, 0);
  spinFor(50);
  EXPECT_EQ(messenger->envelopes->len(), 0);
  EXPECT_TRUE(client.calls.isEmpty());
  EXPECT_TRUE(log.lines().isEmpty());

  auto extras = std::make_shared<Dictionary>();
  extras->set("text", "from the extras");
  extras->set("orig", "Somebody");
  extras->set("ZQtype", "mail");
  messenger->sendAsync("61", "plain", names("Bo;Cy"), nullptr, nullptr, extras, 0);
  EXPECT_FALSE(messenger->messages->defined("61")) << "sent on a later turn";
  ASSERT_TRUE(spinUntil([&] { return messenger->messages->defined("61"); }));
  auto m = messenger->messages->getM("61");
  EXPECT_EQ(m->get("text").toString(), "from the extras");
  EXPECT_EQ(m->get("orig").toString(), "Me");
  auto d = messenger->getDelivery("61");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->status, "10");
  EXPECT_EQ(d->who, "Bo, Cy");
  EXPECT_EQ(d->folderID, 2);
  EXPECT_NEAR(d->returnDate, m->get("date").toDouble() + messenger->returnAfterDelta, 1);
  EXPECT_TRUE(messenger->expirationQueue->contains("61"));
  EXPECT_EQ(client.calls, QStringList({"deleted 61 2", "added 61 2"}));
  EXPECT_EQ(log.lines(), QStringList({"Message to Bo;Cy queued"}));

  // A second message under an id already stored gets a new one instead of replacing it.
  messenger->send("61", "again", names("Bo"), nullptr, nullptr, nullptr, 0);
  EXPECT_EQ(messenger->messages->getM("61")->get("text").toString(), "from the extras");
  EXPECT_EQ(messenger->envelopes->len(), 2);

  // A delayed message waits with status "13" and a send deadline at its delay.
  auto later = std::make_shared<Dictionary>();
  later->set("Mdelay", now + 300);
  messenger->send("62", "soon", names("Bo"), nullptr, nullptr, later, 0);
  d = messenger->getDelivery("62");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->status, "13");
  EXPECT_EQ(d->delay, now + 300);
  EXPECT_EQ(d->returnDate, now + 300 + messenger->returnAfterDelta);
  EXPECT_EQ(messenger->expirationQueue->entries().back().action, XJmessageExpiration::kSend);
}

TEST_F(messengerStoresTest, ArrivalsGetUsableUniqueIdsAndAreFiledInIn) {
  received("70", 1, now);
  outgoing("71", "Bo");
  struct arrival {
    QString id;
    bool replaced;
  };
  for (const arrival& a : {arrival{"72", false}, arrival{"70", true}, arrival{"71", true},
                           arrival{"../x", true}, arrival{"", true}}) {
    SCOPED_TRACE(a.id.toStdString());
    client.calls.clear();
    auto m = message(a.id);
    m->set("orig", "Bo");
    EXPECT_EQ(messenger->XJreceiverClientReceiveMessage(m, "msg", false), receiveReply::taken());
    const QString id = m->get("id").toString();
    EXPECT_EQ(id != a.id, a.replaced);
    EXPECT_TRUE(messageIdGenerator::isValidId(id));
    EXPECT_EQ(m->defined("idorig"), a.replaced);
    if (a.replaced) {
      EXPECT_EQ(m->get("idorig").toString(), a.id);
    }
    EXPECT_EQ(client.calls, QStringList({"new " + id, "added " + id + " 1"}));
    auto e = messenger->getEnvelope(id);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->who, "Bo");
    EXPECT_FALSE(e->sentByMe);
    EXPECT_EQ(e->enclosures, -1);
  }
  EXPECT_EQ(messenger->messages->getM("70")->get("orig").toString(), "Me") << "kept";

  // A writer's name that breaks the name rule: dropped, logged, nothing stored.
  const int stored = messenger->envelopes->len();
  client.calls.clear();
  auto bad = message("90");
  bad->set("orig", "../../etc");
  EXPECT_EQ(messenger->XJreceiverClientReceiveMessage(bad, "msg", false), receiveReply::taken());
  EXPECT_EQ(messenger->envelopes->len(), stored);
  EXPECT_TRUE(client.calls.isEmpty());
  EXPECT_TRUE(log.content.contains("writer breaks the name rule"));

  // A local copy is the user's own; a delayed one is dated by its delay.
  auto own = message("80");
  own->set("Mdelay", now + 60);
  messenger->XJreceiverClientReceiveMessage(own, "msg", true);
  auto e = messenger->getEnvelope("80");
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->sentByMe);
  EXPECT_EQ(e->who, "Bo");
  EXPECT_EQ(e->date, now + 60);
}

TEST_F(messengerStoresTest, AnArrivalThatCannotBeStoredIsRefused) {
  // A folder where the file must go makes that store's write fail.
  for (const char* store : {"messages", "envelopes"}) {
    SCOPED_TRACE(store);
    const QString id = store[0] == 'm' ? "70" : "71";
    ASSERT_TRUE(QDir().mkpath(path(QString(store) + "/" + id)));
    auto m = message(id);
    m->set("orig", "Bo");
    EXPECT_EQ(messenger->XJreceiverClientReceiveMessage(m, "msg", false),
              receiveReply::refused(XJmessenger::kNotStored));
    EXPECT_FALSE(messenger->messages->defined(id));
    EXPECT_FALSE(messenger->envelopes->defined(id));
    EXPECT_FALSE(client.calls.contains("added " + id + " 1"));
  }
}

TEST_F(messengerStoresTest, AMessageSentAgainIsFiledOnce) {
  auto arrival = [&](const char* key, const variant& value) {
    auto m = message("60");
    m->set("orig", "Bo");
    if (key) m->set(key, value);
    return m;
  };
  auto arrive = [&](const char* key, const variant& value) {
    return messenger->XJreceiverClientReceiveMessage(arrival(key, value), "msg", false);
  };
  EXPECT_FALSE(messenger->XJreceiverClientTakenBefore(*arrival(nullptr, {})));
  EXPECT_EQ(arrive(nullptr, {}), receiveReply::taken());
  int filed = messenger->envelopes->len();
  struct again {
    const char* name;
    const char* key;
    variant value;
    bool filedAgain;
  };
  for (const again& a :
       {again{"the same message", nullptr, {}, false},
        again{"another text", "text", variant(QStringLiteral("other words")), true},
        again{"another writer", "orig", variant(QStringLiteral("Cy")), true},
        again{"its date alone changed", "date", variant(now + 1), false}}) {
    SCOPED_TRACE(a.name);
    client.calls.clear();
    // Known before it is handed over, so that it moves nothing on its way.
    EXPECT_EQ(messenger->XJreceiverClientTakenBefore(*arrival(a.key, a.value)), !a.filedAgain);
    EXPECT_EQ(arrive(a.key, a.value), receiveReply::taken());  // taken either way
    if (a.filedAgain) ++filed;
    EXPECT_EQ(messenger->envelopes->len(), filed);
    EXPECT_EQ(client.calls.isEmpty(), !a.filedAgain);
  }

  // Our own message coming back with its id (a returned one) is an arrival of its own.
  outgoing("61", "Bo");
  filed = messenger->envelopes->len();
  EXPECT_EQ(messenger->XJreceiverClientReceiveMessage(message("61"), "msg", false),
            receiveReply::taken());
  EXPECT_EQ(messenger->envelopes->len(), filed + 1);

  // A message whose id was taken here is filed under an id made from its writer and its id,
  // so that a copy sent again is still known.
  outgoing("62", "Bo");
  filed = messenger->envelopes->len();
  for (int copy = 0; copy < 2; ++copy) {
    auto m = message("62");
    m->set("orig", "Bo");
    EXPECT_EQ(messenger->XJreceiverClientReceiveMessage(m, "msg", false), receiveReply::taken());
    EXPECT_EQ(messenger->envelopes->len(), filed + 1);
    EXPECT_TRUE(messenger->getEnvelope(XJmessenger::alternateId("Bo", "62")));
  }
  // A copy that came through a server which had to file it under another id.
  auto relayed = message(XJmessenger::alternateId("Bo", "60"));
  relayed->set("orig", "Bo");
  relayed->set("idorig", "60");
  relayed->set("text", "words of 60");
  EXPECT_EQ(messenger->XJreceiverClientReceiveMessage(relayed, "msg", false),
            receiveReply::taken());
  EXPECT_EQ(messenger->envelopes->len(), filed + 1);
  EXPECT_TRUE(messageIdGenerator::isValidId(XJmessenger::alternateId("Bo", "62")));
  EXPECT_NE(XJmessenger::alternateId("Bo", "62"), XJmessenger::alternateId("Cy", "62"));
}

// A message as a peer puts it on the wire, read by the wire reader: its sender's four pairs,
// then `pairs` in order.
std::shared_ptr<XJmessage> fromTheWire(
    const std::vector<std::pair<QByteArray, QByteArray>>& pairs) {
  QByteArray wire = "plat\r\nlinux\r\nvers\r\n5.0\r\nfromFlags\r\n\r\nfrom\r\nBo\r\n";
  for (const auto& [key, value] : pairs) wire += key + "\r\n" + value + "\r\n";
  wire += ".\r\n";
  XJmessageWireReader reader;
  if (reader.read(wire) != XJmessageWireReader::readResult::complete) {
    ADD_FAILURE() << reader.error().toStdString();
    return nullptr;
  }
  return reader.message();
}

// The longest value line a peer may send, made of what costs the most in the store's file: each
// "\\a" is the two characters themselves, their backslash escaped twice more there; a last lone
// backslash, four bytes for one.
QByteArray costliestValue() {
  const qsizetype pairs = (XJmessageWireReader::kMaxValue - 2) / 2;
  return "s" + QByteArray("\\a").repeated(pairs) + "\\";
}
QString costliestValueRead() {
  return QString(QStringLiteral("\\a")).repeated((XJmessageWireReader::kMaxValue - 2) / 2) + u'\\';
}

// What a peer may send is read back exactly, whatever the escaping makes of it in the file:
// whole, without its text, by the repair, and by a deletion that takes its attachments.
TEST_F(messengerStoresTest, TheLongestValuesAPeerMaySendReadBackExactly) {
  const QString attachments = path("attachments");
  const QString keptFolder = XJmessage::attachmentsFolder();
  XJmessage::setAttachmentsFolder(attachments);
  const auto restore = qScopeGuard([&] { XJmessage::setAttachmentsFolder(keptFolder); });
  ASSERT_TRUE(QDir().mkpath(attachments));
  const QString value = costliestValueRead();
  const qsizetype textLength = qsizetype{4} << 20;
  struct testCase {
    const char* key;
    bool text;  // a text of 4 Mi characters before the value
  };
  int n = 0;
  for (const testCase& c :
       {testCase{"note", false}, testCase{"to", false}, testCase{"note", true}}) {
    SCOPED_TRACE(std::string(c.key) + (c.text ? " after a long text" : ""));
    const QString id = QString::number(500 + n++);
    std::vector<std::pair<QByteArray, QByteArray>> pairs = {
        {"id", "s" + id.toUtf8()}, {"orig", "sBo"}, {"ZQtype", "smail"}};
    if (c.text) {
      pairs.emplace_back("encoding", "i" + QByteArray::number(textEncodings::kUTF8));
      pairs.emplace_back("text", "s" + QByteArray(textLength, 'x'));
    }
    pairs.emplace_back(c.key, costliestValue());
    auto arrival = fromTheWire(pairs);
    ASSERT_TRUE(arrival);
    ASSERT_TRUE(arrival->get(c.key).toString() == value);
    // Its attachments, as if they had come with it.
    const QString bundle = attachments + "/" + QString::number(700 + n);
    write(bundle, "a bundle");
    arrival->set("encs", std::make_shared<fileItem>(bundle));
    EXPECT_EQ(messenger->XJreceiverClientReceiveMessage(arrival, "msg", false),
              receiveReply::taken());
    ASSERT_TRUE(messenger->getEnvelope(id));

    auto whole = messenger->messages->getM(id);
    ASSERT_TRUE(whole);
    EXPECT_TRUE(whole->get(c.key).toString() == value);
    EXPECT_EQ(whole->get("text").toString().size(), c.text ? textLength : 0);

    std::shared_ptr<XJmessage> head;
    bool textLeftOut = false;
    EXPECT_TRUE(messenger->messages->tryGetMHead(id, head, &textLeftOut));
    // The value stays in the file, where the head's look leaves it, and reads from there.
    EXPECT_TRUE(head && head->valuesInStore && !head->defined(c.key));
    auto full = XJmessage::withWholeText(head);
    EXPECT_TRUE(full && full->get(c.key).toString() == value);
    EXPECT_TRUE(head && head->bundlePaths() == QStringList{bundle});
    EXPECT_EQ(textLeftOut, c.text);
    if (c.text) {
      auto text = messenger->messages->textReader(id);
      ASSERT_TRUE(text);
      EXPECT_EQ(text->size(), textLength);
      QString all;
      for (QString piece = text->next(1 << 20); !piece.isEmpty(); piece = text->next(1 << 20))
        all += piece;
      EXPECT_TRUE(all == QString(textLength, u'x'));
      EXPECT_TRUE(text->failure().isEmpty());
    }

    open(true);
    EXPECT_TRUE(QFileInfo::exists(path("messages/" + id)));
    EXPECT_TRUE(messenger->getEnvelope(id));

    messenger->deleteMessage(id, true, "user deleted");
    EXPECT_FALSE(QFileInfo::exists(path("messages/" + id)));
    EXPECT_FALSE(QFileInfo::exists(bundle));
  }
}

// A value a peer may send that the store could not read back (a byte that is not UTF-8 becomes
// a character of three bytes, its backslash four) is refused before anything is kept: its
// writer keeps it. Long values that each read back are taken, however many: the reading leaves
// each in the file rather than keep them all.
TEST_F(messengerStoresTest, AMessageTheStoreCouldNotReadBackIsRefused) {
  const auto notUTF8 = [](qsizetype bytes) {
    return "s" + QByteArray("\\\xFF").repeated((bytes - 1) / 2);
  };
  const qsizetype third = XJmessageWireReader::kMaxValues / 3 - 64;
  struct testCase {
    const char* name;
    std::vector<std::pair<QByteArray, QByteArray>> values;
    const char* why;  // null: taken
  } cases[] = {
      {"one value",
       {{"note", notUTF8(XJmessageWireReader::kMaxValue)}},
       "holds a value too long to keep, under note"},
      {"values together",
       {{"a", notUTF8(third)}, {"b", notUTF8(third)}, {"c", notUTF8(third)}},
       nullptr},
  };
  int n = 0;
  for (const testCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QString id = QString::number(600 + n++);
    std::vector<std::pair<QByteArray, QByteArray>> pairs = {
        {"id", "s" + id.toUtf8()}, {"orig", "sBo"}, {"ZQtype", "smail"}};
    pairs.insert(pairs.end(), c.values.begin(), c.values.end());
    auto arrival = fromTheWire(pairs);
    ASSERT_TRUE(arrival);
    const int messages = messenger->messages->len();
    const int envelopes = messenger->envelopes->len();
    client.calls.clear();
    if (!c.why) {
      EXPECT_EQ(messenger->XJreceiverClientReceiveMessage(arrival, "msg", false),
                receiveReply::taken());
      auto stored = messenger->messages->getM(id);
      ASSERT_TRUE(stored);
      for (const auto& [key, value] : c.values)
        EXPECT_TRUE(stored->get(QString::fromUtf8(key)).toString() == arrival->get(key).toString());
      continue;
    }
    EXPECT_EQ(messenger->XJreceiverClientReceiveMessage(arrival, "msg", false),
              receiveReply::refused(XJmessenger::kNotStored));
    EXPECT_EQ(messenger->messages->len(), messages);
    EXPECT_EQ(messenger->envelopes->len(), envelopes);
    EXPECT_FALSE(client.calls.contains("added " + id + " 1"));
    EXPECT_TRUE(log.content.contains(c.why)) << log.content.toStdString();
  }
}

// Bytes this process has read from files so far: what a read costs, whatever it keeps.
qint64 bytesReadSoFar() {
  QFile io(QStringLiteral("/proc/self/io"));
  if (!io.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : io.readAll().split('\n'))
    if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
  return -1;
}

// A stored message of any length (an archived transcript) costs an arrival that names its id no
// more than a small message, and its deletion and the repair read none of its text either.
TEST_F(messengerStoresTest, AStoredMessageOfAnyLengthIsNeverReadWholeByArrivalsOrDeletion) {
  const QString attachments = path("attachments");
  const QString keptFolder = XJmessage::attachmentsFolder();
  XJmessage::setAttachmentsFolder(attachments);
  const auto restore = qScopeGuard([&] { XJmessage::setAttachmentsFolder(keptFolder); });
  const QString bundle = attachments + "/555";
  ASSERT_TRUE(QDir().mkpath(attachments));
  write(bundle, "a bundle");
  // 160 MiB of text in a sparse file (no disk taken), its subject "Big one".
  const QByteArray head = "oXJme.type\\nmsg\\nid\\ns70\\norig\\nsBo\\nhopCount\\ni1\\nencs\\n" +
                          QFile::encodeName(bundle) + "\\ntext\\nsBig one\r";
  const QByteArray tail = "\\nZQtype\\nsmail\\n.\\n\r\n";
  {
    QFile file(path("messages/70"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(head);
    ASSERT_TRUE(file.resize((qint64{160} << 20) - tail.size()));
    ASSERT_TRUE(file.seek(file.size()));
    file.write(tail);
  }
  messenger->envelopes->set(
      "70", variant(std::make_shared<XJenvelope>("70", "Bo", now, "Big one", 1, false)));
  open();

  struct arrival {
    const char* name;
    const char* id;
    const char* idorig;
    const char* writer;
    const char* text;
    int hops;
    bool filedBefore;
    qint64 mostRead;  // what the check may read from the disk
  };
  const qint64 envelopeOnly = 1 << 20;
  // A head is its file's first window and its end's stretch (the most a value but the text may
  // take there, 40 MiB, and a window): under a third of this text.
  const qint64 headOnly = 48 << 20;
  for (const arrival& a : {
           arrival{"another writer", "70", nullptr, "Cy", "Big one\rmore", 0, false, envelopeOnly},
           arrival{"another subject", "70", nullptr, "Bo", "Big two", 0, false, envelopeOnly},
           arrival{"the same message", "70", nullptr, "Bo", "Big one\rmore", 1, true, headOnly},
           arrival{"round a loop of servers", "70", nullptr, "Bo", "Big one", 2, false, headOnly},
           arrival{"its id in idorig", "71", "70", "Bo", "Big one", 0, true, headOnly},
           arrival{"another writer, its id in idorig", "71", "70", "Cy", "Big one", 0, false,
                   envelopeOnly},
       }) {
    SCOPED_TRACE(a.name);
    auto m = message(a.id);
    m->set("orig", a.writer);
    m->set("text", a.text);
    if (a.idorig) m->set("idorig", a.idorig);
    if (a.hops) m->set("hopCount", a.hops);
    const qint64 before = bytesReadSoFar();
    ASSERT_GE(before, 0);
    EXPECT_EQ(messenger->XJreceiverClientTakenBefore(*m), a.filedBefore);
    EXPECT_LT(bytesReadSoFar() - before, a.mostRead);
  }

  // The repair finds it a message without reading its text.
  qint64 before = bytesReadSoFar();
  open(true);
  EXPECT_LT(bytesReadSoFar() - before, headOnly);
  ASSERT_TRUE(QFileInfo::exists(path("messages/70")));

  // Deleted, its attachments go with it.
  before = bytesReadSoFar();
  messenger->deleteMessage("70", true, "user deleted");
  EXPECT_LT(bytesReadSoFar() - before, headOnly);
  EXPECT_FALSE(QFileInfo::exists(path("messages/70")));
  EXPECT_FALSE(QFileInfo::exists(bundle));
}

}  // namespace
}  // namespace quillet
