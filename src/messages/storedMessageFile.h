#pragma once
// Reads a message store's file (see ZQfHash) without making its text whole: an archived
// transcript's message can hold a text of a gigabyte, and every other value is wanted far more
// often than that text.
//
// The file is one line, "oXJme." and the message's storage form escaped by CRLFstuff, then CR LF.
// The storage form is pairs of lines, key and value, ended by the line "."; the "text" value is
// a typed string, so its characters are escaped twice in the file. A separator of the storage
// form is, in the file, a backslash and "n" where the backslashes before them are even in number.
//
// A small file, one in which nothing can be left out (limits::wholeFile and below every edge of
// the rule below), is read and decoded whole, exactly as the store's getM reads it. A longer one
// is read forward a window at a time, each line judged by one rule (keeping): a "text" longer in
// the file than limits::shortText (or past all that is kept) is left out; another value of a key
// the messaging engine does not read (valueLeftOut) is kept only while all such values kept stay
// within limits::fewKept, and each within shortText, else left out too, so that what a head holds
// does not grow with the message; the values the engine reads are kept, each at most a value's most
// (limits::mostValue) and all that are kept at most limits::mostKept, else the file is one that
// cannot be read, rather than one given with a value missing. A value left out is read through
// without keeping it; its place in the file is given instead.
//
// Once a long text is met and more than a value's most and a window lie after it, that much of
// the file's end is read from a boundary of the escaping found in it and parsed from there to
// the final ".": when the line that runs into that stretch from before it takes more of it than
// any value but the text may take, it is the text's line (a message holds each key once), the
// whole pairs after it are the rest of the message, judged by the same rule, and the middle of
// the file is never read. Where that does not fit (the file does not end as a message does, a
// key there is another "text"), the forward reading goes on through the text, skipping it,
// memory bounded all the same. The limits follow from what a peer may send
// (XJmessageWireReader), and the store writes no message that its reading would not take back:
// its tally follows the same rule, line by line, before the message is taken.
#include <QString>
#include <memory>
#include <vector>

#include "messages/XJmessageWireReader.h"

namespace quillet {

class XJmessage;

class storedMessageFile {
 public:
  struct head {
    // The message, with every value but a long "text"; null when the file holds no message
    // (what getM gives then).
    std::shared_ptr<XJmessage> message;
    // Whether a "text" was left out; its characters, escaped twice, are the file's bytes from
    // textBegin to textEnd (after the value's kind letter "s").
    bool textLeftOut = false;
    qint64 textBegin = 0;
    qint64 textEnd = 0;
    // The other values left out of `message` for their length (valueLeftOut): each one's line as
    // the file holds it, its kind letter and text escaped once more, from begin to end.
    struct leftOut {
      QString key;
      qint64 begin = 0;
      qint64 end = 0;
    };
    std::vector<leftOut> valuesLeftOut;
    // About what the head holds in memory: the bytes in the file of every key line it read and of
    // every value it keeps (a file read whole: all of it).
    qint64 heldBytes = 0;
  };

  // Whether a value of `key` may be left out of the head (see keeping): any but the ones the
  // messaging engine reads of a stored message (the first pairs, the attachments, the route) and
  // the text, which has a rule of its own. Only a peer's values are ever so many or so long
  // ("note" of 16 MiB, say); read whole for each look at the head, they would cost what the whole
  // message costs.
  static bool valueLeftOut(QStringView key);

  // A peer's value line of n bytes takes at most 5/2 n in the file (and a few bytes to spare).
  // The line is a kind letter and a text escaped once, in which "\\a" stands for those two
  // characters; the store escapes the backslash twice more: 5 bytes for 2. A last lone backslash
  // takes 4 for 1, which the kind letter's 1 for 1 makes up for. A value of UTF-8 that is not
  // valid grows further (a byte that is not UTF-8 becomes a character of 3 bytes): the store
  // refuses such a message rather than write what it could not read.
  static constexpr qint64 kMostValueBytes = qint64{XJmessageWireReader::kMaxValue} * 5 / 2 + 8;
  // What this program adds to a peer's values before it stores the message: a server's own
  // "forward" (up to 10,000 names, each with its server's), its road ("Mreceived"), the ids
  // ("idorig"), the hop count; and a short text that arrived in another encoding than UTF-8,
  // which takes more in UTF-8.
  static constexpr qint64 kAddedBytes = qint64{2} << 20;
  // The longest key line the reading takes (a peer's is 256 bytes at most).
  static constexpr qint64 kMostKeyBytes = qint64{64} << 10;

  // The sizes the reading works with; tests make them small to reach every edge cheaply.
  struct limits {
    // A file read whole, as getM reads it, when no line of it could be left out or refused.
    qint64 wholeFile = qint64{2} << 20;
    qint64 window = qint64{1} << 20;  // what is read at a time
    qint64 shortText = 256 * 1024;    // a "text" longer than this in the file is left out
    // A value other than "text" takes at most this in the file, all that are kept (a long
    // "text" is not) at most mostKept.
    qint64 mostValue = kMostValueBytes;
    qint64 mostKept = XJmessageWireReader::kMaxValues * 5 / 2 + kAddedBytes;
    // The values the engine does not read that a head keeps, all together, in the file; a peer's
    // few short ones ("subject", the names it was sent to) fit well within it.
    qint64 fewKept = 256 * 1024;
  };

  // The one rule by which the reading keeps a line of the file, leaves it out or cannot read the
  // file, and by which the store's tally judges each line before it writes the message. A line's
  // verdict goes from keep to leave out to refuse as it grows, never back: the reading tells it
  // while the line is still coming in, and gives the verdict the tally gave to its whole length.
  class keeping {
   public:
    enum class verdict { keep, leaveOut, refuse };
    enum class kind {
      text,      // the "text": left out when long (or past all kept), never refused for it
      leavable,  // a value the engine does not read (valueLeftOut): left out past a few
      read,      // a value the engine reads: kept, or the file cannot be read
    };
    static kind kindOf(QStringView key);

    explicit keeping(const limits& sizes) : sizes_(sizes) {}
    // A key line of `bytes` in the file (the line "." that ends the message among them): kept, or
    // refused.
    verdict keyLine(qint64 bytes) const;
    // A value line of `bytes` in the file (its kind letter and text, escaped as the file holds
    // them) under a key of kind `k`, after the values taken before it.
    verdict valueLine(kind k, qint64 bytes) const;
    // Counts a value line that was kept.
    void take(kind k, qint64 bytes);
    const limits& sizes() const { return sizes_; }

   private:
    limits sizes_;
    qint64 kept_ = 0;      // the bytes of every value kept
    qint64 leavable_ = 0;  // of those, the values the engine does not read
  };

  // Whether the file of a message reads back, told a pair at a time as the message's storage
  // form is made (XJmessage keeps one while it makes that form for a store): each line judged
  // by the reading's own rule (keeping). A long "text" is not read for it.
  class tally {
   public:
    tally();  // the store's own limits
    explicit tally(const limits& sizes);
    // One pair of the storage form, its key line and its value line. False once the file
    // would not read back; why() says why.
    bool add(QStringView key, QStringView value);
    // The same for a value whose line takes `valueBytes` in the file, given without it (one the
    // store writes in its place a piece at a time, or copies from a stored file).
    bool add(QStringView key, qint64 valueBytes);
    // The storage form's end, its line ".", which the reading holds to them too.
    bool end();
    const QString& why() const { return why_; }

   private:
    bool refuse(const QString& why);

    keeping rule_;
    QString why_;
  };

  // Reads the file open at `fd`; false, with the reason in `why`, when it cannot be read.
  static bool read(int fd, head& out, QString& why);
  static bool read(int fd, head& out, QString& why, const limits& sizes);
  // The same for the file at `path`.
  static bool readPath(const QString& path, head& out, QString& why);

  // The bytes a "text" value's line takes in the file: its kind letter and the text escaped
  // twice, in UTF-8. Counted without making the escaped text.
  static qint64 storedTextBytes(QStringView text);
  // The bytes a line of the storage form takes in the file: escaped once more, in UTF-8.
  static qint64 storedLineBytes(QStringView line);
};

}  // namespace quillet
