#include "core/folderWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quillet {

namespace {

QString errnoText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// A file that may be written into as ours: a plain file of this user with no other name.
bool isOwnPlainFile(const struct stat& st) {
  return S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == ::geteuid();
}

}  // namespace

folderWriter::folderWriter(const QByteArray& folderPath) : sync_(folderPath) {}

void folderWriter::close(int folderFd) {
  if (folderFd >= 0)
    for (const spare& s : spares_) ::unlinkat(folderFd, s.name, 0);
  spares_.clear();
}

int folderWriter::takeSpare(int folderFd, atomicWriter::temporaryName& name) {
  const uint64_t flushed = sync_.flushed();
  while (!spares_.empty() && spares_.front().change <= flushed) {
    const spare s = spares_.front();
    spares_.pop_front();
    // O_NOFOLLOW: whatever the swap brought here is never followed elsewhere.
    const int fd = ::openat(folderFd, s.name, O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && isOwnPlainFile(st) &&
        ((st.st_mode & 07777) == 0600 || ::fchmod(fd, 0600) == 0)) {
      std::memcpy(name, s.name, sizeof name);
      return fd;
    }
    if (fd >= 0) ::close(fd);
    ::unlinkat(folderFd, s.name, 0);
  }
  return -1;
}

QString folderWriter::replace(int folderFd, const char* name, QByteArrayView bytes, bool isNew) {
  atomicWriter::temporaryName temporary;
  int fd = takeSpare(folderFd, temporary);
  const bool reused = fd >= 0;
  if (!reused) fd = atomicWriter::makeTemporary(folderFd, temporary);
  if (fd < 0) return errnoText(errno);
  int error = atomicWriter::writeAll(fd, bytes);
  // A reused file keeps its blocks: cut off what is left of its old contents.
  if (error == 0 && reused && ::ftruncate(fd, bytes.size()) != 0) error = errno;
  if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error != 0) {
    ::unlinkat(folderFd, temporary, 0);
    return errnoText(error);
  }
  // The old file is swapped out and kept when it is a plain file of ours; anything else (a
  // missing file, a folder, a link) is replaced by rename as always.
  struct stat old {};
  const bool keepOld = !isNew && canExchange_ && spares_.size() < spareLimit &&
                       ::fstatat(folderFd, name, &old, AT_SYMLINK_NOFOLLOW) == 0 &&
                       isOwnPlainFile(old);
  if (keepOld) {
    if (::renameat2(folderFd, temporary, folderFd, name, RENAME_EXCHANGE) == 0) {
      spare kept{};
      std::memcpy(kept.name, temporary, sizeof kept.name);
      kept.change = sync_.changed();
      spares_.push_back(kept);
      return {};
    }
    if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) canExchange_ = false;
  }
  if (::renameat(folderFd, temporary, folderFd, name) != 0) {
    error = errno;
    ::unlinkat(folderFd, temporary, 0);
    return errnoText(error);
  }
  sync_.changed();
  return {};
}

}  // namespace quillet
