#pragma once
// The value line of a message's "text" as it arrives, decoded piece by piece, so that a text of
// many megabytes costs the turn that completes it no more than its last piece. The value is a
// typed line: "s" and the text with its line breaks escaped (CRLFstuff), in UTF-8. Each piece
// is turned into text and unescaped as it comes; the bytes are kept as well, because the
// message may name another encoding after its text (its "encoding" key), and a value of another
// type than "s" is left to the ordinary reading.
//
// The text equals QString::fromUtf8 of the whole value, unescaped: pieces are cut only before a
// byte that begins a character (and never before a byte order mark, which fromUtf8 drops at the
// start of what it is given), so no character is split. In text that is not UTF-8 the number of
// replacement characters may differ from a decoding of the whole.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

#include "core/pagesAhead.h"

namespace quillet {

class streamedText {
 public:
  // `longest`: the most bytes the value may have.
  explicit streamedText(qsizetype longest) : longest_(longest) {}
  // The next bytes of the value line (without its CR LF).
  void append(QByteArrayView bytes);
  // Every byte of the value so far.
  const QByteArray& bytes() const { return bytes_; }
  qsizetype size() const { return bytes_.size(); }
  // The room made present ahead of the writing, memory held besides the value's bytes.
  qsizetype heldAhead() const { return bytesAhead_.ahead() + textAhead_.ahead(); }
  // The whole value has come: its text when it is a string value ("s" or "S"), else nothing.
  std::optional<QString> finish();

 private:
  // Decodes bytes_ from decoded_ up to `end`, which starts a character.
  void decodeUpTo(qsizetype end);

  qsizetype longest_;
  QByteArray bytes_;
  qsizetype decoded_ = 1;  // the type letter is not text
  QString text_;
  // The room of a long text is made present ahead of the decoding, off the event loop.
  pagesAhead bytesAhead_;
  pagesAhead textAhead_;
  bool pendingBackslash_ = false;  // the last piece ended in a backslash not yet unescaped
};

}  // namespace quillet
