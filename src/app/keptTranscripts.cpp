#include "app/keptTranscripts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThreadPool>
#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "app/storageFolder.h"
#include "core/appContext.h"
#include "core/betaStuff.h"
#include "core/logger.h"
#include "messages/messageIdGenerator.h"

namespace quillet {

namespace {

const QString kFrom = QStringLiteral(" from");
const QString kArchive = QStringLiteral(" archive");

std::string pathOf(const QString& file) { return QFile::encodeName(file).toStdString(); }

// The size of a regular file at `file`, never through a link; -1 for anything else or nothing.
qint64 regularSize(const QString& file) {
  struct stat s {};
  if (::lstat(QFile::encodeName(file).constData(), &s) != 0 || !S_ISREG(s.st_mode)) return -1;
  return s.st_size;
}

bool isFree(const QString& file) {
  struct stat s {};
  return ::lstat(QFile::encodeName(file).constData(), &s) != 0 && errno == ENOENT;
}

// The number after `prefix` and a blank in `name`; -1 when `name` is no such name.
qint64 numberAfter(const QString& name, const QString& prefix) {
  if (!name.startsWith(prefix + u' ')) return -1;
  bool ok = false;
  const QString digits = name.mid(prefix.size() + 1);
  const qint64 n = digits.toLongLong(&ok);
  return ok && !digits.isEmpty() && digits.front().isDigit() ? n : -1;
}

void removeName(const QString& file) {
  // The name itself goes, never what a link there points at.
  std::error_code ignored;
  std::filesystem::remove(pathOf(file), ignored);
}

void logLine(int level, const QString& text) {
  if (auto* log = theApp().theLog) log->log(level, QStringLiteral("archive"), text);
}

}  // namespace

keptTranscripts::keptTranscripts(QString dataFolder) : folder(std::move(dataFolder)) {
  look.setSingleShot(true);
  QObject::connect(&look, &QTimer::timeout, betaStuff::guardedSlot([this] { lookAgain(); }));
}

void keptTranscripts::setAside() {
  const QDir dir(folder);
  const QString kept = QString::fromLatin1(keptName);
  const QString conversation = QString::fromLatin1(storageFolder::alertConversationName);
  const QString transcript = QString::fromLatin1(storageFolder::transcriptOutOfViewName);
  std::vector<std::pair<qint64, QString>> earlier;
  QStringList conversations;
  const bool transcriptLeft = !isFree(dir.filePath(transcript));
  for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    if (const qint64 n = numberAfter(name, kept); n >= 0)
      earlier.emplace_back(n, dir.filePath(name));
    else if (numberAfter(name, conversation) >= 0)
      conversations << name;
  }
  // Those set aside by an earlier start first, in the order they were.
  std::sort(earlier.begin(), earlier.end());
  for (const auto& [n, file] : earlier)
    if (regularSize(file) >= 0) files << file;
  if (transcriptLeft) {
    moveAside(transcript, true);
  } else {
    // What was beside a text that is not there.
    removeName(dir.filePath(transcript + kFrom));
    removeName(dir.filePath(transcript + kArchive));
  }
  for (const QString& name : conversations) moveAside(name, false);
}

void keptTranscripts::moveAside(const QString& name, bool withBeside) {
  const QDir dir(folder);
  const QString file = dir.filePath(name);
  const qint64 size = regularSize(file);
  if (size <= 0) {
    // Nothing to keep; nor in anything but a file of ours (a link there goes, never what it
    // points at).
    removeName(file);
    if (withBeside) {
      removeName(file + kFrom);
      removeName(file + kArchive);
    }
    return;
  }
  QString aside;
  for (int n = 1; n < 100'000 && aside.isEmpty(); ++n) {
    const QString candidate = dir.filePath(QStringLiteral("%1 %2").arg(keptName).arg(n));
    if (isFree(candidate) && isFree(candidate + kFrom) && isFree(candidate + kArchive))
      aside = candidate;
  }
  std::error_code error;
  if (!aside.isEmpty()) std::filesystem::rename(pathOf(file), pathOf(aside), error);
  if (aside.isEmpty() || error) {
    // Left where it is: better a name this run cannot use than text lost.
    logLine(1, QStringLiteral("Received text left by an earlier run stays in \"%1\": it could "
                              "not be set aside (%2)")
                   .arg(file, error ? QString::fromStdString(error.message())
                                    : QStringLiteral("no free name")));
    return;
  }
  if (withBeside)
    for (const QString& beside : {kFrom, kArchive})
      if (regularSize(file + beside) >= 0)
        std::filesystem::rename(pathOf(file + beside), pathOf(aside + beside), error);
  files << aside;
  logLine(3, QStringLiteral("Received text left by an earlier run is kept as \"%1\" until it is "
                            "archived")
                 .arg(aside));
}

void keptTranscripts::start(archiver archiveWith) {
  archive = std::move(archiveWith);
  next();
}

void keptTranscripts::lookAgain() { next(); }

void keptTranscripts::next() {
  if (archiving || !archive) return;
  while (!files.isEmpty() && regularSize(files.front()) < 0) files.removeFirst();
  if (files.isEmpty()) return;
  const QString file = files.front();
  if (freeBytes(folder) < regularSize(file) + attachmentsStuff::minFreeBytes) {
    if (!toldWaiting) {
      toldWaiting = true;
      logLine(2, QStringLiteral("\"%1\" waits for room on the disk to be archived").arg(file));
      if (tell)
        tell(QStringLiteral("A transcript kept from an earlier run waits to be archived."),
             QStringLiteral("The disk has not enough room for its archive now. It is archived as "
                            "soon as there is room; until then it stays where it is."));
    }
    look.start(lookAgainMilliseconds);
    return;
  }
  QString from, archived;
  QFile names(file + kFrom);
  if (names.open(QIODevice::ReadOnly)) from = QString::fromUtf8(names.read(1024)).trimmed();
  QFile ids(file + kArchive);
  if (ids.open(QIODevice::ReadOnly)) archived = QString::fromUtf8(ids.read(64)).trimmed();
  if (!messageIdGenerator::isValidId(archived)) archived.clear();
  archiving = true;
  const std::weak_ptr<bool> living = alive;
  auto once = std::make_shared<bool>(false);
  archive(file, from, archived, [this, living, once, file](const QString& failure) {
    if (living.expired() || *once) return;
    *once = true;
    stored(file, failure);
  });
}

void keptTranscripts::flushOnWorker(const QString& folder, std::function<void()> then) {
  const QByteArray path = QFile::encodeName(folder);
  QThreadPool::globalInstance()->start([path, then = std::move(then)]() mutable {
    // A flush that fails leaves the archive as the store left it: the disk is failing, and
    // keeping the file would not make the archive any safer.
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      ::syncfs(fd);
      ::close(fd);
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(then), Qt::QueuedConnection);
  });
}

void keptTranscripts::stored(const QString& file, const QString& failure) {
  files.removeOne(file);
  if (failure.isEmpty()) {
    // The store's own flush runs on a worker, some time after: until the archive is on the
    // disk, a crash or a power cut could lose it, and the file is all that would be left.
    const std::weak_ptr<bool> living = alive;
    flushDisk(folder, [this, living, file] {
      if (!living.expired()) betaStuff::guarded([&] { removeStored(file); });
    });
    return;
  }
  archiving = false;
  logLine(1, QStringLiteral("\"%1\" could not be archived (%2): it stays for the next start")
                 .arg(file, logger::peerText(failure)));
  // The next one on a later turn: the archive that ended may still be unwinding.
  QTimer::singleShot(0, &look, betaStuff::guardedSlot([this] { next(); }));
}

void keptTranscripts::removeStored(const QString& file) {
  archiving = false;
  removeName(file);
  removeName(file + kFrom);
  removeName(file + kArchive);
  logLine(3, QStringLiteral("\"%1\" is archived").arg(file));
  if (tell)
    tell(QStringLiteral("A transcript kept from an earlier run is now in the archive (folder "
                        "In)."),
         QString());
  QTimer::singleShot(0, &look, betaStuff::guardedSlot([this] { next(); }));
}

}  // namespace quillet
