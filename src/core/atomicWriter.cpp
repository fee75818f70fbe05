#include "core/atomicWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <QThreadPool>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quillet::atomicWriter {

namespace {

constexpr char prefix[] = ".~wr";
constexpr char suffix[] = ".tmp";

QString errnoText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// A name of a temporary: room for the pattern and its numbers.
using temporaryName = char[64];

// Writes all of `bytes` to `fd`; 0 on success, else the error number. A write that takes less
// than it was given is followed by another, which then reports why (a full disk, a size limit).
int writeAll(int fd, QByteArrayView bytes) {
  const char* at = bytes.data();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, at, static_cast<size_t>(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    at += n;
    left -= n;
  }
  return 0;
}

// Makes a new empty temporary in the folder (mode 0600), writing its name to `name`: the open
// descriptor, or -1 with errno set.
int makeTemporary(int folderFd, temporaryName& name) {
  // The process id keeps two programs writing in one folder apart; the counter keeps this one's
  // writes apart, whichever thread makes them. A name still taken (by a temporary a power cut
  // left, with a process id that has come round again) is skipped.
  static std::atomic<unsigned> counter{0};
  // Asked once: a process that forks keeps its parent's number here, which O_EXCL makes harmless.
  static const long pid = static_cast<long>(::getpid());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::snprintf(name, sizeof name, "%s%ld-%u%s", prefix, pid,
                  counter.fetch_add(1, std::memory_order_relaxed), suffix);
    const int fd = ::openat(folderFd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EEXIST && errno != EINTR)) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Renames the temporary to `name`; 0 on success, else the error number. A file of that name is
// held open across the rename, so that freeing it happens on a worker, not here.
int renameOver(int folderFd, const char* temporary, const char* name) {
  // A new name, the most common case, costs one call.
  if (::renameat2(folderFd, temporary, folderFd, name, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EEXIST && errno != EINVAL && errno != ENOSYS) return errno;
  const int old = ::openat(folderFd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
  const int error = ::renameat(folderFd, temporary, folderFd, name) == 0 ? 0 : errno;
  if (old >= 0) closeInBackground(old);
  return error;
}

}  // namespace

void closeInBackground(int fd) {
  if (fd < 0) return;
  // Past the end of the program's statics there is no pool left to hand it to.
  if (QThreadPool* pool = QThreadPool::globalInstance())
    pool->start([fd] { ::close(fd); });
  else
    ::close(fd);
}

QString replaceAt(int folderFd, const char* name, QByteArrayView bytes) {
  temporaryName temporary;
  const int fd = makeTemporary(folderFd, temporary);
  if (fd < 0) return errnoText(errno);
  int error = writeAll(fd, bytes);
  // close can report a write the file system could not complete (on network file systems).
  if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error == 0) error = renameOver(folderFd, temporary, name);
  if (error == 0) return {};
  ::unlinkat(folderFd, temporary, 0);
  return errnoText(error);
}

streamedReplace::streamedReplace(int folderFd, QByteArray name) : name(std::move(name)) {
  folder = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
  if (folder < 0) {
    failed = errnoText(errno);
    return;
  }
  fd = makeTemporary(folder, temporary);
  if (fd < 0) failed = errnoText(errno);
}

streamedReplace::~streamedReplace() {
  abandon();
  if (folder >= 0) ::close(folder);
}

QString streamedReplace::write(QByteArrayView piece) {
  if (!failed.isEmpty()) return failed;
  if (fd < 0) return failed = QStringLiteral("already written");
  if (const int error = writeAll(fd, piece); error != 0) {
    failed = errnoText(error);
    abandon();
    return failed;
  }
  bytes += piece.size();
  return {};
}

QString streamedReplace::commit() {
  if (!failed.isEmpty()) return failed;
  if (fd < 0) return failed = QStringLiteral("already written");
  int error = ::close(fd) != 0 && errno != EINTR ? errno : 0;
  fd = -1;
  if (error == 0) error = renameOver(folder, temporary, name.constData());
  if (error == 0) {
    temporary[0] = 0;
    return {};
  }
  failed = errnoText(error);
  abandon();
  return failed;
}

void streamedReplace::abandon() {
  if (fd >= 0) ::close(fd);
  fd = -1;
  if (temporary[0] && folder >= 0) ::unlinkat(folder, temporary, 0);
  temporary[0] = 0;
}

bool isTemporaryName(QByteArrayView name) {
  return name.size() > qsizetype(sizeof prefix + sizeof suffix - 2) && name.startsWith(prefix) &&
         name.endsWith(suffix);
}

}  // namespace quillet::atomicWriter
