#pragma once
// The message store: one file per message in the folder "messages" of the data folder, named by
// the message's identifier and holding the message as an object line with the tag "XJme". A
// one-file-per-key store that can also hand back its values as messages.
#include <sys/types.h>

#include <atomic>
#include <deque>
#include <memory>

#include "core/fHash.h"
#include "core/textSource.h"
#include "messages/XJmessage.h"
#include "messages/storedMessageFile.h"
#include "messages/storedWireSource.h"

namespace quillet {

class ZQfHash : public fHash {
 public:
  using fHash::fHash;

  // The stored message of `id`; null when the store has none, or when the file holds something
  // that is not a message (which is logged).
  std::shared_ptr<XJmessage> getM(const QString& id);
  // getM, telling a file that cannot be read (false, `message` null) from one that holds no
  // message or a key the store does not hold (true, `message` null).
  bool tryGetM(const QString& id, std::shared_ptr<XJmessage>& message);

  // A stored message's text may be of any length (an archived transcript): these read it without
  // ever building it whole.
  //
  // The stored message of `id` with every value getM gives, except a "text" that takes more than
  // kShortTextBytes in its file: that one is left out of the message and `textLeftOut` is set;
  // and except the values of keys the engine does not read past a few (storedMessageFile), kept
  // in the file too (valuesInStore). What it costs and holds does not grow with the message.
  // Null as getM.
  std::shared_ptr<XJmessage> getMHead(const QString& id, bool* textLeftOut = nullptr);
  // getMHead, telling a file that cannot be read (false, `message` null) from one that holds no
  // message or a key the store does not hold (true, `message` null), as tryGetM does.
  bool tryGetMHead(const QString& id, std::shared_ptr<XJmessage>& message,
                   bool* textLeftOut = nullptr);
  // The "text" of the stored message of `id`, a piece at a time, read through a descriptor of its
  // own: what the store does to the key afterwards changes nothing of what it gives. Null, with
  // the reason in `why`, when the store holds no such message or its file cannot be read. A
  // long text's size() is counted on a worker and waits for it (see storedTextSource).
  std::unique_ptr<textSource> textReader(const QString& id, QString* why = nullptr);

  // The file of the stored message of `id`, open for reading, for sends that stream its wire
  // form (storedWireSource); null when the store does not hold it or it cannot be opened.
  std::shared_ptr<const storedMessageBytes> openStored(const QString& id);

  // Stores a message as fHash does. One with long values, or with values kept in a stored file
  // (XJmessage::textInStore and valuesInStore, as getMHead gives a message with long values), is
  // written a piece at a time: each long value escaped a piece at a time, or its bytes copied
  // from that file, so that storing a message never makes its line whole, nor changing its other
  // values its long ones.
  QString trySet(const QString& key, const variant& value);
  void set(const QString& key, const variant& value) override;

  static constexpr qint64 kShortTextBytes = 256 * 1024;

 private:
  // The head of the stored message of `id` and its file, open (`fd`, the caller closes it; -1
  // when the store does not hold the key). False when the file cannot be read (logged).
  bool openMessage(const QString& id, storedMessageFile::head& head, int& fd);

  // What the last looks read of a few stored messages' heads, each with the identity of the file
  // it was read from: a write of the store always makes a new file, so an entry only ever stands
  // for the very file it was read from. A server's sends, retries and returns look at the same
  // message's head again and again; what a head keeps is bounded (storedMessageFile), and so is
  // all the cache holds, counted in the bytes its heads kept of their files (head::heldBytes):
  // a head larger than that is not kept at all.
  struct headCache {
    struct identity {
      dev_t device;
      ino_t inode;
      qint64 size;
      qint64 seconds;
      qint64 nanoseconds;
      bool operator==(const identity&) const = default;
    };
    struct entry {
      QString key;
      identity file;
      storedMessageFile::head head;
    };
    const entry* find(const QString& key, const identity& file) const;
    void keep(const QString& key, const identity& file, const storedMessageFile::head& head);
    static constexpr size_t kCached = 32;
    static constexpr qint64 kCachedBytes = qint64{4} << 20;
    std::deque<entry> entries;  // the newest last
    qint64 bytes = 0;           // their heads' heldBytes
  };
  headCache heads_;
  // trySet of a message written a piece at a time.
  QString setStreamed(const QString& key, const std::shared_ptr<XJmessage>& message);
  // A value written in the place of its mark in the message's line.
  struct part {
    QString mark;
    const storedText* text = nullptr;          // a text kept in the store
    const storedValues::line* line = nullptr;  // another value kept there
    std::shared_ptr<const storedMessageBytes> file;
    QString value;  // a value in memory
    qsizetype at = -1;
  };
  // A message's line made around its long values, each mark's place to get its value: written a
  // piece at a time, or copied from the file it is kept in. It holds what its parts point into.
  struct streamedLine {
    QString line;
    std::vector<part> parts;  // in the order they stand in the line
    std::shared_ptr<const storedText> text;
    std::shared_ptr<const storedValues> values;
  };
  // Makes `out` for `message`: the empty text, or why it cannot be stored (the tally's reason).
  static QString makeStreamedLine(const std::shared_ptr<XJmessage>& message, streamedLine& out);
  // Writes the line's bytes, its values in their places; stops once `cancelled` is set.
  static QString writeStreamedLine(atomicWriter::streamedReplace& writer, const streamedLine& plan,
                                   const std::atomic<bool>* cancelled = nullptr);
  static void logNotStored(const QString& key, const QString& why);
  // Where each mark stands in `line` (part::at); false unless each stands there once.
  static bool findMarks(const QString& line, std::vector<part>& parts);
  // The bytes the line of a text kept in the store takes in the file it is written to.
  static qint64 storedTextLineBytes(const storedText& kept);
  // The parts of a value: a text kept in the store with what goes before it, the bytes `begin`
  // to `end` of a stored file, a value in memory. The empty text, or why it failed.
  static QString writeStoredText(atomicWriter::streamedReplace& writer, const storedText& kept);
  static QString copyStored(atomicWriter::streamedReplace& writer, const storedMessageBytes& file,
                            qint64 begin, qint64 end);
  static QString writeInPieces(atomicWriter::streamedReplace& writer, const QString& value);

  // --- a message written off the event loop (ZQfHashBackground.cpp) -------------------------
  // A message of the largest stored form is tens of megabytes in its file: copying it there
  // again (a return's notice put before its text) takes the disk's time, which the event loop
  // must not wait for. Its bytes are written on a worker thread that does nothing but the file
  // writes it is handed; the new file takes the key's place back on this thread.
 public:
  // A write under way; dropped, it goes on (only cancel stops it).
  class backgroundSet {
   public:
    struct state;
    explicit backgroundSet(std::shared_ptr<state> s) : s_(std::move(s)) {}
    // Not wanted any more: its file never takes the key's place, and `done` is not called.
    void cancel();
    // Waits for the worker and ends the write here, now: `done` has been called when this
    // returns (unless the write was cancelled). For a quit, whose stores must be complete.
    void finishNow();

   private:
    std::shared_ptr<state> s_;
  };
  // Whether trySet writes `message` a piece at a time: it has a long value, or values that are
  // kept in a stored file.
  static bool storedInPieces(const XJmessage& message);
  // trySet of such a message with its bytes written on a worker: made as trySet makes it (the
  // same line, its long values escaped or copied from their file), while the event loop turns.
  // `done(why)` is called on this thread once the file has taken the key's place (`why` empty)
  // or could not (`why` says why; logged, and the key keeps what it had), never inside this
  // call. Null, with the reason in `why` (logged), when no write could be started. Until
  // `done`, the store gives the key's old value. Writes go one at a time, in the order asked.
  std::shared_ptr<backgroundSet> setInBackground(const QString& key,
                                                 const std::shared_ptr<XJmessage>& message,
                                                 std::function<void(const QString& why)> done,
                                                 QString& why);
  // Writes still under way are cancelled and waited for.
  ~ZQfHash() override;

 private:
  struct backgroundWriters;
  std::shared_ptr<backgroundWriters> background_;
};

}  // namespace quillet
