// Attachments from one peer to another as a person sends them: two nodes in one process (Ann on
// 127.0.0.2, Bee on 127.0.0.3), enciphered as the program is by default, each with its own
// attachments folder, compression on. Three messages, each carrying one attachment:
//   random: a file of 256 MiB of random bytes (what pictures, films and archives look like);
//   text:   256 MiB of log lines;
//   folder: a folder of 9,999 files of 1 to 64 KiB of text (with the folder itself, as many
//           items as one bundle may hold).
// Each is timed from the send (packing included) to the moment Bee's unpacked copy is
// complete, and checked equal to the original afterwards. Next to each, the same run's
// baselines: for a file, `cp` of it + the same bytes over a raw loopback TCP stream into a file
// + `cp` again (the three copies a transfer makes: the bundle, the received bundle, the unpacked
// file); for the text also `gzip -1` of it; for the folder `tar c | tar x` of it.
// Prints one figure a line as "<name>: <value> <unit>", then the targets met or missed:
//   random_s     at most 2 x random_baseline_s;
//   text_s       at most the larger of text_gzip1_s / 0.6 and 2 x text_baseline_s;
//   folder_s     at most folder_tar_s / 0.3.
// "attach_bench random text" runs the cases named only. Everything it makes lives in one
// temporary folder under /tmp, removed at the end, also when a
// step fails.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "benchSupport.h"
#include "core/allocatorTuning.h"
#include "core/listUtilities.h"
#include "directory/XJdestinationList.h"
#include "messages/XJattacher.h"
#include "messages/XJdetacherThread.h"
#include "messages/XJmessage.h"
#include "messages/attachmentsStuff.h"
#include "messages/detacherClient.h"
#include "messages/fileItem.h"
#include "transport/XJencryptionStandard.h"
#include "transport/XJnode.h"
#include "transport/XJnodeClient.h"
#include "transport/XJreceiverClient.h"
#include "transport/XJserver.h"
#include "transport/XJstuff.h"
#include "transport/nodeFolderSupport.h"

using namespace quillet;
using benchSupport::spinUntil;

namespace {

constexpr int64_t fileBytes = int64_t(256) << 20;
constexpr int folderFiles = 9999;
const QString annIP = QStringLiteral("127.0.0.2");
const QString beeIP = QStringLiteral("127.0.0.3");
const QString passPhrase = QStringLiteral("bench secret");

double seconds(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e9; }

// Writes back everything on the file system that holds `folder`, so that no step pays for the
// write-back of the one before.
void syncDisk(const QString& folder) {
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::syncfs(fd);
  ::close(fd);
}

// Runs a shell command on our own temporary paths; its seconds.
double timed(const QString& command) {
  QElapsedTimer t;
  t.start();
  if (std::system(command.toLocal8Bit().constData()) != 0)
    throw std::runtime_error("failed: " + command.toStdString());
  return seconds(t);
}

QString quoted(const QString& path) { return QLatin1Char('\'') + path + QLatin1Char('\''); }

// --- the attachments ------------------------------------------------------------------------

void writeAll(QFile& f, const QByteArray& bytes) {
  if (f.write(bytes) != bytes.size())
    throw std::runtime_error("cannot write " + f.fileName().toStdString());
}

void makeRandomFile(const QString& path, int64_t size) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot make the random file");
  std::mt19937_64 rng(42);
  QByteArray block(1 << 20, Qt::Uninitialized);
  for (int64_t written = 0; written < size; written += block.size()) {
    auto* words = reinterpret_cast<uint64_t*>(block.data());
    for (qsizetype i = 0; i < block.size() / 8; ++i) words[i] = rng();
    writeAll(f,
             block.left(static_cast<qsizetype>(std::min<int64_t>(block.size(), size - written))));
  }
}

// Log lines of a server: times, levels, addresses, paths and numbers, about 110 bytes each.
QByteArray logLines(int64_t size, uint64_t seed) {
  static const char* levels[] = {"INFO", "INFO", "INFO", "DEBUG", "WARN", "ERROR"};
  static const char* paths[] = {"/api/messages",       "/api/users",       "/login",
                                "/static/app.js",      "/api/attachments", "/health",
                                "/api/search?q=budget"};
  static const char* agents[] = {"Mozilla/5.0 (X11; Linux x86_64)", "curl/7.88.1", "Quillet/5.0",
                                 "python-requests/2.28"};
  std::mt19937_64 rng(seed);
  QByteArray text;
  text.reserve(static_cast<qsizetype>(size + 256));
  int64_t ms = static_cast<int64_t>(seed % 86400) * 1000;
  char line[256];
  while (text.size() < size) {
    ms += static_cast<int64_t>(rng() % 50);
    const int n = std::snprintf(
        line, sizeof line,
        "2026-12-14 %02lld:%02lld:%02lld.%03lld %-5s [worker-%llu] 10.0.%llu.%llu \"GET %s\" %llu "
        "%llu bytes %llu ms \"%s\"\n",
        static_cast<long long>(ms / 3600000 % 24), static_cast<long long>(ms / 60000 % 60),
        static_cast<long long>(ms / 1000 % 60), static_cast<long long>(ms % 1000),
        levels[rng() % 6], static_cast<unsigned long long>(rng() % 16),
        static_cast<unsigned long long>(rng() % 256), static_cast<unsigned long long>(rng() % 256),
        paths[rng() % 7], static_cast<unsigned long long>(rng() % 8 == 0 ? 404 : 200),
        static_cast<unsigned long long>(rng() % 100000),
        static_cast<unsigned long long>(rng() % 900), agents[rng() % 4]);
    text.append(line, n);
  }
  text.truncate(static_cast<qsizetype>(size));
  return text;
}

void makeTextFile(const QString& path, int64_t size) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot make the text file");
  constexpr int64_t block = 8 << 20;
  for (int64_t done = 0; done < size; done += block)
    writeAll(f, logLines(std::min(block, size - done), 1000 + done / block));
}

// Files of 1 to 64 KiB cut from a pool of log lines at random places.
void makeFolder(const QString& root) {
  if (!QDir().mkpath(root)) throw std::runtime_error("cannot make the folder");
  const QByteArray pool = logLines(16 << 20, 7);
  std::mt19937_64 rng(99);
  for (int i = 0; i < folderFiles; ++i) {
    const auto size = static_cast<qsizetype>(1024 + rng() % (63 * 1024 + 1));
    const auto at = static_cast<qsizetype>(rng() % static_cast<uint64_t>(pool.size() - size));
    QFile f(root + QStringLiteral("/file %1.log").arg(i, 4, 10, QLatin1Char('0')));
    if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot make the folder's files");
    writeAll(f, pool.mid(at, size));
  }
}

// --- checking the received copy ------------------------------------------------------------

bool sameFile(const QString& a, const QString& b) {
  QFile x(a), y(b);
  if (!x.open(QIODevice::ReadOnly) || !y.open(QIODevice::ReadOnly) || x.size() != y.size())
    return false;
  while (!x.atEnd()) {
    if (x.read(4 << 20) != y.read(4 << 20)) return false;
  }
  return true;
}

// Whether the tree at `copy` holds the same files, with the same bytes, as `original`.
bool sameTree(const QString& original, const QString& copy) {
  if (!QFileInfo(original).isDir()) return sameFile(original, copy);
  int64_t files = 0;
  QDirIterator it(original, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (!sameFile(path, copy + "/" + QDir(original).relativeFilePath(path))) return false;
    ++files;
  }
  int64_t copied = 0;
  QDirIterator back(copy, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (back.hasNext()) {
    back.next();
    ++copied;
  }
  return files == copied;
}

// --- the peers ------------------------------------------------------------------------------

// Unpacks every received bundle as the program does, and notes when the last one is complete.
struct unpackingInbox : XJreceiverClient, detacherClient {
  receiveReply XJreceiverClientReceiveMessage(std::shared_ptr<XJmessage> m, const QString&,
                                              bool) override {
    auto catalog = m->get(QStringLiteral("encsCat")).as<attachmentsCatalog>();
    auto bundle = m->get(QStringLiteral("encs")).as<fileItem>();
    arrivedNs = clock.nsecsElapsed();
    if (catalog && bundle) XJdetacherThread::start(catalog, bundle->path, this);
    return receiveReply::taken();
  }
  void finished(const QString&, const std::shared_ptr<attachmentsCatalog>&,
                const QString& folder) override {
    ++unpacked;
    lastFolder = folder;
  }
  int64_t unpacked = 0;
  QString lastFolder;
  QElapsedTimer clock;  // started by the sender
  int64_t arrivedNs = 0;
};

struct peer {
  peer(const QString& name, const QString& ip, int32_t port, const QString& folder) {
    XJnodeParameters p = nodeParametersIn(name, folder, port);
    p.useCompression = true;  // as the program's settings are by default
    attachments = p.attachmentsFolder;
    node = std::make_unique<XJnode>(p, &client);
    node->crypter = std::make_shared<XJencryptionStandard>(passPhrase);
    node->requireEncryption = true;
    node->registerReceiverClient(&inbox, "msg");
    server = std::make_unique<XJserver>(port, *node, false, false, serverAddresses::loopback(ip));
    server->startIPlistener();
  }
  ~peer() {
    server->stopListening();
    node->close();
  }
  // Lets go of every bundle and unpacked folder.
  void clearAttachments() {
    QDir(attachments).removeRecursively();
    QDir().mkpath(attachments);
  }

  QString attachments;
  benchSupport::passPhraseClient client{passPhrase};
  unpackingInbox inbox;
  benchSupport::outcomes sent;
  std::unique_ptr<XJnode> node;
  std::unique_ptr<XJserver> server;
};

// Sends `item` from Ann to Bee; the seconds from the send to Bee's complete unpacked copy, which
// is checked equal to `item` afterwards.
double sendAttachment(peer& ann, peer& bee, const QString& item) {
  syncDisk(item);
  const list names = listUtilities::splitList(QStringLiteral("Bee"), ";");
  const int64_t before = bee.inbox.unpacked, failedBefore = ann.sent.failed;
  QElapsedTimer& t = bee.inbox.clock;
  t.start();
  XJattacher attacher;
  if (!attacher.add(item)) throw std::runtime_error("not attached: " + item.toStdString());
  auto m = ann.node->makeIDMessage("", names, QStringLiteral("see attached"), &attacher);
  if (!m || !m->hasAttachments()) throw std::runtime_error("nothing packed");
  const double packed = seconds(t);
  ann.node->sendMessage(m, names, nullptr, &ann.sent);
  spinUntil([&] { return bee.inbox.unpacked > before || ann.sent.failed > failedBefore; }, 600000);
  if (bee.inbox.unpacked == before)
    throw std::runtime_error("the attachment never arrived: " + ann.sent.lastError.toStdString());
  const double s = seconds(t);
  // Where the time went, for the reader of the figures.
  const auto bundle = m->get(QStringLiteral("encs")).as<fileItem>();
  std::fprintf(
      stderr, "%s: %s bundle of %.1f MB, packed %.2f s, arrived %.2f s, unpacked %.2f s\n",
      qPrintable(QFileInfo(item).fileName()),
      m->get(QStringLiteral("encsCat")).as<attachmentsCatalog>()->has("compressed") ? "compressed"
                                                                                    : "plain",
      bundle ? QFileInfo(bundle->path).size() / 1e6 : 0.0, packed, bee.inbox.arrivedNs / 1e9, s);
  const QString copy = bee.inbox.lastFolder + "/" + QFileInfo(item).fileName();
  if (!sameTree(item, copy)) throw std::runtime_error("the received copy differs");
  spinUntil([&] { return ann.sent.finished > 0; }, 10000);
  ann.clearAttachments();
  bee.clearAttachments();
  return s;
}

// --- baselines ------------------------------------------------------------------------------

int listenOn(const char* ip, uint16_t& port) {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  ::inet_pton(AF_INET, ip, &a.sin_addr);
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s, 1) != 0) {
    ::close(s);
    return -1;
  }
  socklen_t len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return s;
}

// Seconds to stream the file `from` over one loopback TCP connection into the new file `to`.
double streamFile(const QString& from, const QString& to) {
  uint16_t port = 0;
  const int l = listenOn("127.0.0.3", port);
  if (l < 0) throw std::runtime_error("no listening socket");
  QElapsedTimer t;
  t.start();
  bool received = false;
  std::thread receiver([&] {
    const int c = ::accept(l, nullptr, nullptr);
    QFile out(to);
    if (c < 0 || !out.open(QIODevice::WriteOnly)) return;
    std::vector<char> buffer(256 * 1024);
    ssize_t got;
    while ((got = ::read(c, buffer.data(), buffer.size())) > 0)
      if (out.write(buffer.data(), got) != got) break;
    received = got == 0;
    ::close(c);
  });
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  ::inet_pton(AF_INET, "127.0.0.3", &a.sin_addr);
  QFile in(from);
  bool sent =
      ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && in.open(QIODevice::ReadOnly);
  std::vector<char> buffer(256 * 1024);
  while (sent) {
    const qint64 got = in.read(buffer.data(), static_cast<qint64>(buffer.size()));
    if (got <= 0) break;
    for (qint64 put = 0; put < got && sent;) {
      const ssize_t n = ::write(s, buffer.data() + put, static_cast<size_t>(got - put));
      sent = n > 0;
      put += std::max<ssize_t>(n, 0);
    }
  }
  ::close(s);
  receiver.join();
  const double secs = seconds(t);
  ::close(l);
  if (!sent || !received || QFileInfo(to).size() != QFileInfo(from).size())
    throw std::runtime_error("the raw stream failed");
  return secs;
}

// cp, the raw stream, cp again, each after the write-back of the one before.
double fileBaseline(const QString& file, const QString& work) {
  const QString a = work + "/copy-a", b = work + "/copy-b", c = work + "/copy-c";
  syncDisk(work);
  const double first = timed("cp " + quoted(file) + " " + quoted(a));
  syncDisk(work);
  const double stream = streamFile(a, b);
  syncDisk(work);
  const double second = timed("cp " + quoted(b) + " " + quoted(c));
  std::fprintf(stderr, "%s baseline: cp %.2f s, stream %.2f s, cp %.2f s\n",
               qPrintable(QFileInfo(file).fileName()), first, stream, second);
  const double s = first + stream + second;
  for (const QString& p : {a, b, c}) QFile::remove(p);
  return s;
}

// --- the run --------------------------------------------------------------------------------

void line(const char* name, double value) {
  std::printf("%s: %.2f s\n", name, value);
  std::fflush(stdout);
}

void verdict(const char* what, double measured, double allowed) {
  std::printf("target %s: %.2f s against at most %.2f s: %s\n", what, measured, allowed,
              measured <= allowed ? "met" : "MISSED");
  std::fflush(stdout);
}

int runBench(const QString& work, const QStringList& cases) {
  const auto wanted = [&cases](const char* name) {
    return cases.isEmpty() || cases.contains(QLatin1String(name));
  };
  const int32_t port = freePortOn({annIP, beeIP});
  if (port == 0) throw std::runtime_error("no free port");
  const QString files = work + "/files";
  QDir().mkpath(files);
  const QString random = files + "/random.bin", text = files + "/server.log",
                folder = files + "/documents";
  if (wanted("random")) makeRandomFile(random, fileBytes);
  if (wanted("text")) makeTextFile(text, fileBytes);
  if (wanted("folder")) makeFolder(folder);

  peer ann("Ann", annIP, port, work + "/ann");
  peer bee("Bee", beeIP, port, work + "/bee");
  if (!benchSupport::meet(*ann.node, beeIP, "Bee")) throw std::runtime_error("Bee never answered");
  // Both keys derived before the clock runs, as a running program has them.
  ann.node->crypter->encryptForSend("derive the key now");
  bee.node->crypter->encryptForSend("derive the key now");

  if (wanted("random")) {
    const double randomS = sendAttachment(ann, bee, random);
    line("random_s", randomS);
    const double randomBase = fileBaseline(random, work);
    line("random_baseline_s", randomBase);
    verdict("random (0.5 x the baseline's rate)", randomS, 2 * randomBase);
  }
  if (wanted("text")) {
    const double textS = sendAttachment(ann, bee, text);
    line("text_s", textS);
    const double textBase = fileBaseline(text, work);
    line("text_baseline_s", textBase);
    syncDisk(work);
    const double gzip1 = timed("gzip -1 -c " + quoted(text) + " > " + quoted(work + "/text.gz"));
    QFile::remove(work + "/text.gz");
    line("text_gzip1_s", gzip1);
    verdict("text (0.6 x gzip -1's rate, or 0.5 x the baseline's)", textS,
            std::max(gzip1 / 0.6, 2 * textBase));
  }
  if (wanted("folder")) {
    const double folderS = sendAttachment(ann, bee, folder);
    line("folder_s", folderS);
    const QString untarred = work + "/untarred";
    QDir().mkpath(untarred);
    syncDisk(work);
    const double tar =
        timed("tar c -C " + quoted(files) + " documents | tar x -C " + quoted(untarred));
    if (!sameTree(folder, untarred + "/documents")) throw std::runtime_error("tar's copy differs");
    QDir(untarred).removeRecursively();
    line("folder_tar_s", tar);
    verdict("folder (0.3 x tar's rate)", folderS, tar / 0.3);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  allocatorTuning::keepFreedMemoryForReuse();
  QCoreApplication app(argc, argv);
  QTemporaryDir work(QStringLiteral("/tmp/attach_bench-XXXXXX"));
  if (!work.isValid()) return 1;
  XJstuff::XJNinitializeNetworking(nullptr);
  int status = 1;
  try {
    status = runBench(work.path(), app.arguments().mid(1));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "attach_bench: %s\n", e.what());
  }
  XJdetacherThread::stopAll();
  XJdetacherThread::waitForAll(10000);
  XJstuff::XJNinitializeNetworking(nullptr);
  return status;
}
