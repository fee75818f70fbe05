#pragma once
// One open POSIX file descriptor, closed when its owner lets go. Attachments are read and made
// through descriptors because only they give the exclusive, link-refusing creation inside a
// folder (openat with O_CREAT | O_EXCL | O_NOFOLLOW) that unpacking a peer's bundle needs.
#include <cstdint>

namespace quillet {

class fileDescriptor {
 public:
  fileDescriptor() = default;
  explicit fileDescriptor(int fd) : fd_(fd) {}
  ~fileDescriptor() { reset(); }
  fileDescriptor(fileDescriptor&& other) noexcept : fd_(other.release()) {}
  fileDescriptor& operator=(fileDescriptor&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  fileDescriptor(const fileDescriptor&) = delete;
  fileDescriptor& operator=(const fileDescriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes the descriptor held (ignoring the result) and takes `fd`.
  void reset(int fd = -1);
  // Closes it and says whether the close succeeded: a failed close can mean lost writes.
  bool close();

  // Reads until `count` bytes arrived or the file ended; the bytes read, or -1 on an error.
  int64_t readFull(char* data, int64_t count) const;
  // Writes all `count` bytes; false on an error (errno tells which).
  bool writeAll(const char* data, int64_t count) const;
  // The same at `offset`, leaving the file position alone: several threads may read and write
  // one descriptor this way at once, each at places of its own.
  int64_t readFullAt(char* data, int64_t count, int64_t offset) const;
  // readFullAt on a descriptor held elsewhere.
  static int64_t readFullAt(int fd, char* data, int64_t count, int64_t offset);
  bool writeAllAt(const char* data, int64_t count, int64_t offset) const;

 private:
  int fd_ = -1;
};

}  // namespace quillet
