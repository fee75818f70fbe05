// The messaging engine against the transport it runs on. Two messengers with the server role
// (Ann on 127.0.0.2, Bee on 127.0.0.3), their stores on disk, in one process: 10,000 short
// messages from Ann to Bee, one after another, each counted when Ann's messenger has recorded its
// delivery; next to the same run's baseline of the transport alone, two bare nodes (127.0.0.4 and
// 127.0.0.5) passing the same messages one after another as transport_bench does, and the file
// work of one delivery done alone (store_ops_per_s: four new files and one replaced, as the
// deliveries left them, through the stores' own writer and its background flush). limit_per_s is
// what the two together allow, 1 / (1 / transport_msgs_per_s + 1 / store_ops_per_s). Then a
// messenger opening stores that hold 100,000 envelopes still waiting for a recipient, which it
// walks to queue their deadlines: startup_ms_100k with the files in the page cache, and
// startup_ms_100k_cold after dropping the caches where the bench may (as root).
// Targets: delivered_per_s at least half of limit_per_s; startup_ms_100k under 2,000.
// Prints one figure a line as "<name>: <value> <unit>".
// Everything it makes lives in one temporary folder, removed at the end, except the stores of
// the start-up run when a folder is given as the argument ("messaging_bench FOLDER"): they are
// made there once and used again by later runs ("messaging_bench FOLDER startup" runs the
// start-up alone).
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "benchSupport.h"
#include "core/Dictionary.h"
#include "core/ZQnetworking.h"
#include "core/allocatorTuning.h"
#include "core/listUtilities.h"
#include "directory/XJdestinationList.h"
#include "messages/XJenvelope.h"
#include "messaging/XJmessengerClient.h"
#include "messaging/XJmessengerServer.h"
#include "transport/XJnode.h"
#include "transport/XJnodeClient.h"
#include "transport/XJreceiverClient.h"
#include "transport/XJsenderClient.h"
#include "transport/XJserver.h"
#include "transport/XJstuff.h"
#include "transport/nodeFolderSupport.h"

using namespace quillet;
using benchSupport::figure;
using benchSupport::spinUntil;

namespace {

constexpr int messageCount = 10000;
constexpr int storedEnvelopes = 100000;
// A folder of the user's, where a delivered message stays on the sender's side.
constexpr int32_t sentFolder = 5;

// Counts the deliveries a sender's messenger records and the messages a receiver's files.
struct countingClient : XJmessengerClient {
  void XJmessengerClientNewMessage(std::shared_ptr<XJmessage>,
                                   std::shared_ptr<XJenvelope>) override {
    ++arrived;
  }
  void XJmessengerClientFolderChanged(int32_t) override {}
  void XJmessengerClientMessageChanged(std::shared_ptr<XJenvelope> envelope) override {
    if (envelope->status == "11") ++delivered;
  }
  void XJmessengerClientMessageAddedToFolder(std::shared_ptr<XJenvelope>) override {}
  void XJmessengerClientMessageDeletedFromFolder(const QString&, int32_t) override {}
  bool XJmessengerClientCancelAutoDelete(const QStringList&) override { return false; }
  void XJmessengerClientNetworkScanFinished() override {}
  void XJmessengerClientNetworkScanStarting() override {}
  void XJmessengerClientChangingMessageStatus(std::shared_ptr<XJenvelope>,
                                              const QString&) override {}
  int64_t delivered = 0;
  int64_t arrived = 0;
};

// A node with its server; with `messenger` set, the program's messenger over the same folder.
struct peer {
  peer(const QString& name, const QString& ip, int32_t port, const QString& folder,
       bool withMessenger)
      : ip(ip) {
    XJnodeParameters p = nodeParametersIn(name, folder, port);
    p.realSendToSelf = true;  // as the program runs
    node = std::make_unique<XJnode>(p, &ciphers);
    server = std::make_unique<XJserver>(port, *node, false, false, serverAddresses::loopback(ip));
    server->startIPlistener();
    if (!withMessenger) {
      node->registerReceiverClient(&inbox, "msg");
      return;
    }
    networking = std::make_unique<ZQnetworking>(folder);
    messenger = std::make_unique<XJmessengerServer>(folder, node.get(), &client, false, QString());
    messenger->networking = networking.get();
  }
  ~peer() {
    messenger.reset();
    server->stopListening();
    node->close();
  }
  struct countingInbox : XJreceiverClient {
    receiveReply XJreceiverClientReceiveMessage(std::shared_ptr<XJmessage>, const QString&,
                                                bool) override {
      ++count;
      return receiveReply::taken();
    }
    int64_t count = 0;
  };

  QString ip;
  noCipherClient ciphers;
  countingInbox inbox;
  benchSupport::outcomes sent;
  countingClient client;
  std::unique_ptr<XJnode> node;
  std::unique_ptr<XJserver> server;
  std::unique_ptr<ZQnetworking> networking;
  std::unique_ptr<XJmessengerServer> messenger;
};

// The transport alone: messages one after another, each waiting for its outcome.
double transportMessagesPerSecond(peer& from, const QString& to) {
  const list names = listUtilities::splitList(to, ";");
  QElapsedTimer all;
  all.start();
  for (int i = 0; i < messageCount; ++i) {
    auto m = from.node->makeIDMessage("", names, QStringLiteral("a short note"), nullptr);
    const auto before = from.sent.finished;
    from.node->sendMessage(m, names, nullptr, &from.sent);
    if (!spinUntil([&] { return from.sent.finished > before; }, 10000) || from.sent.failed) {
      std::fprintf(stderr, "transport message %d got no good outcome\n", i);
      return 0;
    }
  }
  return messageCount / (all.nsecsElapsed() / 1e9);
}

// The messengers: each message queued, sent, received and filed by Bee, and its delivery recorded
// by Ann, before the next is queued.
double deliveredPerSecond(peer& from, peer& to) {
  const list names = listUtilities::splitList(QStringLiteral("Bee"), ";");
  QElapsedTimer all;
  all.start();
  for (int i = 0; i < messageCount; ++i) {
    const auto before = from.client.delivered;
    auto extras = std::make_shared<Dictionary>();
    extras->set("ZQtype", "mail");
    from.messenger->send(QString(), QStringLiteral("a short note"), names, nullptr, nullptr, extras,
                         sentFolder);
    if (!spinUntil([&] { return from.client.delivered > before; }, 10000)) {
      std::fprintf(stderr, "message %d was not delivered\n", i);
      return 0;
    }
  }
  const double rate = messageCount / (all.nsecsElapsed() / 1e9);
  if (to.client.arrived != messageCount)
    std::fprintf(stderr, "Bee filed %lld messages\n", static_cast<long long>(to.client.arrived));
  return rate;
}

// The file work of one delivery, alone, `rounds` times: the sender's message and envelope and the
// receiver's message and envelope stored anew, then the sender's envelope stored again, as the
// delivery records it. Each through the store that holds it, with the records of the last
// delivery, so that the files are of this run's sizes and in the same folders.
double storeOpsPerSecond(peer& from, peer& to, int rounds) {
  fHash& fromMessages = *from.messenger->messages;
  fHash& fromEnvelopes = *from.messenger->envelopes->getStore();
  fHash& toMessages = *to.messenger->messages;
  fHash& toEnvelopes = *to.messenger->envelopes->getStore();
  const QString sent = fromMessages.nthKey(fromMessages.len() - 1);
  const QString filed = toMessages.nthKey(toMessages.len() - 1);
  const variant records[4] = {fromMessages.get(sent), fromEnvelopes.get(sent),
                              toMessages.get(filed), toEnvelopes.get(filed)};
  for (const variant& record : records) {
    if (record.isNil()) {
      std::fprintf(stderr, "the last delivery left no records to copy\n");
      return 0;
    }
  }
  QElapsedTimer all;
  all.start();
  for (int i = 0; i < rounds; ++i) {
    const QString id = QString::number(9000000000000LL + i);
    const QString why[5] = {fromMessages.trySet(id, records[0]),
                            fromEnvelopes.trySet(id, records[1]), toMessages.trySet(id, records[2]),
                            toEnvelopes.trySet(id, records[3]),
                            fromEnvelopes.trySet(id, records[1])};
    for (const QString& w : why) {
      if (!w.isEmpty()) {
        std::fprintf(stderr, "store write %d failed: %s\n", i, qPrintable(w));
        return 0;
      }
    }
  }
  return rounds / (all.nsecsElapsed() / 1e9);
}

// Empties the page cache, so that the next start-up reads from the disk; the empty text when it
// did, else why not.
QString dropCaches() {
  ::sync();
  QFile control(QStringLiteral("/proc/sys/vm/drop_caches"));
  if (!control.open(QIODevice::WriteOnly)) return control.errorString();
  if (control.write("3\n") != 2 || !control.flush()) return control.errorString();
  return QString();
}

// Fills `folder` with `count` messages to a peer that is never available, each with its pending
// delivery envelope, queued through a messenger as the program queues them.
bool fillStores(const QString& folder, int count) {
  noCipherClient ciphers;
  XJnode node(nodeParametersIn("Cat", folder, 1), &ciphers);
  ZQnetworking networking(folder);
  int32_t filled = 0;
  {
    XJmessengerServer writer(folder, &node, nullptr, false, QString());
    writer.networking = &networking;
    // Known by name only: queued, never sent.
    std::shared_ptr<XJdestination> d;
    node.destinations->makeIfNotDefined("Dan", d, "linux", "5.0", "", 1000);
    const list names = listUtilities::splitList(QStringLiteral("Dan"), ";");
    for (int i = 0; i < count; ++i)
      writer.send(QString(), QStringLiteral("waiting note %1").arg(i), names, nullptr, nullptr,
                  nullptr, sentFolder);
    filled = writer.envelopes->len();
  }
  node.close();
  return filled == count;
}

// Milliseconds to open the stores of `folder` and queue every pending delivery.
double startupMs(const QString& folder, int expected) {
  noCipherClient ciphers;
  XJnode node(nodeParametersIn("Cat", folder, 1), &ciphers);
  QElapsedTimer t;
  t.start();
  XJmessengerServer messenger(folder, &node, nullptr, false, QString());
  const double ms = t.nsecsElapsed() / 1e6;
  const auto queued = static_cast<int>(messenger.expirationQueue->entries().size());
  if (queued != expected) std::fprintf(stderr, "%d of %d deliveries queued\n", queued, expected);
  node.close();
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  allocatorTuning::keepFreedMemoryForReuse();
  QCoreApplication app(argc, argv);
  QTemporaryDir work;
  if (!work.isValid()) return 1;
  XJstuff::XJNinitializeNetworking(nullptr);
  const QStringList ips{"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"};
  const int32_t port = freePortOn(ips);
  if (port == 0) return 1;
  // "messaging_bench FOLDER startup" times the start-up alone, over the stores kept in FOLDER.
  const bool startupOnly = argc > 2 && QByteArray(argv[2]) == "startup";
  int status = 0;
  double transport = 0;
  if (!startupOnly) {
    peer cid("Cid", ips[2], port, work.filePath("cid"), false);
    peer dot("Dot", ips[3], port, work.filePath("dot"), false);
    if (!benchSupport::meet(*cid.node, dot.ip, "Dot")) return 1;
    transport = transportMessagesPerSecond(cid, "Dot");
    figure("transport_msgs_per_s", transport, "msgs/s");
    if (transport == 0) status = 1;
  }
  if (!startupOnly) {
    peer ann("Ann", ips[0], port, work.filePath("ann"), true);
    peer bee("Bee", ips[1], port, work.filePath("bee"), true);
    if (!benchSupport::meet(*ann.node, bee.ip, "Bee")) return 1;
    const double delivered = deliveredPerSecond(ann, bee);
    figure("delivered_per_s", delivered, "msgs/s");
    const double storeOps = storeOpsPerSecond(ann, bee, 2000);
    figure("store_ops_per_s", storeOps, "deliveries/s");
    if (delivered == 0 || storeOps == 0 || transport == 0) {
      status = 1;
    } else {
      const double limit = 1 / (1 / transport + 1 / storeOps);
      figure("limit_per_s", limit, "msgs/s");
      std::printf("delivered_share_of_limit: %.2f\n", delivered / limit);
    }
  }
  // Filling takes minutes: a folder given as the argument keeps the stores for later runs.
  const QString stores = argc > 1 ? QString::fromLocal8Bit(argv[1]) : work.filePath("stores");
  if (!QDir(stores + "/envelopes").exists()) {
    QElapsedTimer filling;
    filling.start();
    if (!fillStores(stores, storedEnvelopes)) {
      std::fprintf(stderr, "the stores did not take %d envelopes\n", storedEnvelopes);
      return 1;
    }
    std::fprintf(stderr, "filled the stores in %.1f s\n", filling.nsecsElapsed() / 1e9);
  }
  // One start-up first, untimed, so that the timed one finds every file in the page cache.
  startupMs(stores, storedEnvelopes);
  figure("startup_ms_100k", startupMs(stores, storedEnvelopes), "ms");
  const QString notDropped = dropCaches();
  if (notDropped.isEmpty())
    figure("startup_ms_100k_cold", startupMs(stores, storedEnvelopes), "ms");
  else
    std::printf("startup_ms_100k_cold: not measured, the caches could not be dropped (%s)\n",
                qPrintable(notDropped));
  XJstuff::XJNinitializeNetworking(nullptr);
  return status;
}
