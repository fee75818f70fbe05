#pragma once
// A dictionary that lives on disk: one folder, one file per key. The file is named by the key and
// holds the value's typed line and CR LF (SerializableStuff::serializeToString) in UTF-8, nothing
// else. The message and envelope stores use it so that a store of thousands of records is never
// read or written whole.
//
// Keys. Keys compare without regard to letter case, like every dictionary here, while the file
// system does not: the spelling under which a key was first stored names its file, and every
// later spelling of the same key reaches that file. Setting "ABC" and then "abc" rewrites the
// file "ABC"; after the key is deleted, the next spelling set names the new file. Only a key that
// is a safe single file name (pathStuff::componentError) is ever turned into a path; any other
// is refused with an error and its value is not stored.
//
// The index. The store reads the folder's entries once, when it is opened (init), sorted by name,
// and from then on keeps that list in step with every set and delete: len, nthKey, defined and
// the walks never list the folder again, and get of a key that is not in the index answers nil
// without touching the disk. Keys set afterwards follow in the order they were first set. Every
// entry counts, whatever it is: a hidden file that a desktop drops in folders or a sub-folder is
// a key like any other; readers that walk the keys skip such names themselves. Because the index
// is the store's own, one folder must have one fHash at a time (the program runs once per user).
// Two entries whose names differ only in letter case (made by something else) are one key: the
// name that sorts first is its file, the other is set aside, logged, and removed with the key.
//
// Writes. Every value file is written whole and atomically (atomicWriter: a new temporary file of
// the folder, mode 0600, renamed over the key's file), so a crash or a full disk leaves the old
// value intact. A write does not wait for the disk: after each change a flush of the folder's file
// system runs on a worker thread (backgroundSync), so a crash of the program loses nothing and a
// power cut at most the changes of the last moment. A temporary left by a power cut is removed
// when the folder is next read and never becomes a key. A write that fails is logged at level 3
// and the index is not changed; trySet and tryDelete also return the reason. A record whose text
// could not be made is not written, and its key keeps the file it had. The folder itself is made
// 0700 when it is missing. A read that fails is logged too, and tryGet tells it from a key the
// store does not hold.
//
// Unexpected runtime errors (real bugs) inside an operation go to betaStuff::betaException with
// the operation's place text ("fHash.get", "fHash.set:key<key>", ...). Everything runs on the
// event-loop thread but the flush. Between operations the store holds no open file, only a handle
// on its folder (O_PATH) through which it looks names up and writes.
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "core/Dictionary.h"
#include "core/atomicWriter.h"
#include "core/backgroundSync.h"
#include "core/hash.h"

namespace quillet {

class fHash : public hash {
 public:
  // Opens the store over the folder `root`, making it when it does not exist, and reads its
  // entries. `creator` and `fileType` are the Macintosh codes of old; they are kept but mean
  // nothing here (the messenger gives empty ones).
  explicit fHash(const QString& root, const QString& creator = {}, const QString& fileType = {});
  ~fHash() override;
  fHash(const fHash&) = delete;
  fHash& operator=(const fHash&) = delete;

  // Makes the folder when it is missing and reads its entries into the index afresh.
  virtual void init();

  // The value in the key's file; nil for a key the store does not hold and for a file that cannot
  // be read. Only the file's first line counts.
  variant get(const QString& key) override;
  // get, telling a file that cannot be read (logged) from a key the store does not hold: false
  // then, true otherwise. A file removed behind the store's back counts as not held.
  bool tryGet(const QString& key, variant& value) override;
  // Writes the value's line to the key's file at once; a failure is logged (see trySet).
  void set(const QString& key, const variant& value) override;
  int32_t len() override;
  // The key at `index`, counting from 0; the empty text outside 0 to len() - 1.
  QString nthKey(int32_t index) override;
  // Deletes the key's file; a key the store does not hold is no error.
  void delete_(const QString& key) override;
  // Deletes every entry of the folder. An entry that cannot be deleted (a sub-folder that is not
  // empty, say) is logged and stays.
  void clear() override;
  bool defined(const QString& key) override;
  void keysAsStringList(QStringList& keys) override;
  variant nthValue(int32_t index) override;
  void nthPair(int32_t index, QString& key, variant& value) override;

  // A listing of `folder` and its sub-folders for diagnostics: for each entry, CR and its name;
  // for a file "=" and its contents (or "NIL" when it cannot be read); for a sub-folder its own
  // listing with every CR followed by four spaces.
  virtual QString dumpDir(const QString& folder);
  virtual QString dump();
  // Nothing to do: every change is written at once.
  virtual void doQueue();

  // set and delete_ with the outcome as a value: the empty text on success, else the reason
  // (already logged). On failure the store and its index are as they were; a value whose text
  // could not be made (a record that failed to write itself) is such a failure.
  QString trySet(const QString& key, const variant& value);
  QString tryDelete(const QString& key);

  const QString& rootPath() const { return root; }

  // A value too long to make whole in memory, written a piece at a time: the key's typed line and
  // its CR LF, in UTF-8, go to the writer, which takes the place of the key's file only at
  // finishStreamedSet (until then a get finds the old value). Null, with the reason in `why`,
  // when the key cannot be a file's name or no file can be made. The store must outlive it.
  std::unique_ptr<atomicWriter::streamedReplace> beginStreamedSet(const QString& key, QString& why);
  // Puts the written value in place: the empty text on success, else the reason (logged, and the
  // old value stays).
  QString finishStreamedSet(const QString& key,
                            std::unique_ptr<atomicWriter::streamedReplace> writer);

  // Reads the files of `keys` at once, on worker threads as well as this one, for the get calls
  // that follow: a walk over many keys then pays the file system's calls for a batch in parallel
  // instead of one key after another. A get of a key read ahead takes its text from here (once);
  // a set or delete of the key, or the next readAhead, drops what was read. Waits until every file
  // is read; nothing of the store is touched off this thread but the folder's files.
  void readAhead(const QStringList& keys);

  // Reads the files of `keys` as readAhead does, on worker threads as well as this one, and hands
  // each text to `digest` on the thread that read it: digest(i, text) for keys[i], with a null
  // text when the store does not hold the key or its file does not read. Returns when every key
  // is done; `digest` must only read what is shared and write what is its key's own. Workers
  // take `step` keys at a time: fewer for a digest that costs more than the read. This thread
  // calls `whileWaiting` (when given) after each step it takes, and every few milliseconds once
  // it has nothing left to take until the workers are done: anything `digest` uses must then
  // stay as it is.
  void forEachText(const QStringList& keys,
                   const std::function<void(qsizetype index, QString* text)>& digest,
                   size_t step = 64, const std::function<void()>& whileWaiting = {});

 protected:
  QString root;
  QString creator;
  QString fileType;

  // The key's file opened for reading (O_RDONLY, never blocking on a pipe), for a store that
  // reads a value a part at a time: the descriptor, or -1 with `error` set (ENOENT for a key the
  // store does not hold). The caller closes it.
  int openValue(const QString& key, int& error) const;

 private:
  QByteArray pathBytes(const QString& name) const;
  // A name of the index as the file system spells it, as a C string.
  class entryName {
   public:
    explicit entryName(const QString& name);
    const char* constData() const { return other_.isNull() ? ascii_ : other_.constData(); }

   private:
    char ascii_[256];
    QByteArray other_;
  };
  // Replaces the file `name` of the folder with `bytes`; the empty text on success, else why.
  QString write(const QString& name, const QByteArray& bytes);
  // Removes the entry `name` from the folder; the empty text when it is gone (or was already).
  QString removeEntry(const QString& name);
  void report(const QString& text) const;

  // The keys: each entry's name under itself, so that a lookup by any spelling of a key gives
  // the name of its file.
  Dictionary index_;
  // Texts read ahead by readAhead and not yet taken by get (name -> text).
  QHash<QString, QString> ahead_;
  // Other spellings of a key found on disk when the folder was read (key name -> names).
  QHash<QString, QStringList> shadows_;
  QByteArray rootBytes_;  // root as the file system spells it, with a trailing "/"
  int rootFd_ = -1;       // the folder, opened for looking names up in it; -1 when missing
  std::unique_ptr<backgroundSync> sync_;  // brings the folder's changes to the disk
};

}  // namespace quillet
