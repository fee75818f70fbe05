/*
 * Writes one received bundle at a time into a new file. After bundleBegin creates it, bundleWrite
 * and bundleSkip move forward through it, and bundleEnd closes it and wraps its path in a
 * fileItem. An open file_ marks a bundle in progress, while path_ outlasts the closing, so
 * bundleDiscard can also delete a bundle already finished. The steps that return text return the
 * empty one on success.
 */
#include "messages/bundleFileSink.h"

#include <fcntl.h>

#include <QFileInfo>

#include "core/appContext.h"
#include "core/logger.h"
#include "messages/attachmentsStuff.h"
#include "messages/bundleRemoval.h"

namespace quillet {

// The lambda reads attachmentsFolder_ when called, not here, so it may be set up before that
// member is.
bundleFileSink::bundleFileSink(QString attachmentsFolder)
    : freeBytes(attachmentsStuff::freeBytesOf),
      newBundlePath(
          [this] { return attachmentsStuff::XJNmakeAttachmentsFile(attachmentsFolder_); }),
      attachmentsFolder_(std::move(attachmentsFolder)) {}

bundleFileSink::~bundleFileSink() { close(); }

void bundleFileSink::close() {
  shared_.reset();
  if (file_.isOpen()) file_.close();
}

QString bundleFileSink::bundleBegin(int64_t length) {
  // A bundle finished earlier belongs to its message now; only its name is forgotten.
  close();
  // Cleared before the checks below, so a discard after a refused begin cannot delete the previous
  // bundle.
  path_.clear();
  const QString path = newBundlePath ? newBundlePath() : QString();
  if (path.isEmpty()) return QStringLiteral("no attachments folder");
  if (!attachmentsStuff::leavesRoomFor(freeBytes, QFileInfo(path).absolutePath(), length))
    return QStringLiteral("not enough disk space for attachments");
  file_.setFileName(path);
  // NewOnly creates with O_EXCL: an existing file or link of that name is never written through.
  if (!file_.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner))
    return QStringLiteral("unable to create the attachments file: ") + file_.errorString();
  // Set only once the file is created: a discard after a failed open must not delete a file that
  // was already there.
  path_ = path;
  return QString();
}

QString bundleFileSink::bundleWrite(const QByteArray& bytes) {
  if (!file_.isOpen()) return QStringLiteral("no attachments file is open");
  if (file_.write(bytes) != bytes.size())
    return QStringLiteral("unable to write attachments: ") + file_.errorString();
  return QString();
}

std::shared_ptr<fileItem> bundleFileSink::bundleEnd(QString& error) {
  if (!file_.isOpen()) {
    error = QStringLiteral("no attachments file is open");
    return nullptr;
  }
  // QFile::close ignores errors of its own flush, so the result is taken first.
  const bool flushed = file_.flush();
  close();
  if (!flushed || file_.error() != QFileDevice::NoError) {
    error = QStringLiteral("unable to write attachments: ") + file_.errorString();
    return nullptr;
  }
  return std::make_shared<fileItem>(path_);
}

std::shared_ptr<const fileDescriptor> bundleFileSink::bundleFile() {
  if (!file_.isOpen()) return nullptr;
  if (!shared_) {
    // A separate descriptor stays usable by its holders after file_ closes. An invalid one is not
    // kept, so the next call tries again.
    auto fd = std::make_shared<fileDescriptor>(::fcntl(file_.handle(), F_DUPFD_CLOEXEC, 0));
    if (fd->valid()) shared_ = std::move(fd);
  }
  return shared_;
}

// Counts from the current position: at 4096, skipping 1000 puts the next write at 5096.
QString bundleFileSink::bundleSkip(int64_t n) {
  if (!file_.isOpen()) return QStringLiteral("no attachments file is open");
  // Past the end is fine: the bytes between are there already, or will be.
  if (!file_.seek(file_.pos() + n))
    return QStringLiteral("unable to write attachments: ") + file_.errorString();
  return QString();
}

void bundleFileSink::bundleDiscard() {
  close();
  if (!path_.isEmpty()) {
    const QString error = bundleRemoval::deleteBundle(path_, attachmentsFolder_);
    if (!error.isEmpty())
      if (auto* log = theApp().theLog)
        log->log(3, QStringLiteral("bundleFileSink"),
                 QStringLiteral("Unable to delete attachments: ") + error);
  }
  path_.clear();
}

}  // namespace quillet
