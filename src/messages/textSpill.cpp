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

// A store's file under its name, removed when the last of those that need it lets it go: the
// store while it holds text there, and readers that were handed the text to keep elsewhere.
// Only while the name is still that file: the program's quit may have removed it already, and
// another run may have made its own since.
class textSpill::fileHold {
 public:
  fileHold(QString path, dev_t device, ino_t inode)
      : path(QFile::encodeName(path)), device(device), inode(inode) {}
  ~fileHold() {
    struct stat named {};
    if (!kept && ::lstat(path.constData(), &named) == 0 && named.st_dev == device &&
        named.st_ino == inode)
      ::unlink(path.constData());
  }
  fileHold(const fileHold&) = delete;
  fileHold& operator=(const fileHold&) = delete;
  bool kept = false;

 private:
  QByteArray path;
  dev_t device;
  ino_t inode;
};

namespace {

// The first `bytes` bytes of a spill file, through a descriptor of its own. The file holds UTF-8
// written a whole character at a time, so every character it holds is whole. `hold`, when given,
// keeps the file's name until this reader and its copies go.
class fileSource : public textSource {
 public:
  fileSource(fileDescriptor fd, qint64 bytes, qsizetype chars, QString name,
             QString lost = QString(), std::shared_ptr<const void> hold = nullptr)
      : fd(std::move(fd)),
        bytes(bytes),
        chars(chars),
        name(std::move(name)),
        lost(std::move(lost)),
        hold(std::move(hold)) {}
  // A reader made from another's rest counts only what that one had not read.
  qsizetype size() const override { return chars - charsBefore; }
  QString failure() const override { return lost; }
  qint64 utf8Size() const override { return lost.isEmpty() ? bytes - at : 0; }
  std::unique_ptr<textSource> rest() const override {
    fileDescriptor own(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0));
    auto copy = std::make_unique<fileSource>(std::move(own), bytes, chars, name, QString(), hold);
    copy->at = at;
    copy->charsAt = charsAt;
    copy->charsBefore = charsAt;
    copy->lost = lost;
    return copy;
  }

  QString next(qsizetype most) override {
    if (!lost.isEmpty() || at >= bytes) return QString();
    // Each character takes at least as many bytes as UTF-16 units; one byte more shows whether
    // a CR ending the piece has its LF after it.
    const qint64 want = std::min<qint64>(std::max<qsizetype>(most, 8), bytes - at);
    const qint64 asked = std::min<qint64>(want + 1, bytes - at);
    QByteArray chunk(asked, Qt::Uninitialized);
    const int64_t read = fd.readFullAt(chunk.data(), asked, at);
    if (read != asked) {
      lost = QStringLiteral("could not read %1: %2")
                 .arg(name, read < 0 ? systemError(errno) : QStringLiteral("it ends early"));
      return QString();
    }
    qint64 end = want;
    if (end < asked) {
      // Not inside a character: back to the start of the last one when it does not fit.
      qint64 lead = end - 1;
      while (lead > 0 && (uchar(chunk[lead]) & 0xC0) == 0x80) --lead;
      const uchar first = uchar(chunk[lead]);
      const int length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
      if (lead + length > end) end = lead;
      if (end > 0 && chunk[end - 1] == '\r' && chunk[end] == '\n') --end;
      if (end == 0) end = std::min<qint64>(asked, lead + length + 1);
    }
    at += end;
    QString piece = QString::fromUtf8(chunk.constData(), end);
    charsAt += piece.size();
    return piece;
  }

 private:
  fileDescriptor fd;
  qint64 bytes;
  qsizetype chars;
  QString name;
  qint64 at = 0;
  qsizetype charsAt = 0;  // characters read
  qsizetype charsBefore = 0;
  QString lost;
  std::shared_ptr<const void> hold;
};

}  // namespace

textSpill::textSpill(QString file) : file(std::move(file)) { stores().push_back(this); }

textSpill::~textSpill() {
  std::erase(stores(), this);
  dropFile();
}

bool textSpill::anyOverflowing() { return overflowKind() != overflow::none; }

textSpill::overflow textSpill::overflowKind() {
  overflow worst = overflow::none;
  for (textSpill* store : stores()) {
    if (!store->overflowing()) continue;
    store->spillPastBound();
    // A full disk is what most stores share, and the one a person can mend by making room.
    if (store->overflowing() && worst != overflow::diskFull)
      worst = store->why == overflow::none ? overflow::fileUnusable : store->why;
  }
  return worst;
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

bool textSpill::writeOldest(bool keepFloor) {
  if (!out.valid()) {
    out.reset(::open(QFile::encodeName(file).constData(),
                     O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.valid()) {
      const int error = errno;
      fail(QStringLiteral("could not make %1: %2").arg(file, systemError(error)),
           error == ENOSPC || error == EDQUOT ? overflow::diskFull : overflow::fileUnusable);
      return false;
    }
    struct stat made {};
    if (readersHoldFile && ::fstat(out.get(), &made) == 0)
      hold = std::make_shared<fileHold>(file, made.st_dev, made.st_ino);
  }
  const QString folder = QFileInfo(file).absolutePath();
  // While the disk stays full every arrival asks again (anyOverflowing): a piece that could not
  // fit even at a byte a character is refused before it is converted.
  if (keepFloor && !attachmentsStuff::leavesRoomFor(freeBytes, folder, memory.front().size())) {
    fail(QStringLiteral("writing %1 would leave its disk less than 256 MiB free").arg(file),
         overflow::diskFull);
    return false;
  }
  const QString piece = carried.isEmpty() ? memory.front() : carried + memory.front();
  const bool split = piece.back().isHighSurrogate();
  const QByteArray bytes = QStringView(piece).chopped(split ? 1 : 0).toUtf8();
  if (keepFloor && !attachmentsStuff::leavesRoomFor(freeBytes, folder, bytes.size())) {
    fail(QStringLiteral("writing %1 would leave its disk less than 256 MiB free").arg(file),
         overflow::diskFull);
    return false;
  }
  if (!out.writeAllAt(bytes.constData(), bytes.size(), fileBytes)) {
    const int error = errno;
    // The piece stays in memory for the next try, which writes at the same place; whatever
    // part of it went in is taken back, and where that fails it is never read.
    [[maybe_unused]] const int truncated = ::ftruncate(out.get(), fileBytes);
    fail(QStringLiteral("could not write %1: %2").arg(file, systemError(error)),
         error == ENOSPC || error == EDQUOT ? overflow::diskFull : overflow::fileUnusable);
    return false;
  }
  fileBytes += bytes.size();
  fileChars += piece.size() - (split ? 1 : 0);
  carried = split ? piece.right(1) : QString();
  memoryChars -= memory.front().size();
  memory.pop_front();
  failing = false;
  why = overflow::none;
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

std::unique_ptr<textSource> textSpill::reader() const {
  auto whole = std::make_unique<joinedSource>();
  if (fileBytes > 0) {
    // A handle that could not be had reads nothing, and says so.
    fileDescriptor own(::fcntl(out.get(), F_DUPFD_CLOEXEC, 0));
    whole->add(
        std::make_unique<fileSource>(std::move(own), fileBytes, fileChars, file, QString(), hold));
  }
  // The first half of a character carried over joins the piece that holds its second half.
  QString carry = carried;
  for (const QString& piece : memory) {
    if (carry.isEmpty()) {
      whole->add(piece);
    } else {
      whole->add(carry + piece);
      carry.clear();
    }
  }
  whole->add(carry);
  return whole;
}

bool textSpill::writeAllToFile(QString* failure, bool sync) {
  if (file.isEmpty()) {
    if (failure) *failure = QStringLiteral("there is no file to keep the text in");
    return false;
  }
  while (!memory.empty())
    if (!writeOldest(false)) {
      if (failure) *failure = lastFailure;
      return false;
    }
  // On the disk before anyone counts on it being there after the program.
  if (sync && out.valid() && ::fdatasync(out.get()) != 0) {
    if (failure) *failure = QStringLiteral("could not write %1: %2").arg(file, systemError(errno));
    return false;
  }
  return true;
}

std::unique_ptr<textSource> textSpill::fileReader(const QString& path) {
  fileDescriptor in(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
  struct stat about {};
  if (!in.valid() || ::fstat(in.get(), &about) != 0) {
    // Nothing can be read: a source of no text that tells why.
    return std::make_unique<fileSource>(
        fileDescriptor(), 0, 0, path,
        QStringLiteral("could not read %1: %2").arg(path, systemError(errno)));
  }
  return std::make_unique<fileSource>(std::move(in), qint64(about.st_size),
                                      qsizetype(about.st_size), path);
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
  if (hold) {
    // Readers that still need the file keep it; the last to go removes it.
    hold->kept = keepFile;
    hold.reset();
    out.reset();
    return;
  }
  if (!out.valid()) return;
  // Only while the name still is this store's file: the program's quit may have removed it
  // already, and another run may have made its own since.
  struct stat held {};
  struct stat named {};
  const QByteArray path = QFile::encodeName(file);
  if (!keepFile && ::fstat(out.get(), &held) == 0 && ::lstat(path.constData(), &named) == 0 &&
      held.st_dev == named.st_dev && held.st_ino == named.st_ino)
    ::unlink(path.constData());
  out.reset();
}

void textSpill::fail(const QString& failure, overflow kind) const {
  if (kind != overflow::none) why = kind;
  lastFailure = failure;
  if (!failing && trouble) trouble(failure);
  failing = true;
}

}  // namespace quillet
