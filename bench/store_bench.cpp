// How fast the envelope store is: writes 100,000 envelope-sized records into a storedHash over an
// fHash in a temporary folder, reopens it, walks every key, reads every value through a cold
// cache, and reads the same files with plain open/read/close as the baseline of the same run
// (after one untimed pass over them, so that both reads find the caches alike).
//
//   store_bench [records] [folder]     (defaults: 100000, a new folder under the temporary one)
//
// Prints one figure a line, "<name>: <value> <unit>". Targets: reopen plus walk of 100,000 keys
// within 2 s; read_per_s at least half of raw_read_per_s.
#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "core/SerializableStuff.h"
#include "core/fHash.h"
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
  const auto rawRead = [&paths] {
    qint64 bytes = 0;
    for (const QByteArray& path : std::as_const(paths)) {
      const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) bytes += n;
      ::close(fd);
    }
    return bytes;
  };
  // One untimed pass first, so that both timed reads find the file system's caches alike.
  rawRead();

  timer.restart();
  int envelopes = 0;
  for (const QString& key : std::as_const(walked))
    if (store.get(key).as<benchEnvelope>()) ++envelopes;
  const qint64 readNs = timer.nsecsElapsed();

  timer.restart();
  const qint64 rawBytes = rawRead();
  const qint64 rawNs = timer.nsecsElapsed();

  std::printf("reopen_ms: %.1f ms\n", reopenNs / 1e6);
  std::printf("walk_ms: %.1f ms\n", walkNs / 1e6);
  std::printf("read_per_s: %.0f records/s\n", perSecond(envelopes, readNs));
  std::printf("raw_read_per_s: %.0f records/s\n", perSecond(paths.size(), rawNs));
  if (walked.size() != records || envelopes != records || rawBytes == 0) {
    std::fprintf(stderr, "expected %d records, walked %lld, read %d\n", records,
                 static_cast<long long>(walked.size()), envelopes);
    return 1;
  }
  return 0;
}
