#pragma once
// A long "text" of a stored message (see storedMessageFile), read a piece at a time from the
// bytes of its file that hold it escaped twice, through a descriptor of its own: the store may
// replace or remove the file meanwhile and this reader gives what the file held when it was
// opened.
//
// size(). Counting the characters means reading every byte of the text, which for an archived
// transcript of a gigabyte takes longer than the event loop may be held. The count therefore
// runs on a worker thread of its own from the moment the reader is made (bounded memory, its
// own read position); size() waits for it. Ask it off the loop, or late enough that it is done,
// or use storedBytes() (known at once, never less than size()) where a bound is enough.
// next() reads about as many bytes as it gives characters, so a piece costs what its size does.
// Event-loop thread only, but for the count's worker.
#include <QByteArray>
#include <QString>
#include <memory>

#include "core/textSource.h"

namespace quillet {

class storedTextSource : public textSource {
 public:
  // The text escaped twice in the bytes `begin` to `end` of the file open at `fd` (taken, and
  // closed with the last reader made from it); `name` says which message in a failure.
  storedTextSource(int fd, qint64 begin, qint64 end, QString name);
  ~storedTextSource() override;

  qsizetype size() const override;
  QString next(qsizetype most) override;
  QString failure() const override { return lost; }
  std::unique_ptr<textSource> rest() const override;

  // The bytes the text takes in the file: no text there is longer in characters.
  qint64 storedBytes() const;

  // Undoes the escaping of the stores on bytes given in any parts: a backslash that ends a part
  // waits for the next. Works on UTF-8 bytes as the escaping does on characters (the bytes it
  // looks at are ASCII, never part of a longer character).
  struct unescaper {
    bool pending = false;
    void feed(const char* in, qsizetype n, QByteArray& out);
    void finish(QByteArray& out);
  };

  struct shared;

 private:
  storedTextSource() = default;
  // Reads and decodes the next bytes of the file; false once they are all read or a read failed.
  bool readMore(qsizetype atLeast);

  std::shared_ptr<shared> file;
  qint64 at = 0;       // the next byte of the file to read
  unescaper outer;     // the store's escaping of the line
  unescaper inner;     // the value's own escaping
  QByteArray partial;  // the start of a character whose end is not read yet
  QString ready;       // decoded, not yet given
  bool ended = false;
  qsizetype given = 0;        // characters given by this reader and the ones it was made from
  qsizetype givenBefore = 0;  // of those, given before this reader was made
  QString lost;
};

}  // namespace quillet
