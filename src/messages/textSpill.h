#pragma once
// Received text kept in order: the newest of it in memory, at most memoryLimit characters, and
// the older part in a file of the program's own, so that the program's memory stays flat however
// much arrives, while saving, printing and archiving still give all of it. The transcript keeps
// its text out of view in one, and each open alert window its conversation.
//
// The file is made at the first text past the bound, exclusively and never through a link, mode
// 0600; text only ever goes at its end (UTF-8), and it is read back whole through the same open
// file only when all the text is asked for. A write that fails, or that would leave the disk less
// than attachmentsStuff::minFreeBytes free (the floor received attachments keep), loses nothing:
// the text stays in memory, written on a later append once the file takes it again, and the
// failure is told once (`trouble`) until a write succeeds. Memory is then bounded only by what
// arrives, so the application asks `anyOverflowing` before it takes received text, and refuses it
// (its writer sends again later) while any store holds more in memory than its bound. Emptying it
// empties the file; the file is removed when the store goes, unless it holds text that could not
// be stored elsewhere (keepFileWhenGone), or readers handed the text still need it
// (readersHoldFile). Without a file name everything stays in memory.
// Event-loop thread only.
#include <QString>
#include <deque>
#include <functional>
#include <memory>

#include "core/textSource.h"
#include "messages/attachmentsStuff.h"
#include "messages/fileDescriptor.h"

namespace quillet {

class textSpill {
 public:
  // `file`: where the text beyond the bound goes; empty keeps all of it in memory.
  explicit textSpill(QString file = QString());
  ~textSpill();
  textSpill(const textSpill&) = delete;
  textSpill& operator=(const textSpill&) = delete;

  // Adds `text` after all before it; past the bound, the oldest text in memory goes to the file.
  void append(const QString& text);
  // The characters held, in memory and in the file; reads nothing.
  qsizetype size() const { return fileChars + carried.size() + memoryChars; }
  qsizetype inMemory() const { return memoryChars; }
  bool isEmpty() const { return size() == 0; }
  // All of it, the file's part first, with room for `more` characters after it. Reads the file
  // whole: for saving, printing and archiving, never for work done per arriving message. When
  // the file cannot be read back whole, `failure` (if given) gets what went wrong, and the text
  // lacks what could not be read: never to be kept or shown as if it were all.
  QString text(qsizetype more = 0, QString* failure = nullptr) const;
  // The same, appended to `whole` (which the caller may have made room in).
  void appendTo(QString& whole, QString* failure = nullptr) const;
  // All the text held now, from its start, a piece at a time. The reader has a handle of its own
  // on the file and its own share of what is in memory, so what is appended, cleared or removed
  // afterwards changes nothing of what it gives; it outlives the store.
  std::unique_ptr<textSource> reader() const;
  // A reader of the UTF-8 file `path` (a store's file kept by an earlier run), read as the
  // stores read theirs. Its size() is the file's bytes, which no text in it exceeds, since the
  // whole file is not read to count its characters. A file that cannot be opened reads nothing
  // and says why.
  static std::unique_ptr<textSource> fileReader(const QString& path);
  // Forgets all of it, the file's part included.
  void clear();
  // Writes all that memory holds to the file, the disk's floor notwithstanding (what memory holds
  // is bounded, and it is text that would otherwise be lost): only a failure to make or write the
  // file stops it, and then `failure` (if given) says why and the file holds what went before.
  // A lone first half of a character at the very end stays in memory. False without a file name.
  // `sync`: on the disk before it returns (once, after the last of many calls).
  bool writeAllToFile(QString* failure = nullptr, bool sync = true);
  // From now on the file stays where it is when the store is emptied or goes (for a later run to
  // take up); emptied, the store then cannot make its file again.
  void keepFileWhenGone() { keepFile = true; }
  // Set before the file is made: readers of this store's text (and their copies) keep the file
  // where it is, when the store is emptied or goes, until the last of them goes, so that text
  // handed on stays on the disk until whoever took it lets its reader go. Emptied, the store
  // then cannot make its file again while they keep it.
  bool readersHoldFile = false;
  // Characters of the text, from its start, that are in the file.
  qsizetype inFile() const { return fileChars; }
  const QString& fileName() const { return file; }
  // Whether this store holds more than its bound in memory because its file does not take it.
  bool overflowing() const { return !file.isEmpty() && memoryChars > memoryLimit; }
  // Whether any store of the program's is overflowing now. Each one that is tries its file again
  // first, so that the answer changes as soon as the disk has room again; nothing is read or
  // written while none overflows.
  static bool anyOverflowing();
  // Why the stores overflow: their disk is full (or below the floor), or a file could not be
  // made or written for another reason (its name taken, no permission); none while none does.
  enum class overflow { none, diskFull, fileUnusable };
  static overflow overflowKind();

  // The most characters kept in memory: 16 Mi characters, 32 MiB.
  static constexpr qsizetype kMemoryLimit = 16 * 1024 * 1024;
  qsizetype memoryLimit = kMemoryLimit;
  // Told what failed when the file cannot be made, written or read, once until a write succeeds
  // again.
  std::function<void(const QString& failure)> trouble;
  // The free bytes of the file's folder, asked before each write.
  attachmentsStuff::freeSpaceProbe freeBytes = attachmentsStuff::freeBytesOf;

 private:
  // Writes the oldest piece in memory at the file's end; false when it stays in memory.
  // `keepFloor`: not when that would leave the disk less than its floor free.
  bool writeOldest(bool keepFloor = true);
  // Removes the file, when it is still this store's, and forgets its text.
  void dropFile();
  void fail(const QString& failure, overflow kind = overflow::none) const;
  // Writes the oldest pieces to the file while more than the bound is in memory.
  void spillPastBound();

  QString file;
  fileDescriptor out;  // open from the first write on
  std::deque<QString> memory;
  qsizetype memoryChars = 0;
  qsizetype fileChars = 0;  // characters in the file's first fileBytes bytes
  qint64 fileBytes = 0;
  // The first half of a character written in two halves (a surrogate pair) whose second half has
  // not gone to the file yet: UTF-8 takes the character whole.
  QString carried;
  mutable bool failing = false;
  mutable QString lastFailure;
  bool keepFile = false;
  class fileHold;
  std::shared_ptr<fileHold> hold;         // with readersHoldFile, from the file's making on
  mutable overflow why = overflow::none;  // of the last failure to write
};

}  // namespace quillet
