#pragma once
// The log's file: lines are added at its end, one write each, and the file is cut back only now
// and then. Once the file holds more than `limit` characters, the next line replaces it whole
// (atomicWriter) by its last `keep` characters and that line, so the file stays within `limit`
// plus one line. A line never waits for the disk: it is in the kernel's hands when add returns,
// so a crash of the program loses none, and backgroundSync brings it to the disk soon after.
//
// The file may be changed by others between lines (emptied, rewritten, replaced or removed): every
// add looks at the file it holds (one fstat), counts again what it no longer knows and opens the
// file anew when its name now leads elsewhere. Between lines it holds the file open, and the
// folder with it. Characters are code points of UTF-8; a byte that is not valid UTF-8 counts with
// the character before it. Everything runs on one thread, but the flush.
#include <QByteArray>
#include <QString>
#include <memory>

#include "core/backgroundSync.h"

namespace quillet {

class logFile {
 public:
  logFile(const QString& path, qsizetype limit, qsizetype keep);
  ~logFile();
  logFile(const logFile&) = delete;
  logFile& operator=(const logFile&) = delete;

  const QString& path() const { return path_; }

  // Adds `line` (its line end included) at the end of the file, making the file (mode 0600)
  // when it is missing. False when the line could not be written; the file then holds what it
  // held before. A file that exists but cannot be opened for reading and writing is left alone.
  bool add(const QByteArray& line);

 private:
  // Opens the folder and the file in it; openFile the file alone, in the folder held.
  bool open();
  bool openFile();
  void close();
  // What the file holds now, from its current size: false when it cannot be read.
  bool recount(qint64 size);
  bool append(const QByteArray& line, qint64 size);
  bool cut(const QByteArray& line, qint64 size);

  QString path_;
  QByteArray folder_;  // the file's folder as the file system spells it
  QByteArray name_;    // the file's name in it
  qsizetype limit_;
  qsizetype keep_;
  int folderFd_ = -1;         // O_PATH
  int fd_ = -1;               // the file, read and append
  qint64 knownSize_ = -1;     // the size at which characters_ was counted
  qsizetype characters_ = 0;  // in the first knownSize_ bytes; past limit_ when only that is known
  std::unique_ptr<backgroundSync> sync_;
};

}  // namespace quillet
