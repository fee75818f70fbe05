#include "core/treeRemoval.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <vector>

namespace quillet::treeRemoval {

namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// A folder on the way down: the name its parent knows it by, who it is (to check the way back
// up), and its subfolders still to delete. Only names are kept, never descriptors.
struct level {
  QByteArray name;
  dev_t device;
  ino_t inode;
  std::vector<QByteArray> folders;
};

class remover {
 public:
  QString run(const QByteArray& path);

 private:
  // Keeps the first failure: the one that explains the others.
  void note(const QByteArray& name, const QString& why) {
    if (failure.isEmpty())
      failure = QStringLiteral("cannot delete %1: %2").arg(QFile::decodeName(name), why);
  }
  void note(const QByteArray& name, int error) {
    note(name, QString::fromLocal8Bit(std::strerror(error)));
  }
  // Deletes everything in the open folder `fd` but its subfolders, which it lists in `folder`.
  void emptyOut(int fd, level& folder);

  QString failure;
};

void remover::emptyOut(int fd, level& folder) {
  // A stream of its own, so the walk's descriptor keeps no reading position.
  const int listFd = ::openat(fd, ".", folderFlags);
  DIR* listing = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
  if (!listing) {
    note(folder.name, errno);
    if (listFd >= 0) ::close(listFd);
    return;
  }
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(listing);
    if (!entry) {
      if (errno != 0) note(folder.name, errno);
      break;
    }
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    bool isFolder = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN) {
      struct stat st {};
      isFolder = ::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
    }
    if (isFolder)
      folder.folders.emplace_back(name);
    else if (::unlinkat(fd, name, 0) != 0 && errno != ENOENT)
      note(name, errno);
  }
  ::closedir(listing);
}

QString remover::run(const QByteArray& path) {
  struct stat st {};
  if (::lstat(path.constData(), &st) != 0) {
    if (errno != ENOENT) note(path, errno);
    return failure;
  }
  int fd = S_ISDIR(st.st_mode) ? ::open(path.constData(), folderFlags) : -1;
  if (fd < 0) {
    // A file or a link; or a folder that became one of them meanwhile, gone, or unreadable.
    if (S_ISDIR(st.st_mode) && errno != ELOOP && errno != ENOTDIR) {
      if (errno != ENOENT) note(path, errno);
      return failure;
    }
    if (::unlink(path.constData()) != 0 && errno != ENOENT) note(path, errno);
    return failure;
  }
  if (::fstat(fd, &st) != 0) {
    note(path, errno);
    ::close(fd);
    return failure;
  }
  std::vector<level> stack;
  stack.push_back({path, st.st_dev, st.st_ino, {}});
  emptyOut(fd, stack.back());
  for (;;) {
    level& top = stack.back();
    if (!top.folders.empty()) {
      QByteArray name = std::move(top.folders.back());
      top.folders.pop_back();
      const int child = ::openat(fd, name.constData(), folderFlags);
      struct stat childStat {};
      if (child < 0 || ::fstat(child, &childStat) != 0) {
        // Replaced by a file or a link since it was listed: that goes as it is.
        if (errno == ENOTDIR || errno == ELOOP) {
          if (::unlinkat(fd, name.constData(), 0) != 0 && errno != ENOENT) note(name, errno);
        } else if (errno != ENOENT) {
          note(name, errno);
        }
        if (child >= 0) ::close(child);
        continue;
      }
      ::close(fd);
      fd = child;
      stack.push_back({std::move(name), childStat.st_dev, childStat.st_ino, {}});
      emptyOut(fd, stack.back());
      continue;
    }
    if (stack.size() == 1) break;
    // Back up to the folder it was entered from, and only to that one.
    const level& above = stack[stack.size() - 2];
    const int parent = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat parentStat {};
    ::close(fd);
    if (parent < 0 || ::fstat(parent, &parentStat) != 0 || parentStat.st_dev != above.device ||
        parentStat.st_ino != above.inode) {
      if (parent >= 0) ::close(parent);
      note(top.name, QStringLiteral("it was moved while being deleted"));
      return failure;
    }
    fd = parent;
    const QByteArray name = std::move(top.name);
    stack.pop_back();
    if (::unlinkat(fd, name.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT) note(name, errno);
  }
  ::close(fd);
  if (::rmdir(path.constData()) != 0 && errno != ENOENT) note(path, errno);
  return failure;
}

}  // namespace

QString removeTree(const QString& path) {
  if (path.isEmpty()) return QStringLiteral("no item to delete");
  return remover().run(QFile::encodeName(path));
}

}  // namespace quillet::treeRemoval
