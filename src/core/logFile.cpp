#include "core/logFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "core/atomicWriter.h"

namespace quillet {

namespace {

// In UTF-8 every character has exactly one byte that is not a continuation byte; a stray
// continuation byte in a damaged file simply counts with the character before it.
bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

qsizetype utf8CharacterCount(const QByteArray& bytes) {
  qsizetype n = 0;
  const char* p = bytes.constData();
  for (qsizetype i = 0, end = bytes.size(); i < end; ++i) n += !isContinuation(p[i]);
  return n;
}

qsizetype startOfLastUtf8Characters(const QByteArray& bytes, qsizetype keep) {
  qsizetype i = bytes.size();
  for (; keep > 0 && i > 0; --keep) {
    --i;
    while (i > 0 && isContinuation(bytes[i])) --i;
  }
  return i;
}

// The bytes of `fd` from `offset` up to `length` of them, fewer at the end of the file.
bool readAt(int fd, qint64 offset, qint64 length, QByteArray& out) {
  out.resize(length);
  qint64 held = 0;
  while (held < length) {
    const ssize_t n = ::pread(fd, out.data() + held, static_cast<size_t>(length - held),
                              static_cast<off_t>(offset + held));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    held += n;
  }
  out.truncate(held);
  return true;
}

}  // namespace

logFile::logFile(const QString& path, qsizetype limit, qsizetype keep)
    : path_(path), limit_(limit), keep_(keep) {
  const QFileInfo info(path);
  folder_ = QFile::encodeName(info.absolutePath());
  name_ = QFile::encodeName(info.fileName());
  sync_ = std::make_unique<backgroundSync>(folder_);
}

logFile::~logFile() { close(); }

void logFile::close() {
  if (fd_ >= 0) atomicWriter::closeInBackground(fd_);
  if (folderFd_ >= 0) ::close(folderFd_);
  fd_ = folderFd_ = -1;
  knownSize_ = -1;
}

bool logFile::open() {
  close();
  // The folder is opened afresh too: one made again since is the one the name leads to now.
  folderFd_ = ::open(folder_.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folderFd_ < 0 || name_.isEmpty()) {
    close();
    return false;
  }
  return openFile();
}

bool logFile::openFile() {
  // The file held so far may be one that was replaced or removed, whose last close frees its
  // storage.
  if (fd_ >= 0) atomicWriter::closeInBackground(fd_);
  knownSize_ = -1;
  // Reading too: what the file holds is counted when it is first opened and when someone else
  // changed it. A file that refuses either is left alone.
  fd_ = ::openat(folderFd_, name_.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK,
                 0600);
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    close();
    return false;
  }
  // The log holds what peers sent: it stays the owner's, whoever made it.
  if ((st.st_mode & 07777) != 0600) ::fchmod(fd_, 0600);
  return true;
}

bool logFile::add(const QByteArray& line) {
  struct stat st {};
  if (fd_ < 0 && !open()) return false;
  if (::fstat(fd_, &st) != 0) return false;
  if (st.st_nlink == 0) {
    // Removed or replaced since the last line: the name leads to another file, or to none.
    if (!open() || ::fstat(fd_, &st) != 0) return false;
  }
  if (st.st_size != knownSize_ && !recount(st.st_size)) return false;
  const bool written = characters_ > limit_ ? cut(line, st.st_size) : append(line, st.st_size);
  if (written) sync_->changed();
  return written;
}

bool logFile::recount(qint64 size) {
  knownSize_ = -1;
  if (size > 4 * qint64(limit_)) {
    // No character takes more than four bytes: past the limit, however it is counted.
    characters_ = limit_ + 1;
  } else {
    QByteArray all;
    if (!readAt(fd_, 0, size, all)) return false;
    characters_ = utf8CharacterCount(all);
  }
  knownSize_ = size;
  return true;
}

bool logFile::append(const QByteArray& line, qint64 size) {
  qsizetype written = 0;
  while (written < line.size()) {
    const ssize_t n = ::write(fd_, line.constData() + written, size_t(line.size() - written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A full disk took part of the line: no half line stays for the next to follow.
      if (written > 0 && ::ftruncate(fd_, static_cast<off_t>(size)) != 0) knownSize_ = -1;
      return false;
    }
    written += n;
  }
  knownSize_ = size + line.size();
  characters_ += utf8CharacterCount(line);
  return true;
}

bool logFile::cut(const QByteArray& line, qint64 size) {
  QByteArray kept;
  // With no character of more than one byte, the last `keep_` characters are the last bytes;
  // else they lie within their at most four bytes each.
  const qint64 tailBytes = characters_ == size ? keep_ : qMin(size, 4 * qint64(keep_) + 3);
  if (!readAt(fd_, size - tailBytes, tailBytes, kept)) return false;
  if (tailBytes < size) {
    qsizetype partial = 0;
    while (partial < kept.size() && isContinuation(kept[partial])) ++partial;
    kept.remove(0, partial);
  }
  if (characters_ != size) {
    if (tailBytes == size) {
      // Counted again from what the file holds: it may have been cut in place since.
      characters_ = utf8CharacterCount(kept);
      if (characters_ <= limit_) return append(line, size);
    }
    kept.remove(0, startOfLastUtf8Characters(kept, keep_));
  }
  kept += line;
  if (!atomicWriter::replaceAt(folderFd_, name_.constData(), kept).isEmpty()) return false;
  // The line is in the file now, even if the file cannot be opened again at once: the next
  // line tries again.
  if (openFile()) {
    knownSize_ = kept.size();
    characters_ = utf8CharacterCount(kept);
  }
  return true;
}

}  // namespace quillet
