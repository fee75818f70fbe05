// Two nodes with their servers on loopback (127.0.0.2 and 127.0.0.3), each in its own process
// like two real peers (the receiver is this program started again with "--bee"): 10,000 small
// messages one after another, plain and enciphered, with the latency of each, and one 1 GiB
// attachment, plain and enciphered; next to the same run's baselines over bare sockets (one
// connection per 200-byte request with a 5-byte answer, and one socket stream, its two ends on
// two threads). Prints one figure a line as "<name>: <value> <unit>" (MB = 10^6 bytes);
// rss_peak_MB is the larger of the two processes' peaks. Everything it makes lives in one
// temporary folder, removed at the end.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "benchSupport.h"
#include "core/allocatorTuning.h"
#include "core/list.h"
#include "core/listUtilities.h"
#include "directory/XJdestinationList.h"
#include "messages/XJattacher.h"
#include "messages/XJmessage.h"
#include "messages/fileItem.h"
#include "transport/XJencryptionStandard.h"
#include "transport/XJnode.h"
#include "transport/XJnodeClient.h"
#include "transport/XJnodeParameters.h"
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
constexpr int64_t bundleBytes = int64_t(1) << 30;
constexpr int64_t streamBytes = int64_t(1) << 30;
const QString annIP = QStringLiteral("127.0.0.2");
const QString beeIP = QStringLiteral("127.0.0.3");

// This process's peak, or the largest of its finished children's.
double rssPeakMB(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

// Counts what arrives and lets a received bundle go soon after, so that the disk holds one copy.
// Unlinking a gigabyte still in the page cache takes tens of milliseconds: that is done once the
// answer has gone, outside the time of the transfer.
struct countingInbox : XJreceiverClient {
  receiveReply XJreceiverClientReceiveMessage(std::shared_ptr<XJmessage> m, const QString&,
                                              bool) override {
    ++count;
    if (auto bundle = m->get(QStringLiteral("encs")).as<fileItem>())
      QTimer::singleShot(100, [path = bundle->absolutePath()] { QFile::remove(path); });
    return receiveReply::taken();
  }
  int64_t count = 0;
};

struct peer {
  peer(const QString& name, const QString& ip, int32_t port, const QString& folder) {
    XJnodeParameters p = nodeParametersIn(name, folder, port);
    p.useCompression = false;  // the bundle is random bytes: measure the transport, not zlib
    node = std::make_unique<XJnode>(p, &client);
    node->registerReceiverClient(&inbox, "msg");
    server = std::make_unique<XJserver>(port, *node, false, false, serverAddresses::loopback(ip));
    server->startIPlistener();
  }
  ~peer() {
    server->stopListening();
    node->close();
  }
  void encipher() {
    node->crypter = std::make_shared<XJencryptionStandard>("bench secret");
    node->requireEncryption = true;
  }
  benchSupport::passPhraseClient client{QStringLiteral("bench secret")};
  countingInbox inbox;
  benchSupport::outcomes sent;
  std::unique_ptr<XJnode> node;
  std::unique_ptr<XJserver> server;
};

// Sends `count` messages one after another from `from` to "Bee"; messages per second, with
// each one's time from send to outcome added to `latencies` (microseconds).
double sendMessages(peer& from, int count, std::vector<double>* latencies) {
  const list to = listUtilities::splitList("Bee", ";");
  QElapsedTimer all;
  all.start();
  for (int i = 0; i < count; ++i) {
    QElapsedTimer one;
    one.start();
    auto m = from.node->makeIDMessage("", to, QStringLiteral("a short note"), nullptr);
    const auto before = from.sent.finished;
    from.node->sendMessage(m, to, nullptr, &from.sent);
    if (!spinUntil([&] { return from.sent.finished > before; }, 10000)) {
      std::fprintf(stderr, "message %d got no outcome\n", i);
      return 0;
    }
    if (latencies) latencies->push_back(one.nsecsElapsed() / 1000.0);
  }
  return count / (all.nsecsElapsed() / 1e9);
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))];
}

// Writes back everything on the file system that holds `folder`.
void syncDisk(const QString& folder) {
  const int fd = open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  syncfs(fd);
  close(fd);
}

// One attachment of `path` from Ann to Bee; MB per second from send to outcome (the packing
// before the send is not counted). Bee removes the received bundle.
double sendBundle(peer& from, const QString& path) {
  const list names = listUtilities::splitList("Bee", ";");
  XJattacher attacher;
  if (!attacher.add(path)) return 0;
  auto m = from.node->makeIDMessage("", names, QStringLiteral("the big one"), &attacher);
  // The packed bundle goes to disk before the clock starts, so that the receiver's copy does
  // not wait for its write-back.
  syncDisk(from.node->attachmentsFolder);
  const auto before = from.sent.finished;
  const auto failedBefore = from.sent.failed;
  QElapsedTimer t;
  t.start();
  from.node->sendMessage(m, names, nullptr, &from.sent);
  const bool done = spinUntil([&] { return from.sent.finished > before; }, 600000);
  const double seconds = t.nsecsElapsed() / 1e9;
  if (!done || from.sent.failed > failedBefore) {
    std::fprintf(stderr, "bundle failed: %s\n", qPrintable(from.sent.lastError));
    return 0;
  }
  return bundleBytes / 1e6 / seconds;
}

bool writeRandomFile(const QString& path, int64_t size) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  std::mt19937_64 rng(42);
  QByteArray block(1 << 20, Qt::Uninitialized);
  for (int64_t written = 0; written < size; written += block.size()) {
    auto* words = reinterpret_cast<uint64_t*>(block.data());
    for (qsizetype i = 0; i < block.size() / 8; ++i) words[i] = rng();
    if (f.write(block) != block.size()) return false;
  }
  // On disk before the clock starts: the receiver's copy should not wait for this one's
  // write-back.
  return f.flush() && fdatasync(f.handle()) == 0;
}

// --- bare-socket baselines ----------------------------------------------------------------

int listenOn(const char* ip, uint16_t& port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  inet_pton(AF_INET, ip, &a.sin_addr);
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(s, 128) != 0) {
    close(s);
    return -1;
  }
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return s;
}

int connectTo(const char* ip, uint16_t port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  inet_pton(AF_INET, ip, &a.sin_addr);
  if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(s);
    return -1;
  }
  return s;
}

bool readFully(int s, char* buffer, size_t n) {
  while (n > 0) {
    const ssize_t got = read(s, buffer, n);
    if (got <= 0) return false;
    buffer += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

double rawConnectsPerSecond(int count) {
  uint16_t port = 0;
  const int l = listenOn("127.0.0.3", port);
  if (l < 0) return 0;
  std::thread server([&] {
    char request[200];
    for (int i = 0; i < count; ++i) {
      const int c = accept(l, nullptr, nullptr);
      if (c < 0) break;
      if (readFully(c, request, sizeof request)) (void)!write(c, "+\r\n.\r", 5);
      close(c);
    }
  });
  const char request[200] = {};
  char answer[5];
  QElapsedTimer t;
  t.start();
  int done = 0;
  for (; done < count; ++done) {
    const int s = connectTo("127.0.0.3", port);
    if (s < 0) break;
    const bool ok =
        write(s, request, sizeof request) == sizeof request && readFully(s, answer, sizeof answer);
    close(s);
    if (!ok) break;
  }
  const double seconds = t.nsecsElapsed() / 1e9;
  shutdown(l, SHUT_RDWR);
  server.join();
  close(l);
  return done / seconds;
}

double rawStreamMBps(int64_t bytes) {
  uint16_t port = 0;
  const int l = listenOn("127.0.0.3", port);
  if (l < 0) return 0;
  int64_t received = 0;
  std::thread server([&] {
    const int c = accept(l, nullptr, nullptr);
    if (c < 0) return;
    std::vector<char> buffer(1 << 16);
    for (ssize_t got; (got = read(c, buffer.data(), buffer.size())) > 0;) received += got;
    close(c);
  });
  const int s = connectTo("127.0.0.3", port);
  std::vector<char> block(1 << 16, 'x');
  QElapsedTimer t;
  t.start();
  for (int64_t sent = 0; s >= 0 && sent < bytes;) {
    const ssize_t put = write(s, block.data(), block.size());
    if (put <= 0) break;
    sent += put;
  }
  if (s >= 0) close(s);
  server.join();
  const double seconds = t.nsecsElapsed() / 1e9;
  close(l);
  return received / 1e6 / seconds;
}

// The receiving peer, in a process of its own: it accepts plain and enciphered exchanges
// alike and runs until its parent ends it, dies, or 30 minutes have passed.
int runBee(int32_t port, const QString& folder) {
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() == 1) return 1;
  XJstuff::XJNinitializeNetworking(nullptr);
  peer bee("Bee", beeIP, port, folder);
  bee.node->crypter = std::make_shared<XJencryptionStandard>("bench secret");
  bee.node->crypter->encryptForSend("derive the key now");
  QTimer::singleShot(30 * 60 * 1000, qApp, &QCoreApplication::quit);
  return QCoreApplication::exec();
}

bool startBee(QProcess& bee, int32_t port, const QString& folder) {
  bee.setProgram(QCoreApplication::applicationFilePath());
  bee.setArguments({QStringLiteral("--bee"), QString::number(port), folder});
  bee.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  bee.start();
  return bee.waitForStarted(10000);
}

void stopBee(QProcess& bee) {
  bee.terminate();
  if (!bee.waitForFinished(10000)) {
    bee.kill();
    bee.waitForFinished(10000);
  }
}

}  // namespace

int main(int argc, char** argv) {
  allocatorTuning::keepFreedMemoryForReuse();
  QCoreApplication app(argc, argv);
  if (argc == 4 && QByteArray(argv[1]) == "--bee")
    return runBee(QByteArray(argv[2]).toInt(), QString::fromLocal8Bit(argv[3]));
  QTemporaryDir work;
  if (!work.isValid()) return 1;
  XJstuff::XJNinitializeNetworking(nullptr);
  const int32_t port = freePortOn({annIP, beeIP});
  if (port == 0) return 1;
  int status = 0;
  {
    QProcess beeProcess;
    if (!startBee(beeProcess, port, work.filePath("bee"))) return 1;
    peer ann("Ann", annIP, port, work.filePath("ann"));
    // Bee takes a moment to start listening: asked again every half second.
    const bool answered = spinUntil(
        [&] {
          QString label;
          ann.node->sendPing(beeIP, 0, label);
          return spinUntil([&] { return ann.node->destinations->isAvailable("Bee"); }, 500);
        },
        20000);
    if (!answered) {
      std::fprintf(stderr, "Bee never answered the ping\n");
      stopBee(beeProcess);
      return 1;
    }

    std::vector<double> latencies;
    latencies.reserve(messageCount);
    figure("msgs_per_s_plain", sendMessages(ann, messageCount, &latencies), "msgs/s");
    figure("p50_latency_us", percentile(latencies, 0.50), "us");
    figure("p99_latency_us", percentile(latencies, 0.99), "us");
    if (ann.sent.failed) status = 1;

    const QString big = work.filePath("big.bin");
    if (!writeRandomFile(big, bundleBytes)) return 1;
    figure("bundle_MBps_plain", sendBundle(ann, big), "MB/s");

    ann.encipher();
    figure("msgs_per_s_enciphered", sendMessages(ann, messageCount, nullptr), "msgs/s");
    figure("bundle_MBps_enciphered", sendBundle(ann, big), "MB/s");
    QFile::remove(big);
    if (ann.sent.failed) status = 1;
    stopBee(beeProcess);
  }
  XJstuff::XJNinitializeNetworking(nullptr);

  figure("raw_tcp_connects_per_s", rawConnectsPerSecond(messageCount), "conns/s");
  figure("raw_tcp_MBps", rawStreamMBps(streamBytes), "MB/s");
  figure("rss_peak_MB", std::max(rssPeakMB(RUSAGE_SELF), rssPeakMB(RUSAGE_CHILDREN)), "MB");
  return status;
}
