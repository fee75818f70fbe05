// Packs and unpacks a tree of about 1 GiB (a few large files and 10,000 small ones, as many
// as one catalog may hold) as an attachments bundle, plain and compressed, next to the same
// run's baselines: copying the tree with `cp -r` and compressing the large files with
// `gzip -6`. Prints one figure a line as "<name>: <value> <unit>". Everything it makes lives in
// one temporary folder, removed at the end, also when a step fails.
#include <sys/resource.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "messages/XJattacher.h"
#include "messages/attachmentsStuff.h"
#include "messages/bundleRemoval.h"

using namespace quillet;

namespace {

constexpr int64_t totalBytes = int64_t(1) << 30;
// A catalog holds at most 10,000 entries: the tree's folder, 5 folders, 4 large files and
// 9,990 small ones.
constexpr int smallFiles = 9990;
constexpr int smallFolders = 5;
constexpr int largeFiles = 4;

// Text-like bytes: words of a small vocabulary in random order, so that compression works about
// as hard as on documents.
QByteArray makeText(int64_t size, uint64_t seed) {
  static const char* words[] = {"the",    "quillet", "message", "office", "network", "peer",
                                "attach", "folder",  "bundle",  "send",   "receive", "name",
                                "and",    "of",      "to",      "a",      "report",  "meeting",
                                "budget", "monday",  "please",  "thanks", "review",  "draft",
                                "final",  "version", "2024",    "room",   "coffee",  "notes"};
  QByteArray text;
  text.reserve(size + 16);
  uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
  while (text.size() < size) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    text += words[x % 30];
    text += (x >> 40) % 11 == 0 ? '\n' : ' ';
  }
  text.truncate(size);
  return text;
}

void writeFile(const QString& path, const char* data, int64_t size) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(data, size) != size) {
    throw std::runtime_error("cannot write " + path.toStdString());
  }
}

// The tree: large files at the top, small ones (1 to 20 KiB) in a few folders.
QStringList makeTree(const QString& root) {
  QStringList large;
  const QByteArray pool = makeText(8 << 20, 1);
  int64_t smallTotal = 0;
  uint64_t x = 12345;
  for (int i = 0; i < smallFiles; ++i) {
    const QString folder = root + QStringLiteral("/docs%1").arg(i % smallFolders);
    if (i < smallFolders) QDir().mkpath(folder);
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    const int64_t size = 1024 + static_cast<int64_t>((x >> 33) % (19 * 1024));
    writeFile(folder + QStringLiteral("/note %1.txt").arg(i),
              pool.constData() + (x >> 45) % (4 << 20), size);
    smallTotal += size;
  }
  const int64_t each = (totalBytes - smallTotal) / largeFiles;
  // Written a block at a time, so that making the tree does not set the memory peak.
  constexpr int64_t block = 4 << 20;
  for (int i = 0; i < largeFiles; ++i) {
    const QString path = root + QStringLiteral("/large %1.txt").arg(i);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
      throw std::runtime_error("cannot write " + path.toStdString());
    for (int64_t done = 0; done < each; done += block) {
      const QByteArray text = makeText(std::min(block, each - done), 100 + i * 1000 + done / block);
      if (f.write(text) != text.size())
        throw std::runtime_error("cannot write " + path.toStdString());
    }
    large << path;
  }
  return large;
}

double seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double mbps(int64_t bytes, double secs) { return static_cast<double>(bytes) / 1e6 / secs; }

// Runs a shell command on our own temporary paths.
void run(const QString& command) {
  if (std::system(command.toLocal8Bit().constData()) != 0)
    throw std::runtime_error("failed: " + command.toStdString());
}

QString quoted(const QString& path) { return QLatin1Char('\'') + path + QLatin1Char('\''); }

int64_t treeBytes(const QString& root) {
  int64_t sum = 0;
  QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) sum += QFileInfo(it.next()).size();
  return sum;
}

// Packs the tree and unpacks it again; the two rates.
std::pair<double, double> packAndUnpack(const QString& source, const QString& attachments,
                                        bool compressed, int64_t bytes) {
  ::sync();
  auto start = std::chrono::steady_clock::now();
  XJattacher attacher;
  attacher.add(source);
  const auto packed = attacher.bundleAttachments(attachments, compressed, "none");
  const double pack = seconds(start);
  if (!packed || packed->catalog->has("compressed") != compressed)
    throw std::runtime_error("packing failed");
  ::sync();
  start = std::chrono::steady_clock::now();
  const QString bundle = packed->bundle->path;
  const QString folder = attachmentsStuff::getAttachmentFolderFromBundle(bundle);
  const auto result = attachmentsStuff::unpackBundle(*packed->catalog, bundle, folder);
  const double unpack = seconds(start);
  if (result.error || treeBytes(folder) != bytes) throw std::runtime_error("unpacking failed");
  if (!bundleRemoval::deleteBundle(bundle, attachments).isEmpty())
    throw std::runtime_error("deleting the bundle failed");
  return {mbps(bytes, pack), mbps(bytes, unpack)};
}

void runBench() {
  QTemporaryDir dir;
  if (!dir.isValid()) throw std::runtime_error("no temporary folder");
  const QString source = dir.filePath("tree"), attachments = dir.filePath("attachments");
  const QStringList large = makeTree(source);
  const int64_t bytes = treeBytes(source);

  ::sync();
  auto start = std::chrono::steady_clock::now();
  run("cp -r " + quoted(source) + " " + quoted(dir.filePath("copy")));
  const double copy = mbps(bytes, seconds(start));
  QDir(dir.filePath("copy")).removeRecursively();

  const auto [packPlain, unpackPlain] = packAndUnpack(source, attachments, false, bytes);

  int64_t largeBytes = 0;
  QString gzipCommand = "gzip -6 -c";
  for (const QString& path : large) {
    largeBytes += QFileInfo(path).size();
    gzipCommand += " " + quoted(path);
  }
  ::sync();
  start = std::chrono::steady_clock::now();
  run(gzipCommand + " > " + quoted(dir.filePath("large.gz")));
  const double gzip = mbps(largeBytes, seconds(start));
  QFile::remove(dir.filePath("large.gz"));

  const auto [packZlib, unpackZlib] = packAndUnpack(source, attachments, true, bytes);

  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf("tree_MB: %.0f MB\n", static_cast<double>(bytes) / 1e6);
  std::printf("copy_MBps: %.1f MB/s\n", copy);
  std::printf("pack_plain_MBps: %.1f MB/s\n", packPlain);
  std::printf("unpack_plain_MBps: %.1f MB/s\n", unpackPlain);
  std::printf("gzip_MBps: %.1f MB/s\n", gzip);
  std::printf("pack_zlib_MBps: %.1f MB/s\n", packZlib);
  std::printf("unpack_zlib_MBps: %.1f MB/s\n", unpackZlib);
  std::printf("rss_peak_MB: %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
}

}  // namespace

int main() {
  try {
    runBench();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bundle_bench: %s\n", e.what());
    return 1;
  }
}
