#include "core/fHash.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/SerializableStuff.h"
#include "core/appContext.h"
#include "core/atomicWriter.h"
#include "core/backgroundSync.h"
#include "core/betaStuff.h"
#include "core/exceptions.h"
#include "core/logger.h"
#include "core/pathStuff.h"
#include "core/storeTrouble.h"

namespace quillet {

namespace {

QString errnoText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// Reads the whole file `name` of the open folder `folder` (or the path `name` with AT_FDCWD) and
// decodes it as UTF-8; 0, else the error number when it cannot be opened or read. Plain system
// calls: this is the store's hot path, and a value file is one short line that a single read
// takes whole. A read that returns less than it was asked for has reached the end of a regular
// file (value files are replaced whole by rename, never grown in place), which saves the second
// read that would only say so. O_NONBLOCK keeps a named pipe that someone put in the folder from
// stopping the program; it changes nothing for regular files.
int readText(int folder, const char* name, QString& text) {
  const int fd = ::openat(folder, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno;
  char buffer[4096];
  QByteArray more;  // only for files longer than the buffer
  qsizetype held = 0;
  int failure = 0;
  for (;;) {
    const ssize_t wanted = static_cast<ssize_t>(sizeof buffer) - held;
    const ssize_t n = ::read(fd, buffer + held, wanted);
    if (n < 0) {
      if (errno == EINTR) continue;
      failure = errno;
      break;
    }
    held += n;
    if (n < wanted) break;
    more.append(buffer, held);
    held = 0;
  }
  ::close(fd);
  if (failure) return failure;
  if (more.isEmpty()) {
    text = QString::fromUtf8(buffer, held);
  } else {
    more.append(buffer, held);
    text = QString::fromUtf8(more);
  }
  return 0;
}

}  // namespace

fHash::fHash(const QString& root_, const QString& creator_, const QString& fileType_)
    : root(QDir::cleanPath(root_)), creator(creator_), fileType(fileType_) {
  rootBytes_ = QFile::encodeName(root) + '/';
  sync_ = std::make_unique<backgroundSync>(rootBytes_);
  betaStuff::guarded([&] { fHash::init(); });
}

fHash::~fHash() {
  if (rootFd_ >= 0) ::close(rootFd_);
}

void fHash::init() {
  index_.Clear();
  ahead_.clear();
  shadows_.clear();
  if (rootFd_ >= 0) ::close(rootFd_);
  rootFd_ = -1;
  // An empty path would make the store the file system's root: a caller's bug.
  if (root.isEmpty()) throw NilObjectException("fHash has no folder");
  if (!QFileInfo(root).isDir()) {
    if (!QDir().mkpath(root)) {
      report(QStringLiteral("Could not make the store folder \"%1\"").arg(root));
      return;
    }
    QFile::setPermissions(root,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  // Reads open their files relative to the folder: the file system then looks up one name
  // instead of the whole path, which is a good part of the cost of reading a small file.
  rootFd_ = ::open(rootBytes_.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = ::opendir(rootBytes_.constData());
  if (!dir) {
    report(
        QStringLiteral("Could not read the store folder \"%1\": %2").arg(root, errnoText(errno)));
    return;
  }
  QStringList names;
  while (const dirent* entry = ::readdir(dir)) {
    const QByteArray raw(entry->d_name);
    if (raw == "." || raw == "..") continue;
    // A write cut short by a power cut; the key's file still holds its old value.
    if (atomicWriter::isTemporaryName(raw)) {
      ::unlinkat(rootFd_, entry->d_name, 0);
      continue;
    }
    QString name = QString::fromUtf8(raw);
    if (name.toUtf8() != raw) {  // a name no key can spell
      report(QStringLiteral("Left out the entry \"%1\" of \"%2\": its name is not UTF-8")
                 .arg(logger::peerText(name), root));
      continue;
    }
    names.append(std::move(name));
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  index_.reserve(names.size());
  for (const QString& name : std::as_const(names)) {
    const variant taken = index_.lookup(name);
    if (!taken.isNil()) {
      shadows_[taken.toString()].append(name);
      report(QStringLiteral("The entries \"%1\" and \"%2\" of \"%3\" are one key; \"%1\" is used")
                 .arg(logger::peerText(taken.toString()), logger::peerText(name), root));
      continue;
    }
    index_.set(name, name);
  }
}

variant fHash::get(const QString& key) {
  variant value;
  tryGet(key, value);
  return value;
}

bool fHash::tryGet(const QString& key, variant& value) {
  value = variant();
  return betaStuff::guarded(betaStuff::failWith(false), [&] {
    const variant name = index_.lookup(key);
    if (name.isNil()) return true;
    QString text;
    const auto ahead = ahead_.isEmpty() ? ahead_.end() : ahead_.find(name.toString());
    if (ahead != ahead_.end()) {
      text = std::move(*ahead);
      ahead_.erase(ahead);
    } else {
      const int failure = rootFd_ >= 0
                              ? readText(rootFd_, entryName(name.toString()).constData(), text)
                              : readText(AT_FDCWD, pathBytes(name.toString()).constData(), text);
      // A file that something else removed is simply gone.
      if (failure == ENOENT) return true;
      if (failure) {
        report(QStringLiteral("Could not read \"%1\" in \"%2\": %3")
                   .arg(logger::peerText(key), root, errnoText(failure)));
        return false;
      }
    }
    SerializableStuff::unserializeFromString(text, value, false);
    return true;
  });
}

int fHash::openValue(const QString& key, int& error) const {
  error = 0;
  const variant name = index_.lookup(key);
  if (name.isNil()) {
    error = ENOENT;
    return -1;
  }
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
  const int fd = rootFd_ >= 0 ? ::openat(rootFd_, entryName(name.toString()).constData(), flags)
                              : ::open(pathBytes(name.toString()).constData(), flags);
  if (fd < 0) error = errno;
  return fd;
}

void fHash::readAhead(const QStringList& keys) {
  betaStuff::guarded([&] {
    ahead_.clear();
    std::vector<QString> texts(size_t(keys.size()));
    std::vector<char> read(size_t(keys.size()), 0);
    forEachText(keys, [&](qsizetype i, QString* text) {
      if (!text) return;
      texts[size_t(i)] = std::move(*text);
      read[size_t(i)] = 1;
    });
    for (qsizetype i = 0; i < keys.size(); ++i)
      if (read[size_t(i)])
        ahead_.insert(index_.lookup(keys[i]).toString(), std::move(texts[size_t(i)]));
  });
}

void fHash::forEachText(const QStringList& keys,
                        const std::function<void(qsizetype, QString*)>& digest, size_t step,
                        const std::function<void()>& whileWaiting) {
  // What the workers share with this thread, kept alive by whichever of them ends last: a worker
  // that starts only after the batch is done finds nothing left to take.
  struct batch {
    ~batch() {
      if (ownFolder) ::close(folder);
    }
    int folder;
    bool ownFolder = false;
    const std::function<void(qsizetype, QString*)>* digest;
    std::vector<QByteArray> names;  // empty for a key the store does not hold
    std::atomic<size_t> next{0};
    std::atomic<size_t> done{0};
    std::mutex lock;
    std::condition_variable finished;
    size_t step;
    // Takes steps of names until none is left, calling `between` (when given) after each;
    // true when it completed the batch.
    bool work(const std::function<void()>& between = {}) {
      bool last = false;
      for (size_t from; (from = next.fetch_add(step)) < names.size();) {
        const size_t to = std::min(from + step, names.size());
        for (size_t i = from; i < to; ++i) {
          QString text;
          const bool read = folder >= 0 && !names[i].isEmpty() &&
                            readText(folder, names[i].constData(), text) == 0;
          (*digest)(qsizetype(i), read ? &text : nullptr);
        }
        last = done.fetch_add(to - from) + (to - from) == names.size();
        if (between) between();
      }
      return last;
    }
  };
  auto b = std::make_shared<batch>();
  b->folder = rootFd_;
  // While this thread runs the loop the store may be opened again or closed: the workers read
  // through a handle of their own.
  if (whileWaiting && rootFd_ >= 0) {
    b->folder = ::fcntl(rootFd_, F_DUPFD_CLOEXEC, 0);
    b->ownFolder = b->folder >= 0;
  }
  b->digest = &digest;
  b->step = std::max<size_t>(step, 1);
  b->names.reserve(size_t(keys.size()));
  for (const QString& key : keys) {
    const variant name = index_.lookup(key);
    b->names.push_back(name.isNil() ? QByteArray() : name.toString().toUtf8());
  }
  const int helpers = std::min<int>(QThreadPool::globalInstance()->maxThreadCount(),
                                    int((b->names.size() + b->step - 1) / b->step) - 1);
  for (int i = 0; i < helpers; ++i) {
    QThreadPool::globalInstance()->start([b] {
      if (b->work()) {
        std::lock_guard<std::mutex> locked(b->lock);
        b->finished.notify_all();
      }
    });
  }
  b->work(whileWaiting);
  auto allDone = [&] { return b->done.load() == b->names.size(); };
  std::unique_lock<std::mutex> locked(b->lock);
  while (!b->finished.wait_for(locked, std::chrono::milliseconds(2), allDone)) {
    if (!whileWaiting) continue;
    // A worker that the system keeps waiting must not keep the loop waiting too.
    locked.unlock();
    whileWaiting();
    locked.lock();
  }
  // The folder stays open and `digest` alive while workers may still use them: this thread
  // does not return before every name is done, and a late worker takes none.
}

void fHash::set(const QString& key, const variant& value) { trySet(key, value); }

QString fHash::trySet(const QString& key, const variant& value) {
  QString why = QStringLiteral("unexpected error");
  betaStuff::guarded(
      [&] {
        const variant spelled = index_.lookup(key);
        const QString name = spelled.isNil() ? key : spelled.toString();
        why = root.isEmpty() ? QStringLiteral("the store has no folder")
                             : pathStuff::componentError(name);
        if (why.isEmpty()) {
          // A record whose text could not be made is not written: the old one stays.
          const std::optional<QString> text = SerializableStuff::trySerializeToString(value);
          if (!text) {
            why = QStringLiteral("its text could not be made");
          } else {
            why = write(name, text->toUtf8());
            if (!why.isEmpty()) storeTrouble::saveFailed(root, why);
          }
        }
        if (!why.isEmpty()) {
          report(QStringLiteral("Could not store \"%1\" in \"%2\": %3")
                     .arg(logger::peerText(key), root, why));
          return;
        }
        if (spelled.isNil()) index_.set(name, name);
        ahead_.remove(name);
      },
      key);
  return why;
}

std::unique_ptr<atomicWriter::streamedReplace> fHash::beginStreamedSet(const QString& key,
                                                                       QString& why) {
  const variant spelled = index_.lookup(key);
  const QString name = spelled.isNil() ? key : spelled.toString();
  why =
      root.isEmpty() ? QStringLiteral("the store has no folder") : pathStuff::componentError(name);
  if (why.isEmpty() && rootFd_ < 0)
    rootFd_ = ::open(rootBytes_.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (why.isEmpty() && rootFd_ < 0) why = errnoText(errno);
  std::unique_ptr<atomicWriter::streamedReplace> writer;
  if (why.isEmpty()) {
    writer = std::make_unique<atomicWriter::streamedReplace>(
        rootFd_, QByteArray(entryName(name).constData()));
    why = writer->write({});
  }
  if (why.isEmpty()) return writer;
  storeTrouble::saveFailed(root, why);
  report(
      QStringLiteral("Could not store \"%1\" in \"%2\": %3").arg(logger::peerText(key), root, why));
  return nullptr;
}

QString fHash::finishStreamedSet(const QString& key,
                                 std::unique_ptr<atomicWriter::streamedReplace> writer) {
  const variant spelled = index_.lookup(key);
  const QString name = spelled.isNil() ? key : spelled.toString();
  QString why = writer ? writer->commit() : QStringLiteral("nothing was written");
  if (!why.isEmpty()) {
    storeTrouble::saveFailed(root, why);
    report(QStringLiteral("Could not store \"%1\" in \"%2\": %3")
               .arg(logger::peerText(key), root, why));
    return why;
  }
  sync_->changed();
  if (spelled.isNil()) index_.set(name, name);
  ahead_.remove(name);
  return why;
}

int32_t fHash::len() {
  return betaStuff::guarded(betaStuff::failWith(0),
                            [&] { return static_cast<int32_t>(index_.Count()); });
}

QString fHash::nthKey(int32_t index) {
  return betaStuff::guarded(betaStuff::failWith(QString()), [&]() -> QString {
    if (index < 0 || index >= index_.Count()) return {};
    return index_.Key(index);
  });
}

void fHash::delete_(const QString& key) { tryDelete(key); }

QString fHash::tryDelete(const QString& key) {
  const variant spelled = index_.lookup(key);
  if (spelled.isNil()) return {};
  const QString name = spelled.toString();
  QString why = removeEntry(name);
  if (!why.isEmpty()) {
    report(QStringLiteral("Could not delete \"%1\" from \"%2\": %3")
               .arg(logger::peerText(name), root, why));
    return why;
  }
  index_.Remove(name);
  ahead_.remove(name);
  sync_->changed();
  for (const QString& other : shadows_.take(name)) {
    const QString otherWhy = removeEntry(other);
    if (!otherWhy.isEmpty())
      report(QStringLiteral("Could not delete \"%1\" from \"%2\": %3")
                 .arg(logger::peerText(other), root, otherWhy));
  }
  return {};
}

void fHash::clear() {
  // From the last key back, so that each removal from the index is at its end.
  for (qsizetype i = index_.Count() - 1; i >= 0; --i) tryDelete(index_.Key(i));
}

bool fHash::defined(const QString& key) {
  return betaStuff::guarded(betaStuff::failWith(false), [&] { return index_.HasKey(key); });
}

void fHash::keysAsStringList(QStringList& keys) {
  betaStuff::guarded([&] {
    const qsizetype n = index_.Count();
    keys.reserve(keys.size() + n);
    for (qsizetype i = 0; i < n; ++i) keys.append(index_.Key(i));
  });
}

variant fHash::nthValue(int32_t index) {
  return betaStuff::guarded(betaStuff::failWith(variant()), [&] { return get(nthKey(index)); });
}

void fHash::nthPair(int32_t index, QString& key, variant& value) {
  key = nthKey(index);
  value = get(key);
}

QString fHash::dumpDir(const QString& folder) {
  QString out;
  const QFileInfoList entries = QDir(folder).entryInfoList(
      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QFileInfo& entry : entries) {
    out += QLatin1Char('\r') + entry.fileName();
    if (entry.isDir() && !entry.isSymLink()) {
      out += dumpDir(entry.filePath()).replace(QLatin1String("\r"), QLatin1String("\r    "));
    } else {
      QFile file(entry.filePath());
      out += QLatin1Char('=') + (file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll())
                                                                : QStringLiteral("NIL"));
    }
  }
  return out;
}

QString fHash::dump() {
  return betaStuff::guarded(betaStuff::failWith(QString()), [&] { return dumpDir(root); });
}

void fHash::doQueue() {}

QByteArray fHash::pathBytes(const QString& name) const { return rootBytes_ + name.toUtf8(); }

fHash::entryName::entryName(const QString& name) {
  // Keys are nearly always ASCII digits, which need no conversion and no allocation; every name
  // in the index is at most maxComponentBytes long, so it fits.
  if (name.size() <= pathStuff::maxComponentBytes) {
    qsizetype i = 0;
    for (; i < name.size() && name[i].unicode() < 0x80; ++i)
      ascii_[i] = static_cast<char>(name[i].unicode());
    if (i == name.size()) {
      ascii_[i] = 0;
      return;
    }
  }
  other_ = name.toUtf8();
}

QString fHash::write(const QString& name, const QByteArray& bytes) {
  // A store opened before its folder could be had finds it now.
  if (rootFd_ < 0) rootFd_ = ::open(rootBytes_.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (rootFd_ < 0) return errnoText(errno);
  const QString why = atomicWriter::replaceAt(rootFd_, entryName(name).constData(), bytes);
  if (why.isEmpty()) sync_->changed();
  return why;
}

QString fHash::removeEntry(const QString& name) {
  const auto remove = [](int folder, const char* entry) -> QString {
    // Empty folders go too, as deleting a folder item always did.
    if (::unlinkat(folder, entry, 0) == 0 || errno == ENOENT) return {};
    if (errno == EISDIR && (::unlinkat(folder, entry, AT_REMOVEDIR) == 0 || errno == ENOENT))
      return {};
    return errnoText(errno);
  };
  if (rootFd_ >= 0) return remove(rootFd_, entryName(name).constData());
  return remove(AT_FDCWD, pathBytes(name).constData());
}

void fHash::report(const QString& text) const {
  if (auto* l = theApp().theLog) l->log(3, QStringLiteral("fHash"), text);
}

}  // namespace quillet
