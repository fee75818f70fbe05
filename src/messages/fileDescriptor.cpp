#include "messages/fileDescriptor.h"

#include <unistd.h>

#include <cerrno>

namespace quillet {

void fileDescriptor::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

bool fileDescriptor::close() {
  if (fd_ < 0) return true;
  // Linux releases the descriptor even when close reports EINTR, so it is never retried.
  const int result = ::close(fd_);
  fd_ = -1;
  return result == 0;
}

namespace {

// Calls `transfer(done)`, a read or write of the bytes from `done` on, until `count` bytes were
// moved, the file ended (0) or an error other than an interruption came: the bytes moved, or -1.
template <typename step>
int64_t transferAll(int64_t count, step transfer) {
  int64_t done = 0;
  while (done < count) {
    const ssize_t moved = transfer(done);
    if (moved < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (moved == 0) break;
    done += moved;
  }
  return done;
}

}  // namespace

int64_t fileDescriptor::readFull(char* data, int64_t count) const {
  return transferAll(count, [&](int64_t done) {
    return ::read(fd_, data + done, static_cast<size_t>(count - done));
  });
}

bool fileDescriptor::writeAll(const char* data, int64_t count) const {
  return transferAll(count, [&](int64_t done) {
           return ::write(fd_, data + done, static_cast<size_t>(count - done));
         }) == count;
}

int64_t fileDescriptor::readFullAt(char* data, int64_t count, int64_t offset) const {
  return readFullAt(fd_, data, count, offset);
}

int64_t fileDescriptor::readFullAt(int fd, char* data, int64_t count, int64_t offset) {
  return transferAll(count, [&](int64_t done) {
    return ::pread(fd, data + done, static_cast<size_t>(count - done), offset + done);
  });
}

bool fileDescriptor::writeAllAt(const char* data, int64_t count, int64_t offset) const {
  return transferAll(count, [&](int64_t done) {
           return ::pwrite(fd_, data + done, static_cast<size_t>(count - done), offset + done);
         }) == count;
}

}  // namespace quillet
