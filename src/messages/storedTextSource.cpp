/*
 * Decodes a byte range of a file through two chained unescapers into UTF-16 text. The constructor
 * starts a worker that decodes the whole range just to count its units, while next() has
 * readMore() decode it again on demand, at the reader's own position. The reader, the worker and
 * readers made by rest() share the descriptor, the range and the count. In both passes outer runs
 * before inner, and each is finished only after the last bytes.
 */
#include "messages/storedTextSource.h"

#include <unistd.h>

#include <QThreadPool>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "messages/fileDescriptor.h"

namespace quillet {

namespace {

constexpr qint64 kReadBytes = qint64{1} << 20;

// The end of the last whole character of `bytes` (UTF-8): what follows waits for its rest.
qsizetype wholeCharacters(const QByteArray& bytes) {
  // Steps back over at most four bytes to the last lead byte and checks that its sequence fits.
  // For "a" E2 82, n is 3, the lead is at 1 and 1 + 3 > 3, so 1 is returned; once AC follows, all
  // four bytes go.
  const qsizetype n = bytes.size();
  qsizetype lead = n;
  for (int back = 0; back < 4 && lead > 0; ++back) {
    const uchar b = uchar(bytes[lead - 1]);
    if ((b & 0xC0) != 0x80) {
      --lead;
      const int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
      return lead + length > n ? lead : n;
    }
    --lead;
  }
  return n;
}

// UTF-16 units of UTF-8 bytes, as QString::fromUtf8 makes them of well-formed text.
qsizetype unitsOf(const QByteArray& bytes) {
  qsizetype units = 0;
  for (const char c : bytes) {
    const uchar b = uchar(c);
    // A four-byte lead counts twice, for its surrogate pair: F0 9F 98 80 gives 2. Each byte is
    // judged alone, so a character split between two chunks still counts right.
    if ((b & 0xC0) != 0x80) ++units;
    if (b >= 0xF0) ++units;
  }
  return units;
}

}  // namespace

// The file and the count of its text's characters, shared by a reader, the readers made from it
// and the counting worker.
struct storedTextSource::shared {
  ~shared() {
    if (fd >= 0) ::close(fd);
  }
  int fd = -1;
  qint64 begin = 0;
  qint64 end = 0;
  QString name;
  std::mutex lock;
  std::condition_variable counted;
  bool done = false;
  qsizetype count = 0;
  std::atomic<bool> stop{false};
};

// A backslash is only noted; the byte after it, maybe in a later call, decides. A second backslash
// gives one, an n gives CR LF, and before another byte the backslash stands for itself. Two
// backslashes and an n thus become \n in the outer pass and CR LF in the inner one.
void storedTextSource::unescaper::feed(const char* in, qsizetype n, QByteArray& out) {
  qsizetype i = 0;
  while (i < n) {
    if (pending) {
      pending = false;
      if (in[i] == '\\') {
        out += '\\';
        ++i;
        continue;
      }
      if (in[i] == 'n') {
        out += "\r\n";
        ++i;
        continue;
      }
      out += '\\';
    }
    const char* slash = static_cast<const char*>(std::memchr(in + i, '\\', size_t(n - i)));
    const qsizetype to = slash ? slash - in : n;
    out.append(in + i, to - i);
    i = to;
    if (slash) {
      pending = true;
      ++i;
    }
  }
}

void storedTextSource::unescaper::finish(QByteArray& out) {
  if (pending) out += '\\';
  pending = false;
}

storedTextSource::storedTextSource(int fd, qint64 begin, qint64 end, QString name)
    : file(std::make_shared<shared>()), at(begin) {
  file->fd = fd;
  file->begin = begin;
  file->end = end;
  file->name = std::move(name);
  std::shared_ptr<shared> counting = file;
  QThreadPool::globalInstance()->start([counting] {
    unescaper outer, inner;
    QByteArray chunk, once, twice, partial;
    qsizetype units = 0;
    for (qint64 at = counting->begin; at < counting->end && !counting->stop;) {
      const qint64 want = std::min(kReadBytes, counting->end - at);
      chunk.resize(want);
      const qint64 got = fileDescriptor::readFullAt(counting->fd, chunk.data(), want, at);
      // A failed read ends the loop with the units counted so far; done is still set below, or
      // size() would wait forever.
      if (got <= 0) break;
      at += got;
      once.clear();
      twice.clear();
      outer.feed(chunk.constData(), got, once);
      if (at >= counting->end) outer.finish(once);
      inner.feed(once.constData(), once.size(), twice);
      if (at >= counting->end) inner.finish(twice);
      units += unitsOf(twice);
    }
    std::lock_guard<std::mutex> locked(counting->lock);
    counting->count = units;
    counting->done = true;
    counting->counted.notify_all();
  });
}

// Two holders are this reader and a running worker, or another reader once the worker is gone,
// when the flag changes nothing.
storedTextSource::~storedTextSource() {
  // A count nobody can ask for any more stops early.
  if (file && file.use_count() == 2) file->stop = true;
}

qsizetype storedTextSource::size() const {
  std::unique_lock<std::mutex> locked(file->lock);
  file->counted.wait(locked, [&] { return file->done; });
  // With 1000 units in the range and 300 given, a reader made by rest() answers 700, while the one
  // it came from still answers 1000.
  return file->count - givenBefore;
}

qint64 storedTextSource::storedBytes() const { return file->end - file->begin; }

bool storedTextSource::readMore(qsizetype atLeast) {
  if (ended || !lost.isEmpty()) return false;
  const qint64 want = std::min(std::max<qint64>(atLeast, 4096), file->end - at);
  QByteArray chunk(want, Qt::Uninitialized);
  const qint64 got = want > 0 ? fileDescriptor::readFullAt(file->fd, chunk.data(), want, at) : 0;
  if (got < 0 || (got < want)) {
    lost = QStringLiteral("could not read the text of message %1: %2")
               .arg(file->name, got < 0 ? QString::fromLocal8Bit(std::strerror(errno))
                                        : QStringLiteral("its file ends early"));
    ended = true;
  }
  at += std::max<qint64>(got, 0);
  const bool last = at >= file->end || ended;
  QByteArray once, twice;
  outer.feed(chunk.constData(), std::max<qint64>(got, 0), once);
  if (last) outer.finish(once);
  inner.feed(once.constData(), once.size(), twice);
  if (last) inner.finish(twice);
  partial += twice;
  // Before the end, up to three bytes of a cut character stay in partial; at the end they are
  // converted as they are, since no more will come.
  const qsizetype whole = last ? partial.size() : wholeCharacters(partial);
  ready += QString::fromUtf8(partial.constData(), whole);
  partial.remove(0, whole);
  if (last) ended = true;
  return !ended;
}

QString storedTextSource::next(qsizetype most) {
  most = std::max<qsizetype>(most, 2);
  // One character more than the piece shows whether a CR at its end has its LF after it.
  while (!ended && ready.size() <= most) readMore(std::min<qint64>(kReadBytes, most + 1));
  if (ready.isEmpty()) return QString();
  // Unless the end is reached, ready holds more than `most` units here, so the limit is `most` and
  // one unit after it is there to look at.
  const qsizetype end =
      ended ? pieceEnd(ready, 0, most) : pieceEnd(ready, 0, std::min(most, ready.size() - 1));
  QString piece = ready.left(end);
  ready.remove(0, end);
  given += piece.size();
  return piece;
}

// Copies the position, both escape states and the text not yet given, so the two readers go on
// independently from the same place.
std::unique_ptr<textSource> storedTextSource::rest() const {
  std::unique_ptr<storedTextSource> copy(new storedTextSource());
  copy->file = file;
  copy->at = at;
  copy->outer = outer;
  copy->inner = inner;
  copy->partial = partial;
  copy->ready = ready;
  copy->ended = ended;
  copy->given = given;
  copy->givenBefore = given;
  copy->lost = lost;
  return copy;
}

}  // namespace quillet
