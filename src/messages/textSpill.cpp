#include "messages/textSpill.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cerrno>
#include <cstring>
#include <vector>

namespace quillet {

namespace {

// How much of the file is decoded at a time when it is read back: the whole text is the only
// large thing made.
constexpr qint64 kReadChunk = qint64{1} << 20;

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Every store alive, for anyOverflowing. Event-loop thread only, as the stores are.
std::vector<textSpill*>& stores() {
  static std::vector<textSpill*> all;
  return all;
}

}  // namespace

textSpill::textSpill(QString file) : file(std::move(file)) { stores().push_back(this); }

textSpill::~textSpill() {
  std::erase(stores(), this);
  dropFile();
}

bool textSpill::anyOverflowing() {
  bool any = false;
  for (textSpill* store : stores()) {
    if (!store->overflowing()) continue;
    store->spillPastBound();
    any = any || store->overflowing();
  }
  return any;
}

void textSpill::append(const QString& text) {
  if (text.isEmpty()) return;
  memory.push_back(text);
  memoryChars += text.size();
  spillPastBound();
}

void textSpill::spillPastBound() {
  if (file.isEmpty()) return;
  while (memoryChars > memoryLimit && writeOldest()) {
  }
}

bool textSpill::writeOldest() {
  if (!out.valid()) {
    out.reset(::open(QFile::encodeName(file).constData(),
                     O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.valid()) {
      fail(QStringLiteral("could not make %1: %2").arg(file, systemError(errno)));
      return false;
    }
  }
  const QString folder = QFileInfo(file).absolutePath();
  // While the disk stays full every arrival asks again (anyOverflowing): a piece that could not
  // fit even at a byte a character is refused before it is converted.
  if (!attachmentsStuff::leavesRoomFor(freeBytes, folder, memory.front().size())) {
    fail(QStringLiteral("writing %1 would leave its disk less than 256 MiB free").arg(file));
    return false;
  }
  const QString piece = carried.isEmpty() ? memory.front() : carried + memory.front();
  const bool split = piece.back().isHighSurrogate();
  const QByteArray bytes = QStringView(piece).chopped(split ? 1 : 0).toUtf8();
  if (!attachmentsStuff::leavesRoomFor(freeBytes, folder, bytes.size())) {
    fail(QStringLiteral("writing %1 would leave its disk less than 256 MiB free").arg(file));
    return false;
  }
  if (!out.writeAllAt(bytes.constData(), bytes.size(), fileBytes)) {
    const int error = errno;
    // The piece stays in memory for the next try, which writes at the same place; whatever
    // part of it went in is taken back, and where that fails it is never read.
    [[maybe_unused]] const int truncated = ::ftruncate(out.get(), fileBytes);
    fail(QStringLiteral("could not write %1: %2").arg(file, systemError(error)));
    return false;
  }
  fileBytes += bytes.size();
  fileChars += piece.size() - (split ? 1 : 0);
  carried = split ? piece.right(1) : QString();
  memoryChars -= memory.front().size();
  memory.pop_front();
  failing = false;
  return true;
}

QString textSpill::text(qsizetype more, QString* failure) const {
  QString whole;
  whole.reserve(size() + more);
  appendTo(whole, failure);
  return whole;
}

void textSpill::appendTo(QString& whole, QString* failure) const {
  QStringDecoder utf8(QStringDecoder::Utf8);  // a character may span two chunks
  QByteArray chunk;
  for (qint64 at = 0; at < fileBytes;) {
    chunk.resize(std::min(kReadChunk, fileBytes - at));
    const int64_t read = out.readFullAt(chunk.data(), chunk.size(), at);
    if (read != chunk.size()) {
      // A file that ends early was cut short by something else; the text it lost is gone.
      const QString reason = read < 0 ? systemError(errno) : QStringLiteral("it ends early");
      const QString what = QStringLiteral("could not read %1: %2").arg(file, reason);
      fail(what);
      if (failure) *failure = what;
      break;
    }
    whole.append(utf8.decode(chunk));
    at += chunk.size();
  }
  whole.append(carried);
  for (const QString& piece : memory) whole.append(piece);
}

void textSpill::clear() {
  memory.clear();
  memoryChars = 0;
  carried.clear();
  dropFile();
}

void textSpill::dropFile() {
  fileBytes = 0;
  fileChars = 0;
  if (!out.valid()) return;
  // Only while the name still is this store's file: the program's quit may have removed it
  // already, and another run may have made its own since.
  struct stat held {};
  struct stat named {};
  const QByteArray path = QFile::encodeName(file);
  if (::fstat(out.get(), &held) == 0 && ::lstat(path.constData(), &named) == 0 &&
      held.st_dev == named.st_dev && held.st_ino == named.st_ino)
    ::unlink(path.constData());
  out.reset();
}

void textSpill::fail(const QString& failure) const {
  if (!failing && trouble) trouble(failure);
  failing = true;
}

}  // namespace quillet
