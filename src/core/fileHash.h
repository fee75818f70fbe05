#pragma once
// An in-memory dictionary kept whole in one settings file: `load` reads the file into it,
// `save` writes all of it back. Every settings store of the program is one, and so are the
// destination list and its companions.
//
// The file is the hash text of hashStuff (key line, typed value line, each ending in CR LF) in
// UTF-8, or that text enciphered by passwordCipher. It is replaced atomically (atomicWriter: a
// temporary of its folder renamed over it), so a crash or a full disk leaves the previous file
// whole; a new file is made with mode 0600. A save does not wait for the disk, which a busy one
// would make the event loop do for a good part of a second: a flush of the folder's file system
// follows on a worker thread (backgroundSync), as for the message store. A save that fails is
// logged at level 3 and leaves the dictionary as it is; the next save tries again.
//
// Changes made while a save runs (by whatever the save calls back into) are queued and replayed
// in order once the file is written, and a save asked for meanwhile makes the running save write
// once more. Until the replay, readers see the dictionary without the queued changes.
//
// Main thread only. Holds no open file between calls.
#include <QString>
#include <deque>
#include <memory>

#include "core/aHash.h"
#include "core/atomicWriter.h"
#include "core/backgroundSync.h"

namespace quillet {

class fileHash : public aHash {
 public:
  // The password of enciphered stores unless their owner says otherwise. The identity store
  // reads its password from a setting whose default is this same text.
  static constexpr const char* defaultStorePassword = "inkwell";

  // Keeps `file` (a path); reads nothing until `load`. `fileType` names the document type a new
  // file is given on systems that have such types; on ours it is kept for the record only.
  explicit fileHash(const QString& file, const QString& fileType = QStringLiteral("????"));
  ~fileHash() override;
  fileHash(const fileHash&) = delete;
  fileHash& operator=(const fileHash&) = delete;

  // Reads the file's pairs into the dictionary through the object's own `set` (so a settings
  // store tells its clients). Keys the file lacks keep their values. A missing file changes
  // nothing; one that cannot be read changes nothing and is logged, and one cut short gives the
  // pairs before the cut. Either is set aside under a new name (storeTrouble), so that the next
  // save writes a new file beside it; when it cannot be moved, the store never writes over it.
  virtual void load();
  // Writes the whole dictionary to the file (see above).
  virtual void save();
  // As save and load, in the enciphered form, with `storePassword`. A file that does not
  // decipher (another password, altered, or not enciphered at all) is treated like one that
  // cannot be read: nothing is loaded, and it is logged.
  void saveEncrypted();
  void loadEncrypted();

  // While a save runs these only queue; otherwise they change the dictionary at once.
  void set(const QString& key, const variant& value) override;
  void delete_(const QString& key) override;
  void clear() override;

  const QString& file() const { return file_; }

  QString storePassword = QString::fromLatin1(defaultStorePassword);

 protected:
  // For a store that learns its file later (a settings store finds its folder first).
  fileHash() = default;
  void setFile(const QString& file, const QString& fileType);

  // Opens `file` for replacing, or gives null when it cannot (after logging why). The file is
  // not touched until the writer is committed.
  virtual std::unique_ptr<atomicWriter::streamedReplace> openForSave(const QString& file,
                                                                     const QString& fileType);
  // Replays the changes queued during a save, oldest first, including any queued meanwhile.
  void doQueue();

  bool saving() const { return amSaving; }

  QString fileType;

 private:
  struct queuedChange {
    enum class kind { set, delete_, clear } what;
    QString key;
    variant value;
  };

  void saveAs(bool encrypted);
  void writeOnce(bool encrypted);
  void loadFrom(bool encrypted);
  void setAside(const QString& reason);

  QString file_;
  std::deque<queuedChange> commandQueue;
  bool amSaving = false;
  bool needSave = false;
  bool damagedInPlace = false;            // the file could not be read nor moved aside
  std::unique_ptr<backgroundSync> sync_;  // of the file's folder, made at the first save
};

}  // namespace quillet
