#pragma once
// For tests only: reading, writing and inspecting small files.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <csignal>
#include <cstdlib>

namespace quillet::testFiles {

// The whole file; empty when it cannot be read.
inline QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the file with `bytes`, making its folder first; false when that fails.
inline bool writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The permission bits of a file or folder; -1 when it does not exist.
inline int modeOf(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// The file's inode; 0 when it does not exist. A file replaced whole (QSaveFile) gets a new one,
// so an unchanged inode shows that nothing was written.
inline ino_t inodeOf(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Whether a library whose path holds `part` is mapped into this process. Only meaningful in a
// process of its own: under ctest each test has one, but a whole test program run by hand carries
// the libraries earlier tests loaded.
inline bool processMaps(const QByteArray& part) {
  return readFile(QStringLiteral("/proc/self/maps")).contains(part);
}

// While it lives, no file of the process can grow past `bytes`: a write beyond that is cut short
// and the next one fails with EFBIG, as on a full disk (the signal that would end the process is
// ignored meanwhile).
class fileSizeLimit {
 public:
  explicit fileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~fileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  fileSizeLimit(const fileSizeLimit&) = delete;
  fileSizeLimit& operator=(const fileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = SIG_DFL;
};

// While it lives, the process may hold only `extra` descriptors more than it holds now.
class openFileLimit {
 public:
  explicit openFileLimit(rlim_t extra) {
    ::getrlimit(RLIMIT_NOFILE, &old_);
    rlimit limit = old_;
    limit.rlim_cur = openNow() + extra;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
  ~openFileLimit() { ::setrlimit(RLIMIT_NOFILE, &old_); }
  openFileLimit(const openFileLimit&) = delete;
  openFileLimit& operator=(const openFileLimit&) = delete;

  // The highest descriptor open now, plus one.
  static rlim_t openNow() {
    rlim_t highest = 0;
    if (DIR* fds = ::opendir("/proc/self/fd")) {
      while (const dirent* entry = ::readdir(fds))
        highest = std::max<rlim_t>(highest, std::strtoul(entry->d_name, nullptr, 10) + 1);
      ::closedir(fds);
    }
    return highest;
  }

 private:
  rlimit old_{};
};

// Makes `depth` folders named `name`, each inside the one before, in `root`; deeper than a path
// can name, so they are made relative to open descriptors. An open descriptor of the deepest
// (the caller closes it), or -1 when that fails.
inline int makeNestedFolders(const QString& root, int depth, const char* name = "d") {
  int at = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int i = 0; at >= 0 && i < depth; ++i) {
    const int next = ::mkdirat(at, name, 0755) == 0
                         ? ::openat(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                         : -1;
    ::close(at);
    at = next;
  }
  return at;
}

}  // namespace quillet::testFiles
