#pragma once
// Replacing a small file whole, atomically, without the cost of a flush to the disk: the new
// contents go to a temporary file of the same folder (made exclusively, mode 0600), which is
// then renamed over the file. Whoever reads the file sees the old contents or the new, never a
// mix; a crash of the program, a full disk or any other failure leaves the old file as it was and
// no temporary behind. Nothing here waits for the disk: the data is as safe as the page cache
// until the file system writes it out, which backgroundSync hurries along.
//
// The file that a new one replaces is let go on a worker thread: its storage is freed when its
// last reference goes, and on a file system that discards freed blocks at once that waits for
// the device, for milliseconds.
//
// Everything works relative to an open folder descriptor (O_PATH is enough), so that the file
// system looks up one name, not a whole path. The temporaries are hidden names of one pattern
// (isTemporaryName), so that a folder's owner can recognise and remove one left by a power cut.
#include <QByteArrayView>
#include <QString>

namespace quillet::atomicWriter {

// Makes `bytes` the whole contents of the file `name` (one name, no "/") in the folder
// `folderFd` (or in the working folder with AT_FDCWD), with mode 0600 when the process's umask
// allows it. The empty text on success, else the reason; on failure the old file is untouched
// and the temporary is gone.
QString replaceAt(int folderFd, const char* name, QByteArrayView bytes);

// True for the names replaceAt gives its temporaries.
bool isTemporaryName(QByteArrayView name);

// A file made anew a piece at a time, which takes the place of the file `name` of the folder
// only once all of it is written (commit): whoever reads the file meanwhile sees the old one. A
// failure, or the writer going uncommitted, leaves the old file and no temporary behind. Holds a
// handle of its own on the folder.
class streamedReplace {
 public:
  streamedReplace(int folderFd, QByteArray name);
  ~streamedReplace();
  streamedReplace(const streamedReplace&) = delete;
  streamedReplace& operator=(const streamedReplace&) = delete;

  // Adds `bytes` at the end; the empty text on success, else the reason (and every later call
  // fails with it).
  QString write(QByteArrayView bytes);
  // Puts the file in the place of `name`; the empty text on success, else the reason.
  QString commit();
  qint64 written() const { return bytes; }
  // Why the writer cannot go on (the temporary could not be made, a write failed); empty while
  // it can.
  const QString& failure() const { return failed; }

 private:
  void abandon();

  int folder = -1;
  int fd = -1;
  QByteArray name;
  char temporary[64] = {};
  qint64 bytes = 0;
  QString failed;
};

// Closes `fd` on a worker thread. For the last descriptor of a file that was removed or replaced,
// whose closing frees its storage; the caller must not use `fd` again.
void closeInBackground(int fd);

}  // namespace quillet::atomicWriter
