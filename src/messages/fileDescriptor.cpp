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

int64_t fileDescriptor::readFull(char* data, int64_t count) const {
  int64_t done = 0;
  while (done < count) {
    const ssize_t got = ::read(fd_, data + done, static_cast<size_t>(count - done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

bool fileDescriptor::writeAll(const char* data, int64_t count) const {
  int64_t done = 0;
  while (done < count) {
    const ssize_t put = ::write(fd_, data + done, static_cast<size_t>(count - done));
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += put;
  }
  return true;
}

}  // namespace quillet
