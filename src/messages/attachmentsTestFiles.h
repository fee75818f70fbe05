#pragma once
// For tests only: small trees of files made and compared, and a recorder of alerts.
#include <sys/stat.h>
#include <utime.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <map>
#include <ostream>
#include <utility>

#include "core/testFiles.h"
#include "messages/attachmentsStuff.h"

// Readable failures: texts and bytes as they are.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
  *os << '"' << bytes.left(200).toStdString() << (bytes.size() > 200 ? "...\"" : "\"");
}

namespace quillet::attachmentsTest {

using testFiles::readFile;
using testFiles::writeFile;

// Sets the modification date, in Unix seconds.
inline void setModified(const QString& path, int64_t unixSeconds) {
  struct utimbuf times {
    static_cast<time_t>(unixSeconds), static_cast<time_t>(unixSeconds)
  };
  ::utime(QFile::encodeName(path).constData(), &times);
}

// What a tree holds, by path relative to its root: "d" for a folder, else the file's bytes;
// with `withModes` the mode and modification date are appended.
inline std::map<QString, QByteArray> snapshot(const QString& root, bool withModes = false) {
  std::map<QString, QByteArray> items;
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    QByteArray value = S_ISDIR(st.st_mode)   ? QByteArray("d")
                       : S_ISLNK(st.st_mode) ? QByteArray("link")
                                             : readFile(path);
    if (withModes)
      value += " mode=" + QByteArray::number(st.st_mode & 07777, 8) +
               " mtime=" + QByteArray::number(static_cast<qint64>(st.st_mtime));
    items[QDir(root).relativeFilePath(path)] = value;
  }
  return items;
}

// Collects the alerts shown while it lives.
class alertRecorder {
 public:
  QStringList alerts;
  alertRecorder()
      : previous(attachmentsStuff::setAlertHook(
            [this](int32_t, const QString& message) { alerts << message; })) {}
  ~alertRecorder() { attachmentsStuff::setAlertHook(std::move(previous)); }
  alertRecorder(const alertRecorder&) = delete;
  alertRecorder& operator=(const alertRecorder&) = delete;

 private:
  attachmentsStuff::alertHook previous;
};

}  // namespace quillet::attachmentsTest
