// One peer of the messaging lab test, run inside a lab namespace (never on the host's network:
// the script that runs it makes the namespaces).
//
//   messagingLabPeer NAME ADDRESS PORT FOLDER ROLE PEERS TO COUNT SECONDS
//
// A node listening on ADDRESS:PORT with its messenger (the server role when ROLE is "server"),
// its stores in FOLDER, kept across runs. PEERS ("Name=address,...") are pinged every half
// second. Unless TO is "-", it writes COUNT messages to TO, numbered 1 to COUNT, one every 20 ms;
// a run over the stores of an earlier one writes only the numbers those stores do not hold.
// Every half second it writes FOLDER/status ("queued= pending= got= dup= ret=", pending counting
// every delivery not done, mail passed on for others too); when the file
// FOLDER/stop appears, or after SECONDS, it writes FOLDER/report (a line "got NAME N" for every
// message filed in In, "ret N" for every message of its own that came back, known by the
// original text under the notice) and ends. Its
// process id is in FOLDER/pid for a test that stops it the hard way.
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "core/Dictionary.h"
#include "core/ZQnetworking.h"
#include "core/listUtilities.h"
#include "directory/XJdestinationList.h"
#include "messages/XJenvelopeDelivery.h"
#include "messaging/XJmessengerServer.h"
#include "transport/XJnode.h"
#include "transport/XJnodeClient.h"
#include "transport/XJserver.h"
#include "transport/XJstuff.h"
#include "transport/lab/labToolUsage.h"
#include "transport/nodeFolderSupport.h"

using namespace quillet;

namespace {

// A folder of the user's where delivered mail stays, so that a later run sees what was written.
constexpr int32_t keptFolder = 5;
constexpr int32_t inFolder = 1;

void writeFile(const QString& path, const QByteArray& bytes) {
  QSaveFile f(path);
  if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size()) f.commit();
}

// "Subject: Ann #17" gives the subject "Ann #17": the writer and the number.
bool numbered(const QString& subject, QString& writer, int& number) {
  static const QRegularExpression pattern(QStringLiteral("^(\\w+) #(\\d+)$"));
  const auto match = pattern.match(subject.trimmed());
  if (!match.hasMatch()) return false;
  writer = match.captured(1);
  number = match.captured(2).toInt();
  return true;
}

class labPeer {
 public:
  labPeer(const QStringList& a)
      : name(a[1]), address(a[2]), port(a[3].toInt()), folder(a[4]), to(a[7]), count(a[8].toInt()) {
    XJnodeParameters p = nodeParametersIn(name, folder, port);
    p.realSendToSelf = true;
    node = std::make_unique<XJnode>(p, &ciphers);
    if (a[5] == "server") node->myFlagsSet("s");
    server =
        std::make_unique<XJserver>(port, *node, false, false, serverAddresses::loopback(address));
    server->startIPlistener();
    networking = std::make_unique<ZQnetworking>(folder);
    messenger = std::make_unique<XJmessengerServer>(folder, node.get(), nullptr, false, QString());
    messenger->networking = networking.get();
    for (const QString& pair : a[6].split(',', Qt::SkipEmptyParts)) {
      const QStringList parts = pair.split('=');
      if (parts.size() == 2) peers.insert(parts[0], parts[1]);
    }
    // What an earlier run already wrote.
    forEachEnvelope([&](const XJenvelope& e, const QString& writer, int number) {
      if (e.sentByMe && writer == name) written.insert(number);
    });
  }
  ~labPeer() {
    messenger.reset();
    server->stopListening();
    node->close();
  }

  void pingPeers() {
    for (const QString& addr : std::as_const(peers)) {
      QString label;
      node->sendPing(addr, 0, label);
    }
  }

  void writeNext() {
    if (to == "-") return;
    for (int n = 1; n <= count; ++n) {
      if (written.contains(n)) continue;
      auto extras = std::make_shared<Dictionary>();
      extras->set("ZQtype", "mail");
      messenger->send(QString(), QStringLiteral("Subject: %1 #%2\rnumber %2").arg(name).arg(n),
                      listUtilities::splitList(to, ";"), nullptr, nullptr, extras, keptFolder);
      written.insert(n);
      return;
    }
  }

  void forEachEnvelope(const std::function<void(const XJenvelope&, const QString&, int)>& f) {
    auto walk = messenger->iterateEnvelopes();
    std::shared_ptr<XJenvelope> envelope;
    while (walk->nextEnvelope(envelope)) {
      QString writer;
      int number = 0;
      if (envelope && numberedEnvelope(*envelope, writer, number)) f(*envelope, writer, number);
    }
  }

  // A message of the exchange: its subject names its writer and number, or it is one that came
  // back to its writer ("Delivery Failed ...") with the original text after the notice.
  bool numberedEnvelope(const XJenvelope& e, QString& writer, int& number) {
    if (numbered(e.subject, writer, number)) return true;
    if (e.sentByMe) return false;
    auto message = messenger->messages->getM(e.id);
    if (!message || message->get("ZQtype").toString() != "ret") return false;
    static const QRegularExpression original(
        QStringLiteral("Original message:\\s*Subject: (\\w+) #(\\d+)"));
    const auto match = original.match(message->get("text").toString());
    if (!match.hasMatch()) return false;
    writer = match.captured(1);
    number = match.captured(2).toInt();
    return true;
  }

  // Deliveries not yet done, of any writer: a server holds mail it passes on.
  int pendingDeliveries() {
    int pending = 0;
    auto walk = messenger->iterateEnvelopes();
    std::shared_ptr<XJenvelope> envelope;
    while (walk->nextEnvelope(envelope))
      if (auto d = std::dynamic_pointer_cast<XJenvelopeDelivery>(envelope))
        if (d->isMessageNotDelvered()) ++pending;
    return pending;
  }

  // The status line, and the report's lines when `lines` is given.
  QString tally(QStringList* lines) {
    const int pending = pendingDeliveries();
    int got = 0;
    int returned = 0;
    QSet<QString> seen;
    int duplicates = 0;
    forEachEnvelope([&](const XJenvelope& e, const QString& writer, int number) {
      if (e.sentByMe) return;
      if (e.folderID != inFolder) return;
      if (writer == name) {  // our own message, back
        ++returned;
        if (lines) *lines << QStringLiteral("ret %1").arg(number);
        return;
      }
      const QString key = writer + ' ' + QString::number(number);
      if (seen.contains(key)) ++duplicates;
      seen.insert(key);
      ++got;
      if (lines) *lines << "got " + key;
    });
    return QStringLiteral("queued=%1 pending=%2 got=%3 dup=%4 ret=%5")
        .arg(written.size())
        .arg(pending)
        .arg(got)
        .arg(duplicates)
        .arg(returned);
  }

  QString name, address;
  int32_t port;
  QString folder, to;
  int count;
  QMap<QString, QString> peers;
  QSet<int> written;
  noCipherClient ciphers;
  std::unique_ptr<XJnode> node;
  std::unique_ptr<XJserver> server;
  std::unique_ptr<ZQnetworking> networking;
  std::unique_ptr<XJmessengerServer> messenger;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  constexpr const char* usage =
      "usage: messagingLabPeer NAME ADDRESS PORT FOLDER ROLE PEERS TO COUNT SECONDS\n";
  if (auto status = labToolUsage::check(argc, argv, usage)) return *status;
  if (args.size() != 10) return labToolUsage::refuse("", usage);
  XJstuff::XJNinitializeNetworking(nullptr);
  const QString folder = args[4];
  QFile::remove(folder + "/stop");
  writeFile(folder + "/pid", QByteArray::number(static_cast<qint64>(getpid())));
  int status = 0;
  {
    labPeer peer(args);
    QTimer pings;
    QObject::connect(&pings, &QTimer::timeout, [&] { peer.pingPeers(); });
    pings.start(500);
    peer.pingPeers();
    QTimer writing;
    QObject::connect(&writing, &QTimer::timeout, [&] { peer.writeNext(); });
    writing.start(20);
    QTimer reporting;
    QObject::connect(&reporting, &QTimer::timeout, [&] {
      writeFile(folder + "/status", peer.tally(nullptr).toUtf8() + '\n');
      if (QFile::exists(folder + "/stop")) QCoreApplication::exit(0);
    });
    reporting.start(500);
    QTimer::singleShot(args[9].toInt() * 1000, [] { QCoreApplication::exit(3); });
    status = QCoreApplication::exec();
    QStringList lines;
    const QString last = peer.tally(&lines);
    writeFile(folder + "/report", (last + '\n' + lines.join('\n') + '\n').toUtf8());
    std::printf("%s: %s\n", qPrintable(peer.name), qPrintable(last));
  }
  XJstuff::XJNinitializeNetworking(nullptr);
  return status;
}
