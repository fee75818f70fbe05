#pragma once
// The writer of a store's folder: replaces files whole and atomically (atomicWriter), has every
// change flushed to the disk in the background (backgroundSync), and saves the file system work
// of replacing a file.
//
// Replacing a file by renaming a new one over it frees the old file, and on some file systems a
// freed file is dear: ext4 without a journal discards its blocks at once and, for a while,
// passes over recently freed inodes each time it makes a file. So the old file is not freed:
// it is swapped with the new one (renameat2 RENAME_EXCHANGE) and kept under a temporary's name,
// and a later write fills it in place of making a new temporary. An old file is only taken
// again once a flush that began after the swap has finished: until the swap is on the disk,
// writing into the old file could, after a power cut, show other contents under the old name.
// Only plain files of our own with no other link are swapped and reused; anything else is
// replaced as atomicWriter::replaceAt does. The kept files are removed when the writer goes (and
// as temporaries when the folder is next opened), at most `spareLimit` are kept.
//
// The writer runs on one thread; its flush runs on a worker (see backgroundSync).
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <deque>

#include "core/atomicWriter.h"
#include "core/backgroundSync.h"

namespace quillet {

class folderWriter {
 public:
  static constexpr int spareLimit = 64;

  // A writer of the folder at `folderPath`, whose descriptor each call gives.
  explicit folderWriter(const QByteArray& folderPath);
  // Removes the kept files through `folderFd` (when >= 0).
  void close(int folderFd);
  ~folderWriter() = default;
  folderWriter(const folderWriter&) = delete;
  folderWriter& operator=(const folderWriter&) = delete;

  // Makes `bytes` the whole contents of the file `name` of the folder `folderFd`, mode 0600, as
  // atomicWriter::replaceAt; the empty text on success, else the reason. `isNew` says that the
  // caller holds no file of that name, which saves looking for an old file to keep (a file there
  // all the same is replaced as always).
  QString replace(int folderFd, const char* name, QByteArrayView bytes, bool isNew = false);
  // Something else in the folder changed (a file was removed): have it flushed.
  void changed() { sync_.changed(); }
  // Waits up to `ms` milliseconds for the flushes to end; true when none runs.
  bool waitUntilFlushed(int ms) const { return sync_.waitUntilIdle(ms); }
  // The number of old files kept for reuse.
  int spares() const { return static_cast<int>(spares_.size()); }

 private:
  struct spare {
    atomicWriter::temporaryName name;
    uint64_t change;  // reusable once the flush has covered this change
  };
  // Opens a kept file that may be filled again, or returns -1 (dropping kept files that can not).
  int takeSpare(int folderFd, atomicWriter::temporaryName& name);

  backgroundSync sync_;
  std::deque<spare> spares_;
  bool canExchange_ = true;  // false once the file system refused a swap
};

}  // namespace quillet
