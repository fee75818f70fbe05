// How fast the envelope store is: writes 100,000 envelope-sized records into a storedHash over an
// fHash in a temporary folder, reopens it, walks every key, reads every value through a cold
// cache, and reads the same files with plain open/read/close as the baseline of the same run
// (after one untimed pass over them, so that both reads find the caches alike, and in turns).
//
//   store_bench [records] [folder]     (defaults: 100000, a new folder under the temporary one)
//
// Prints one figure a line, "<name>: <value> <unit>"; uncached_read_per_s is the fHash alone,
// without the cache in front. Then the log: log_lines_per_s is the logger writing lines to its
// file (no view), baseline_append_lines_per_s the same lines appended to a file of the same
// folder with one write each and nothing else, in turns as the reads are. Targets: reopen plus
// walk of 100,000 keys within 2 s; read_per_s at least half of raw_read_per_s; log_lines_per_s
// at least a quarter of baseline_append_lines_per_s.
#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "core/SerializableStuff.h"
#include "core/fHash.h"
#include "core/logger.h"
#include "core/serializableFactory.h"
#include "core/storedHash.h"

using namespace quillet;

namespace {

// A record shaped like a delivery envelope: a handful of typed fields, about 300 bytes stored.
class benchEnvelope : public Serializable {
 public:
  QString id;
  double date = 0;
  QString orig;
  QString to;
  int32_t folder = 2;
  bool unread = true;
  QString subject;

  QString serialize() override {
    using SerializableStuff::serializeToString;
    return serializeToString(id) + serializeToString(date) + serializeToString(orig) +
           serializeToString(to) + serializeToString(folder) + serializeToString(unread) +
           serializeToString(subject);
  }
  bool unserialize(const QString& text) override {
    using SerializableStuff::unserializeFromString;
    QString rest = text;
    variant v[7];
    for (variant& field : v)
      if (unserializeFromString(rest, field, true) == 0) return false;
    id = v[0].toString();
    date = v[1].toDouble();
    orig = v[2].toString();
    to = v[3].toString();
    folder = v[4].toInt();
    unread = v[5].toBool();
    subject = v[6].toString();
    return true;
  }
  QString type() override { return QStringLiteral("XJen"); }
};

class benchFactory : public serializableFactory {
 public:
  benchFactory() { SerializableStuff::RegisterSerializableFactory(QStringLiteral("XJen"), this); }
  std::shared_ptr<Serializable> serializableFactoryNew(const QString&) override {
    return std::make_shared<benchEnvelope>();
  }
};

double perSecond(qint64 count, qint64 nanoseconds) {
  return nanoseconds > 0 ? count * 1e9 / nanoseconds : 0;
}

// Entries shaped like the messenger's and the connections' notes.
QString logText(int i) {
  switch (i % 4) {
    case 0:
      return QStringLiteral("Message to Margaret O'Neill-Smith delivered (%1)")
          .arg(1712345678000LL + i);
    case 1:
      return QStringLiteral("Message from Front Desk arrived (%1)").arg(1712345678000LL + i);
    case 2:
      return QStringLiteral("connection from 192.168.17.%1 closed after 3 exchanges").arg(i % 250);
    default:
      return QStringLiteral("Design Team came on-line");
  }
}

// The logger writing `lines` entries to the file "log" of `folder`, against the same lines
// appended to "baseline" beside it with one write each; false when either could not write.
bool logFigures(const QString& folder, int lines) {
  logger log;
  log.file = folder + QStringLiteral("/log");
  const QByteArray baselinePath = QFile::encodeName(folder + QStringLiteral("/baseline"));
  const int fd = ::open(baselinePath.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // The lines as the logger writes them, made before the timing, with today's date.
  const QString stamp =
      QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat) + QLatin1Char('\t') +
      QLocale::system().toString(QTime::currentTime(), QLocale::LongFormat) + QLatin1Char('\t');
  QStringList texts;
  QList<QByteArray> plain;
  texts.reserve(lines);
  plain.reserve(lines);
  for (int i = 0; i < lines; ++i) {
    texts.append(logText(i));
    plain.append((stamp + QStringLiteral("XJmessenger\t") + texts[i]).toUtf8() + "\r\n");
  }

  constexpr int block = 500;
  QElapsedTimer timer;
  qint64 elapsed[2] = {0, 0};  // logger, plain writes
  bool ok = true;
  for (int from = 0; from < lines; from += block) {
    const int to = std::min(from + block, lines);
    for (int turn = 0; turn < 2; ++turn) {
      const int which = (turn + from / block) % 2;
      timer.restart();
      for (int i = from; i < to; ++i) {
        if (which == 0)
          log.log(4, QStringLiteral("XJmessenger"), texts[i]);
        else if (::write(fd, plain[i].constData(), size_t(plain[i].size())) != plain[i].size())
          ok = false;
      }
      elapsed[which] += timer.nsecsElapsed();
    }
  }
  ::close(fd);
  std::printf("log_lines_per_s: %.0f lines/s\n", perSecond(lines, elapsed[0]));
  std::printf("baseline_append_lines_per_s: %.0f lines/s\n", perSecond(lines, elapsed[1]));
  QFile written(log.file);
  if (!written.open(QIODevice::ReadOnly) || written.size() == 0 ||
      written.size() > 4 * logger::fileCutPast + 1000)
    ok = false;
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const int records = argc > 1 ? std::atoi(argv[1]) : 100000;
  QTemporaryDir temp;
  const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temp.path();
  if (!temp.isValid() || records <= 0) {
    std::fprintf(stderr, "no temporary folder\n");
    return 1;
  }
  const QString root = folder + QStringLiteral("/envelopes");
  benchFactory factory;

  QStringList keys;
  keys.reserve(records);
  for (int i = 0; i < records; ++i) keys.append(QString::number(1712345678000LL + i));

  QElapsedTimer timer;
  {
    storedHash store(std::make_shared<fHash>(root));
    timer.start();
    for (int i = 0; i < records; ++i) {
      auto envelope = std::make_shared<benchEnvelope>();
      envelope->id = keys[i];
      envelope->date = 3900000000.0 + i;
      envelope->orig = QStringLiteral("Margaret O'Neill-Smith");
      envelope->to = QStringLiteral("Design Team;Front Desk;Accounts, North Wing");
      envelope->folder = i % 4;
      envelope->unread = i % 3 == 0;
      envelope->subject = QStringLiteral(
                              "Re: the printer on the second floor is out of toner "
                              "again\r\nCould someone from the front desk order "
                              "more, and a spare drum for the copier? Thanks \u2014 M. (%1)")
                              .arg(i);
      if (!store.trySet(keys[i], envelope).isEmpty()) {
        std::fprintf(stderr, "write failed at %d\n", i);
        return 1;
      }
    }
    const qint64 writeNs = timer.nsecsElapsed();
    std::printf("write_per_s: %.0f records/s\n", perSecond(records, writeNs));
  }
  {
    QFile sample(root + QLatin1Char('/') + keys[records / 2]);
    if (sample.open(QIODevice::ReadOnly))
      std::printf("record_bytes: %lld bytes\n", static_cast<long long>(sample.size()));
  }

  timer.restart();
  storedHash store(std::make_shared<fHash>(root));
  const qint64 reopenNs = timer.nsecsElapsed();

  // The walk of the envelope iterator: len asked again before every step.
  timer.restart();
  QStringList walked;
  for (int32_t i = 0; i < store.len(); ++i) walked.append(store.nthKey(i));
  const qint64 walkNs = timer.nsecsElapsed();

  // The same files with nothing but system calls.
  QList<QByteArray> paths;
  paths.reserve(walked.size());
  for (const QString& key : std::as_const(walked))
    paths.append(QFile::encodeName(root + QLatin1Char('/') + key));
  const auto rawRead = [&paths](qsizetype from, qsizetype to) {
    qint64 bytes = 0;
    for (qsizetype i = from; i < to; ++i) {
      const int fd = ::open(paths[i].constData(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) bytes += n;
      ::close(fd);
    }
    return bytes;
  };
  // One untimed pass first, so that both timed reads find the file system's caches alike.
  rawRead(0, paths.size());

  // The reads take turns over blocks of keys, each going first in its share of the blocks, so
  // that a machine busy with other work slows them alike and none gains from another's traces.
  // Besides the cache (read_per_s) and the plain calls, the store alone is read too: the cache's
  // share of the cost is mostly the memory for every record it keeps.
  constexpr qsizetype block = 1000;
  fHash& files = *store.getStore();
  int envelopes = 0;
  int uncached = 0;
  qint64 rawBytes = 0;
  qint64 elapsed[3] = {0, 0, 0};  // cache, plain calls, store alone
  for (qsizetype from = 0; from < walked.size(); from += block) {
    const qsizetype to = std::min(from + block, walked.size());
    for (int turn = 0; turn < 3; ++turn) {
      const int which = static_cast<int>((turn + from / block) % 3);
      timer.restart();
      for (qsizetype i = from; which != 1 && i < to; ++i) {
        if (which == 0 && store.get(walked[i]).as<benchEnvelope>()) ++envelopes;
        if (which == 2 && files.get(walked[i]).as<benchEnvelope>()) ++uncached;
      }
      if (which == 1) rawBytes += rawRead(from, to);
      elapsed[which] += timer.nsecsElapsed();
    }
  }

  std::printf("reopen_ms: %.1f ms\n", reopenNs / 1e6);
  std::printf("walk_ms: %.1f ms\n", walkNs / 1e6);
  std::printf("read_per_s: %.0f records/s\n", perSecond(envelopes, elapsed[0]));
  std::printf("raw_read_per_s: %.0f records/s\n", perSecond(paths.size(), elapsed[1]));
  std::printf("uncached_read_per_s: %.0f records/s\n", perSecond(uncached, elapsed[2]));
  if (walked.size() != records || envelopes != records || uncached != records || rawBytes == 0) {
    std::fprintf(stderr, "expected %d records, walked %lld, read %d\n", records,
                 static_cast<long long>(walked.size()), envelopes);
    return 1;
  }
  if (!logFigures(folder, 50000)) {
    std::fprintf(stderr, "the log lines were not all written\n");
    return 1;
  }
  return 0;
}
