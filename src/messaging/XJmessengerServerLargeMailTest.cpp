// A server passing on a message as large as a peer may send: it arrives whole and no longer than
// it came, what could not come back to its writer is refused before it is taken, and its sends,
// retries and return never make the stored message whole.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "messages/XJmessageWireReader.h"
#include "messaging/XJmessengerServer.h"
#include "messaging/serverTestSupport.h"
#include "transport/XJsendConn.h"

#ifdef __SANITIZE_ADDRESS__
// The address sanitizer's own count of what the heap holds, in its runtime.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace quillet {
namespace {

// The most the heap held since the last reset(), above what it held then: a thread of its own
// looks every millisecond, so that what a call builds and lets go within one turn of the event
// loop is seen. Counted by the address sanitizer, so only in a build with it (the tests' own).
class heapPeak {
 public:
  static bool available() {
#ifdef __SANITIZE_ADDRESS__
    return true;
#else
    return false;
#endif
  }
  heapPeak()
      : looker([this] {
          while (!done.load()) {
            const int64_t now = current();
            int64_t seen = peak.load();
            while (now > seen && !peak.compare_exchange_weak(seen, now)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        }) {
    reset();
  }
  ~heapPeak() {
    done = true;
    looker.join();
  }
  void reset() {
    start = current();
    peak = start;
  }
  int64_t above() const { return peak.load() - start; }
  // What the heap holds now.
  static int64_t held() { return current(); }

 private:
  static int64_t current() {
#ifdef __SANITIZE_ADDRESS__
    return int64_t(__sanitizer_get_current_allocated_bytes());
#else
    return 0;
#endif
  }
  std::atomic<bool> done{false};
  std::atomic<int64_t> peak{0};
  int64_t start = 0;
  std::thread looker;
};

class serverLargeMailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testApplication();
    XJstuff::XJNinitializeNetworking(&log.log);
    port = freePortOn(loopbackAddresses(4));
    ASSERT_GT(port, 0);
    ann = std::make_unique<serverTestPeer>("Ann", "127.0.0.2", port);
    srv = std::make_unique<serverTestPeer>("Srv", "127.0.0.3", port);
    carl = std::make_unique<serverTestPeer>("Carl", "127.0.0.4", port);
    for (auto* p : {ann.get(), srv.get(), carl.get()})
      ASSERT_TRUE(spinUntil([&] { return bool(p->server->listenerIP); }));
    ASSERT_TRUE(ann->meet(*srv));
    ASSERT_TRUE(ann->meet(*carl));
    ASSERT_TRUE(srv->meet(*carl));
    ASSERT_TRUE(srv->meet(*ann));
    // Srv serves from now on, and Ann knows it as her server without asking it for its list:
    // on loopback its answer would come from 127.0.0.1, and she would look for it there.
    srv->becomeServer();
    ann->dest("Srv")->flags = "s";
    ann->messenger->directToServer = true;
  }
  void TearDown() override {
    if (HasFailure()) std::fprintf(stderr, "%s\n", qPrintable(log.lines().join("\n").right(4000)));
    carl.reset();
    srv.reset();
    ann.reset();
    XJstuff::XJNinitializeNetworking(nullptr);
  }
  // Ann sends Carl an alert through Srv; its id.
  QString annSends(const QString& text, const QString& note = QString()) {
    auto extras = std::make_shared<Dictionary>();
    extras->set("ZQtype", "alert");
    if (!note.isNull()) extras->set("note", note);
    const QString id = QString::number(++nextId);
    ann->messenger->sendAsync(id, text, names("Carl"), nullptr, nullptr, extras, 0);
    return id;
  }
  bool logged(const QString& text) { return log.lines().filter(text).size() > 0; }
  // Srv files `message` for Dee, who does not answer, and sends and retries it: its heap rises
  // by less than `most` meanwhile.
  void sendsAndRetries(std::shared_ptr<XJmessage> message, heapPeak& heap, int64_t most) {
    const QString id = message->get("id").toString();
    srv->messenger->queueNewMessageDoStore(
        std::make_shared<XJenvelopeDelivery>(*message, "subject", names("Dee"), nullptr, 10.0),
        message);
    message.reset();
    heap.reset();
    auto delivery = srv->messenger->getDelivery(id);
    ASSERT_TRUE(delivery);
    srv->messenger->queuePendingMessage(delivery);
    ASSERT_TRUE(spinUntil([&] { return logged("Delivery to Dee failed"); }));
    srv->messenger->reQueueMessages();
    spinFor(100);
    EXPECT_LT(heap.above(), most) << "sends and retries";
  }

  testLog log{5};
  int32_t port = 0;
  int nextId = 5000;
  std::unique_ptr<serverTestPeer> ann, srv, carl;
};

// A text of lone backslashes before letters, as a peer may write it: its wire line just within
// what a receiver takes once a return's notice has room. Escaped afresh as the store holds it,
// it would be half as long again, past the limit.
QString loneBackslashes(int64_t wireBytes) { return QStringLiteral("\\a").repeated(wireBytes / 2); }

TEST_F(serverLargeMailTest, AMessageAtAReceiversLimitsIsPassedOnWholeAndOnce) {
  constexpr int64_t room = 4096;  // a return's notice, and the keys servers add on the way
  const QString text = loneBackslashes(XJmessageWireReader::kMaxValue - room);
  const QString note = loneBackslashes(XJmessageWireReader::kMaxValues / 2 - room);
  annSends(text, note);
  ASSERT_TRUE(spinUntil([&] { return carl->filed.got.size() == 1; }, 120000));
  auto got = carl->filed.got[0];
  EXPECT_TRUE(got->get("text").toString() == text);
  EXPECT_TRUE(got->get("note").toString() == note);
  EXPECT_FALSE(logged("value too long"));
  EXPECT_TRUE(spinUntil([&] { return logged("Message to Carl delivered"); }));
  spinFor(200);
  EXPECT_EQ(carl->filed.got.size(), 1u);
}

// What could go on but not come back to its writer with a return's notice, or not go on at all,
// is refused before it is taken: its writer keeps it.
TEST_F(serverLargeMailTest, WhatCouldNotComeBackIsRefusedBeforeItIsTaken) {
  struct row {
    const char* name;
    QString text;
    QString why;
  } rows[] = {
      {"no room for a return's notice", loneBackslashes(XJmessageWireReader::kMaxValue - 2),
       "the message is too large to return to its writer undelivered"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    annSends(r.text);
    ASSERT_TRUE(
        spinUntil([&] { return logged("refused a message from Ann for Carl: " + r.why); }, 120000));
    EXPECT_TRUE(spinUntil([&] {
      return logged("Delivery to Srv failed (" + QString(XJsendConn::refusedByRecipient) + r.why);
    }));
    EXPECT_EQ(srv->messenger->messages->len(), 0) << "nothing of it is kept";
  }
}

// The server's sends, retries and return of a stored message of 16 Mi characters each hold the
// heap no more than a fraction of the message: the wire form streams from the store's file and
// the text stays there.
TEST_F(serverLargeMailTest, SendsRetriesAndReturnsNeverMakeTheStoredMessageWhole) {
  if (!heapPeak::available()) GTEST_SKIP() << "the heap is counted in a sanitizer build";
  heapPeak heap;
  // Dee is on-line at an address where nobody listens: every send to her fails.
  handMadePeer(*srv->node->destinations, "Dee", true, true);
  srv->node->destinations->getDestination("Dee")->TCPIPdest.ipAddr = "127.0.0.5";
  auto message =
      std::make_shared<XJmessage>("msg", messageOrigin{"linux", "5.0", "", "Ann"}, "Dee");
  message->set("id", "777");
  message->set("orig", "Ann");
  message->set("ZQtype", "alert");
  const QString text = loneBackslashes((int64_t{16} << 20) - 4096);
  message->set("text", text);
  constexpr int64_t most = int64_t{8} << 20;  // the text alone is 32 MiB in memory
  sendsAndRetries(std::move(message), heap, most);
  ASSERT_FALSE(HasFatalFailure());

  heap.reset();
  srv->messenger->returnMessageToSender("777", "Delivery period expired");
  EXPECT_LT(heap.above(), most) << "the return";
  // And it comes back to Ann whole, with its notice.
  ASSERT_TRUE(spinUntil([&] { return ann->filed.got.size() == 1; }, 120000));
  const QString back = ann->filed.got[0]->get("text").toString();
  EXPECT_TRUE(back.startsWith("Delivery Failed\rMessage to Dee returned: Delivery period expired"));
  EXPECT_TRUE(back.endsWith(text));
}

// The same for a message of many values, each just under what a head once kept of a value (128
// of 120,000 characters: 15 MB on the wire): what the store's look at its head keeps is a few of
// them, so its sends and retries hold the heap no more than the large text's do.
TEST_F(serverLargeMailTest, SendsAndRetriesOfAMessageOfManyValuesHoldLittle) {
  if (!heapPeak::available()) GTEST_SKIP() << "the heap is counted in a sanitizer build";
  heapPeak heap;
  handMadePeer(*srv->node->destinations, "Dee", true, true);
  srv->node->destinations->getDestination("Dee")->TCPIPdest.ipAddr = "127.0.0.5";
  auto message =
      std::make_shared<XJmessage>("msg", messageOrigin{"linux", "5.0", "", "Ann"}, "Dee");
  message->set("id", "778");
  message->set("orig", "Ann");
  message->set("ZQtype", "alert");
  message->set("text", "many notes");
  for (int i = 0; i < 128; ++i)
    message->set(QStringLiteral("note%1").arg(i), QString(120'000, QChar(u'a' + i % 26)));
  constexpr int64_t most = int64_t{8} << 20;  // the values alone are 30 MiB in memory
  sendsAndRetries(std::move(message), heap, most);
}

// Refuses our own user's alerts while `busy`, as a copy whose writer's share is full does.
class busyMessenger : public XJmessengerServer {
 public:
  using XJmessengerServer::XJmessengerServer;
  bool busy = true;
  int refusals = 0;

 protected:
  bool handleMessageTypes(std::shared_ptr<XJmessage> message, const QString& type,
                          QString& result) override {
    if (busy && type == "alert") {
      ++refusals;
      result = "busy";
      return true;
    }
    return XJmessengerServer::handleMessageTypes(message, type, result);
  }
};

// Our own user's copy of a message of 16 Mi characters, refused again and again: what each offer
// takes of the heap is let go before the next, and once taken he has it once, whole. A node that
// hands that copy over inside the process reads it whole from the store for each offer (its
// peaks are printed); the program sends it to its own address instead (realSendToSelf), streamed
// from the store as any send, and its own receiving side holds it as it holds any arrival.
TEST_F(serverLargeMailTest, OffersOfOurOwnUsersCopyDoNotAddUpInTheHeap) {
  if (!heapPeak::available()) GTEST_SKIP() << "the heap is counted in a sanitizer build";
  heapPeak heap;
  ann->messenger.reset();
  ann->messenger = std::make_unique<busyMessenger>(ann->dir.path(), ann->node.get(), &ann->filed,
                                                   false, QString());
  auto* me = static_cast<busyMessenger*>(ann->messenger.get());
  me->networking = ann->networking.get();
  me->scanHost = ann->scanHost.get();
  ann->node->realSendToSelf = false;
  handMadePeer(*ann->node->destinations, "Ann", true, true);
  const QString text = loneBackslashes((int64_t{16} << 20) - 4096);
  constexpr int64_t kLeft = int64_t{8} << 20;  // the text alone is 32 MiB in memory

  // Each refused offer is held and made again a few seconds later, on its own.
  const int64_t before = heapPeak::held();
  auto extras = std::make_shared<Dictionary>();
  extras->set("ZQtype", "alert");
  me->sendAsync("6001", text, names("Ann"), nullptr, nullptr, extras, 0);
  for (int offer = 1; offer <= 3; ++offer) {
    heap.reset();
    ASSERT_TRUE(spinUntil([&] { return me->refusals == offer; }, 60000)) << offer;
    spinFor(50);
    std::fprintf(stderr, "offer %d: heap peak %lld MiB above its start, %lld MiB held\n", offer,
                 static_cast<long long>(heap.above() >> 20),
                 static_cast<long long>((heapPeak::held() - before) >> 20));
  }
  EXPECT_LT(heapPeak::held() - before, kLeft) << "nothing of the offers is kept";

  me->busy = false;
  ASSERT_TRUE(spinUntil([&] { return ann->filed.got.size() == 1; }, 60000));
  spinFor(200);
  ASSERT_EQ(ann->filed.got.size(), 1u);
  EXPECT_TRUE(ann->filed.got[0]->get("text").toString() == text);
}

// Messages of the largest stored form, stored on Srv for Dee, whom nothing reaches, from a writer
// ("orig") who is off-line: their returns stay in Srv's stores.
class serverReturnTest : public serverLargeMailTest {
 protected:
  void SetUp() override {
    serverLargeMailTest::SetUp();
    for (const char* name : {"Dee", "Eve"}) {
      handMadePeer(*srv->node->destinations, name, true, QString(name) == "Dee");
      srv->node->destinations->getDestination(name)->TCPIPdest.ipAddr = "127.0.0.5";
    }
  }
  // Stores a message from Eve to Dee with a text and a note of `wireBytes` each; its text.
  QString stored(const QString& id, int64_t wireBytes) {
    auto message =
        std::make_shared<XJmessage>("msg", messageOrigin{"linux", "5.0", "", "Eve"}, "Dee");
    message->set("id", id);
    message->set("orig", "Eve");
    message->set("ZQtype", "alert");
    const QString text = id + loneBackslashes(wireBytes);
    message->set("text", text);
    message->set("note", loneBackslashes(wireBytes));
    srv->messenger->queueNewMessageDoStore(
        std::make_shared<XJenvelopeDelivery>(*message, "subject", names("Dee"), nullptr, 10.0),
        message);
    return text;
  }
  // Whether the delivery of the return of `id` to Eve is stored: its file is in place.
  bool delivered(const QString& id) {
    auto delivery = srv->messenger->getDelivery(id);
    return delivery && delivery->getUndeliveredList().len() == 1 &&
           delivery->getUndeliveredList().get(0).toString() == "Eve";
  }
  // Whether the return of `id` is in Srv's stores: its message and its delivery to Eve.
  bool returned(const QString& id) {
    auto head = srv->messenger->messages->getMHead(id);
    auto delivery = srv->messenger->getDelivery(id);
    return head && head->get("ZQtype").toString() == "ret" && delivery &&
           delivery->getUndeliveredList().len() == 1 &&
           delivery->getUndeliveredList().get(0).toString() == "Eve";
  }
  static QString notice() {
    return QStringLiteral(
        "Delivery Failed\rMessage to Dee returned: Delivery period expired\rOriginal message:\r");
  }
  // The names of the files in Srv's message store.
  QStringList storeFiles() {
    return QDir(QDir(srv->dir.path()).filePath("messages"))
        .entryList(QDir::Files | QDir::Hidden | QDir::System);
  }
};

// Several such returns at once, as their deadlines bring them: the event loop keeps turning while
// their files are written, never held as long as a peer waits for the answer to a ping, and each
// returned message reads back exactly.
TEST_F(serverReturnTest, ReturnsOfTheLargestMessagesLeaveTheEventLoopTurning) {
  constexpr int kMessages = 4;
  constexpr int64_t kWire = (int64_t{16} << 20) - 4096;
  QStringList ids;
  QStringList texts;
  for (int i = 0; i < kMessages; ++i) {
    ids << QString::number(9000 + i);
    texts << stored(ids.last(), kWire);
  }
  // What is read of them before their returns is read already: the time that reading a head
  // takes is not what this measures.
  for (const QString& id : ids) ASSERT_TRUE(srv->messenger->messages->getMHead(id));
  qint64 fileBytes = 0;
  for (const QString& name : storeFiles())
    fileBytes += QFileInfo(QDir(QDir(srv->dir.path()).filePath("messages")), name).size();

  // A timer as the one that answers pings would be served: the longest time between its ticks,
  // and how many came after the returns were made and before their files were all in place.
  QElapsedTimer sinceTick;
  qint64 longestGap = 0;
  int ticksWhileWriting = 0;
  bool returnsMade = false;
  QTimer ticker;
  ticker.setInterval(5);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    longestGap = std::max(longestGap, sinceTick.restart());
    if (returnsMade &&
        !std::all_of(ids.begin(), ids.end(), [&](const QString& id) { return delivered(id); }))
      ++ticksWhileWriting;
  });
  sinceTick.start();
  ticker.start();
  QTimer::singleShot(20, [&] {
    // In one turn, as the deadlines' tick returns every message whose period is over.
    for (const QString& id : ids)
      srv->messenger->returnMessageToSender(id, "Delivery period expired");
    returnsMade = true;
  });
  ASSERT_TRUE(spinUntil(
      [&] {
        return returnsMade && std::all_of(ids.begin(), ids.end(),
                                          [&](const QString& id) { return delivered(id); });
      },
      120000));
  spinFor(50);
  ticker.stop();
  std::fprintf(stderr,
               "%d returns, %lld bytes stored: longest gap %lld ms, %d ticks while written\n",
               kMessages, static_cast<long long>(fileBytes), static_cast<long long>(longestGap),
               ticksWhileWriting);
  EXPECT_GT(ticksWhileWriting, 0) << "the loop turned while the files were written";
  EXPECT_LT(longestGap, 2000) << "a peer's ping is answered within 2 s";

  for (int i = 0; i < kMessages; ++i) {
    EXPECT_TRUE(returned(ids[i])) << i;
    auto back = srv->messenger->messages->getM(ids[i]);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->get("text").toString() == notice() + texts[i]) << i;
    EXPECT_TRUE(back->get("note").toString() == loneBackslashes(kWire)) << i;
    EXPECT_EQ(back->get("to").toString(), "Eve");
  }
  EXPECT_EQ(storeFiles().size(), kMessages) << "no file is left half written";
}

// A return whose message is deleted while its file is written leaves nothing behind; one whose
// messenger goes meanwhile is in the stores for the next start, whole.
TEST_F(serverReturnTest, AReturnDeletedOrQuitWhileItsFileIsWrittenIsNotLost) {
  constexpr int64_t kWire = (int64_t{16} << 20) - 4096;
  const QString deleted = "9100";
  stored(deleted, kWire);
  srv->messenger->returnMessageToSender(deleted, "Delivery period expired");
  srv->messenger->deleteMessage(deleted, false, QString());
  EXPECT_FALSE(srv->messenger->getEnvelope(deleted));
  // The write's end comes on a later turn and must not bring it back.
  EXPECT_TRUE(spinUntil([&] { return storeFiles().isEmpty(); }));
  spinFor(200);
  EXPECT_TRUE(storeFiles().isEmpty()) << storeFiles().join(", ").toStdString();
  EXPECT_FALSE(srv->messenger->messages->defined(deleted));
  EXPECT_FALSE(srv->messenger->getEnvelope(deleted));

  const QString kept = "9101";
  const QString text = stored(kept, kWire);
  srv->messenger->returnMessageToSender(kept, "Delivery period expired");
  srv->messenger.reset();
  EXPECT_EQ(storeFiles(), QStringList{kept}) << "no file is left half written";
  srv->messenger = std::make_unique<XJmessengerServer>(srv->dir.path(), srv->node.get(),
                                                       &srv->filed, false, QString());
  srv->messenger->networking = srv->networking.get();
  EXPECT_TRUE(returned(kept));
  auto back = srv->messenger->messages->getM(kept);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->get("text").toString() == notice() + text);
}

}  // namespace
}  // namespace quillet
