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
// A small file (limits::wholeFile) is read and decoded whole, exactly as the store's getM reads
// it. A longer one is read forward a window at a time, keeping each value it meets; a "text"
// whose value passes limits::shortText in the file is left out. Once such a text is met and more
// than a value's most (limits::mostValue) and a window lie after it, that much of the file's end
// is read from a boundary of the escaping found in it and parsed from there to the final ".":
// when the line that runs into that stretch from before it takes more of it than any value but
// the text may take, it is the text's line (a message holds each key once), the whole pairs after
// it are the rest of the message, and the middle of the file is never read. Where that does not
// fit (the file does not end as a message does, a key there is another "text"), the forward
// reading goes on through the text, skipping it, memory bounded all the same. A value other than
// "text" longer than limits::mostValue makes the file one that cannot be read, rather than one
// given with a value missing.
#include <QString>
#include <memory>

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
  };

  // The sizes the reading works with; tests make them small to reach every edge cheaply.
  struct limits {
    qint64 wholeFile = qint64{2} << 20;  // a file read whole, as getM reads it
    qint64 window = qint64{1} << 20;     // what is read at a time
    qint64 shortText = 256 * 1024;       // a "text" longer than this in the file is left out
    // A value other than "text" takes at most this in the file (a peer's value line of 16 MiB,
    // its backslashes doubled once more), all of them at most mostKept.
    qint64 mostValue = qint64{32} << 20;
    qint64 mostKept = qint64{64} << 20;
  };

  // Reads the file open at `fd`; false, with the reason in `why`, when it cannot be read.
  static bool read(int fd, head& out, QString& why);
  static bool read(int fd, head& out, QString& why, const limits& sizes);
  // The same for the file at `path`.
  static bool readPath(const QString& path, head& out, QString& why);

  // The bytes a "text" value's line takes in the file: its kind letter and the text escaped
  // twice, in UTF-8. Counted without making the escaped text.
  static qint64 storedTextBytes(QStringView text);
};

}  // namespace quillet
