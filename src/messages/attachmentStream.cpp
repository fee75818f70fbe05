/*
 * Carries a bundle's content between the caller and one file descriptor, directly when plain and
 * through an inflater or a deflater when compressed. The constructor opens the file and sets up
 * that helper, so the later calls only choose between the two paths. They share `position`,
 * counted in content bytes, and `error`, which once set stops further reads, writes and moves. A
 * compressed writer has to be closed with close(), since that is where its deflater is told to
 * finish and the outcome is reported.
 */
#include "messages/attachmentStream.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quillet {

namespace {

QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

}  // namespace

attachmentStream::attachmentStream(const QString& file, bool compressed, bool writing)
    : compression(compressed), amWriting(writing) {
  const QByteArray path = QFile::encodeName(file);
  const int flags = writing ? O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC
                            : O_RDONLY | O_NOFOLLOW | O_CLOEXEC;
  streamBinary.reset(::open(path.constData(), flags, 0600));
  if (!streamBinary.valid()) {
    fail(QStringLiteral("cannot open %1: %2").arg(file, errnoText()));
    return;
  }
  if (!compression) return;
  if (writing) {
    deflater = std::make_unique<parallelDeflater>(streamBinary, compressionLevel);
    return;
  }
  startInflating();
}

// The inflater stops and is joined before the file closes.
attachmentStream::~attachmentStream() { inflater.reset(); }

bool attachmentStream::startInflating() {
  inflater.reset();
  inflater = std::make_unique<readAheadInflater>(streamBinary);
  if (inflater->started()) return true;
  inflater.reset();
  return fail(QStringLiteral("zlib cannot start"));
}

bool attachmentStream::fail(const QString& why) {
  // The first reason stays, since later failures usually follow from it. The constant false lets
  // callers fail and return in one statement.
  if (error.isEmpty()) error = why;
  return false;
}

int64_t attachmentStream::read(char* data, int64_t count) {
  if (amWriting || failed() || !isOpen() || count <= 0) return 0;
  if (stopCheck && stopCheck()) {
    fail(QStringLiteral("stopped"));
    return 0;
  }
  return compression ? readCompressed(data, count) : readPlain(data, count);
}

QByteArray attachmentStream::read(int64_t count) {
  QByteArray bytes;
  if (count <= 0) return bytes;
  bytes.resize(static_cast<qsizetype>(std::min(count, maxLength)));
  // The inner read runs before this resize, which then cuts off the part of the buffer that was
  // not filled.
  bytes.resize(static_cast<qsizetype>(read(bytes.data(), bytes.size())));
  return bytes;
}

int64_t attachmentStream::readPlain(char* data, int64_t count) {
  const int64_t got = streamBinary.readFull(data, count);
  if (got < 0) {
    fail(QStringLiteral("cannot read the bundle: %1").arg(errnoText()));
    return 0;
  }
  // Only a short read shows the end: one that stops exactly at the last byte leaves `ended` false
  // until the next read gets nothing.
  if (got < count) ended = true;
  position += got;
  return got;
}

int64_t attachmentStream::copyPlainTo(const fileDescriptor& target, int64_t count) {
  if (amWriting || compression || failed() || !isOpen()) return 0;
  int64_t copied = 0;
  while (copied < count) {
    if (stopCheck && stopCheck()) {
      fail(QStringLiteral("stopped"));
      break;
    }
    // At most 8 MiB a turn, so that the stop check is asked again between turns of a long copy.
    const auto want = static_cast<size_t>(std::min<int64_t>(count - copied, 8 << 20));
    const ssize_t moved =
        ::copy_file_range(streamBinary.get(), nullptr, target.get(), nullptr, want, 0);
    // A negative result is not recorded as a failure, so the caller can still go on with read from
    // `position`.
    if (moved <= 0) {
      if (moved == 0) ended = true;
      break;
    }
    copied += moved;
    position += moved;
  }
  return copied;
}

int64_t attachmentStream::readCompressed(char* data, int64_t count) {
  const int64_t got = inflater->read(data, count);
  position += got;
  // Bytes inflated before the damage are still returned, so a caller has to look at failed() as
  // well as the count.
  if (inflater->atEnd()) {
    ended = true;
    if (!inflater->error().isEmpty()) fail(inflater->error());
  }
  return got;
}

bool attachmentStream::write(const char* data, int64_t count) {
  if (!amWriting) return fail(QStringLiteral("the bundle was opened for reading"));
  if (failed() || !isOpen()) return false;
  if (count <= 0) return true;
  // Subtracting keeps the test from overflowing: at position 2147483000, 647 more bytes fit and
  // 648 are refused.
  if (count > maxLength - position)
    return fail(QStringLiteral("the bundle would be larger than %1 bytes").arg(maxLength));
  const bool written =
      compression ? deflater->write(data, count) : streamBinary.writeAll(data, count);
  if (!written) return fail(QStringLiteral("cannot write the bundle: %1").arg(errnoText()));
  position += count;
  return true;
}

bool attachmentStream::skip(int64_t count) {
  char scratch[16 * 1024];
  while (count > 0) {
    const int64_t want = std::min<int64_t>(count, sizeof scratch);
    const int64_t got = read(scratch, want);
    // Skipping 40000 bytes takes reads of 16384, 16384 and 7232.
    count -= got;
    if (got < want) return false;
  }
  return true;
}

bool attachmentStream::setPosition(int64_t offset) {
  if (amWriting || failed() || !isOpen() || offset < 0) return false;
  if (!compression) {
    if (::lseek(streamBinary.get(), offset, SEEK_SET) < 0)
      return fail(QStringLiteral("cannot seek in the bundle: %1").arg(errnoText()));
    position = offset;
    ended = false;
    return true;
  }
  // From position 5000, going to 2000 starts over and drops 2000 bytes; going to 9000 just drops
  // the next 4000.
  if (offset < position) {
    // The inflater reads the file: it stops before the file goes back to its start.
    inflater.reset();
    if (::lseek(streamBinary.get(), 0, SEEK_SET) < 0)
      return fail(QStringLiteral("cannot go back in the bundle"));
    if (!startInflating()) return false;
    ended = false;
    position = 0;
  }
  return skip(offset - position);
}

bool attachmentStream::close() {
  if (!isOpen()) return !failed();
  inflater.reset();
  // After an earlier failure the compressed stream is not finished, and the file is only closed.
  if (deflater && !failed() && !deflater->finish())
    fail(QStringLiteral("cannot write the bundle: %1").arg(errnoText()));
  if (!streamBinary.close() && amWriting)
    fail(QStringLiteral("cannot close the bundle: %1").arg(errnoText()));
  return !failed();
}

}  // namespace quillet
