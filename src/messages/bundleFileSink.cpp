#include "messages/bundleFileSink.h"

#include <QFileInfo>
#include <QStorageInfo>

namespace quillet {

bundleFileSink::bundleFileSink(std::function<QString()> newBundlePath)
    : freeBytes([](const QString& folder) { return QStorageInfo(folder).bytesAvailable(); }),
      newBundlePath_(std::move(newBundlePath)) {}

bundleFileSink::~bundleFileSink() {
  if (file_.isOpen()) file_.close();
}

QString bundleFileSink::bundleBegin(int64_t length) {
  // A bundle finished earlier belongs to its message now; only its name is forgotten.
  if (file_.isOpen()) file_.close();
  path_.clear();
  const QString path = newBundlePath_ ? newBundlePath_() : QString();
  if (path.isEmpty()) return QStringLiteral("no attachments folder");
  if (freeBytes(QFileInfo(path).absolutePath()) - length < kMinFreeBytes)
    return QStringLiteral("not enough disk space for attachments");
  file_.setFileName(path);
  // NewOnly creates with O_EXCL: an existing file or link of that name is never written through.
  if (!file_.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner))
    return QStringLiteral("unable to create the attachments file: ") + file_.errorString();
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
  const bool flushed = file_.flush();
  file_.close();
  if (!flushed || file_.error() != QFileDevice::NoError) {
    error = QStringLiteral("unable to write attachments: ") + file_.errorString();
    return nullptr;
  }
  return std::make_shared<fileItem>(path_);
}

void bundleFileSink::bundleDiscard() {
  if (file_.isOpen()) file_.close();
  if (!path_.isEmpty()) QFile::remove(path_);
  path_.clear();
}

}  // namespace quillet
