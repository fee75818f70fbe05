#pragma once
// The wire form of a stored message (XJmessage.h), made a piece at a time from the store's file:
// a message a server passes on may hold values of 16 MiB each, and a send that built it whole for
// each recipient, retry and return would hold the event loop and the memory of the copies.
//
// The file is the line "oXJme." and the storage form escaped once more (see storedMessageFile).
// The pairs go out in the file's order, as buildEncodedMessage sends them: a bundle pair as its
// counted block (the bundle itself is streamed by the sender from its file), every typed value
// with its escapes made as short as they read back the same (CRLFstuff::shortEscaper), so that
// what a peer sent is never longer when passed on; every other value as it is stored.
//
// One source is one send's: it reads the file through the descriptor it is given, at a position
// of its own, so several sends of one message share the descriptor, and a file the store replaces
// or removes meanwhile gives what it held when it was opened. Event-loop thread only.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

#include "core/CRLFstuff.h"
#include "messages/fileDescriptor.h"

namespace quillet {

class fileItem;

// A stored message's file, open for reading, shared by the sends that stream from it.
struct storedMessageBytes {
  fileDescriptor fd;
  qint64 size = 0;
  QString id;  // for failures
};

class storedWireSource {
 public:
  // What a send writes next.
  struct piece {
    QByteArray text;                 // bytes of the wire form
    std::shared_ptr<fileItem> file;  // or a bundle whose `fileLength` bytes go next
    int64_t fileLength = 0;
    bool end = false;  // the message ended ("." CR LF was given before)
  };

  explicit storedWireSource(std::shared_ptr<const storedMessageBytes> file);

  // The next piece: text of at most about `most` bytes, a bundle, or the end. False, with the
  // reason in failure(), when the file cannot be read or does not hold a whole message.
  bool next(qsizetype most, piece& out);
  const QString& failure() const { return failed; }

 private:
  enum class value { plain, typed, bundle, skipped };

  bool fail(const QString& why);
  // Reads the next part of the file and turns it into wire bytes until `most` are ready, a
  // bundle is due or the message ended.
  bool readMore(qsizetype most);
  // Takes the file's bytes `in` until a bundle is due or the message ended: how many it took,
  // or -1 on a fault.
  qsizetype take(const char* in, qsizetype n);
  // Bytes of the storage form, within a line.
  bool storageBytes(const char* in, qsizetype n);
  // A line of the storage form ended.
  bool lineEnded();

  std::shared_ptr<const storedMessageBytes> file;
  qint64 at = 0;  // the next byte of the file to read
  bool prefixRead = false;
  bool ended = false;       // "." was given
  bool lineEscape = false;  // the file's own escaping: a backslash whose escape is not read yet
  bool pendingCR = false;   // a CR of the file that may end its line
  bool inKey = true;
  QByteArray key;  // the key line being read
  value form = value::plain;
  QByteArray bundlePath;  // the value of a bundle pair
  CRLFstuff::shortEscaper escaper;
  QByteArray ready;  // wire bytes not yet given
  std::shared_ptr<fileItem> bundle;
  int64_t bundleLength = 0;
  QString failed;
};

}  // namespace quillet
