#pragma once
// The escaping that turns a multi-line text into one line of the typed-string format and back.
// Encoding doubles every backslash and turns each CR LF pair into a backslash and "n"; a lone CR
// or LF is kept. Decoding turns "\\" into one backslash and "\n" into CR LF and keeps every other
// character, a backslash before anything else (or at the end) included. Decoding undoes encoding
// for every text. Backslash, CR, LF and "n" are single UTF-16 units that never occur inside a
// surrogate pair, so working on the units gives the same result as working on UTF-8 bytes.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace quillet::CRLFstuff {

QString CRLFencoder(const QString& text);
QString CRLFdecoder(const QString& text);
// The same over a part of a longer text, so that readers need not copy the part first.
QString CRLFdecoder(QStringView text);
// Decodes the `length` units at `text` where they are (decoding never lengthens a text) and
// gives the decoded length; nothing past it is meaningful.
qsizetype CRLFdecodeInPlace(QChar* text, qsizetype length);

// The shortest escaping of the same text: a backslash of the text is doubled only where a lone
// one would be read as an escape's start (before a backslash, an "n" or a CR LF's "\n"). Whatever
// escaping a line came with, it is never longer this way, while CRLFencoder may make it half as
// long again ("\a", which decodes to itself, becomes "\\a"); CRLFdecoder reads both alike. Fed
// the bytes (UTF-8) of an escaped text in any parts; the bytes it looks at are ASCII, never part
// of a longer character.
struct shortEscaper {
  void feed(const char* in, qsizetype n, QByteArray& out);
  // The escaped text ended: what waited for the next byte goes out.
  void finish(QByteArray& out);

  bool escape = false;     // a backslash read whose escape is not known yet
  bool backslash = false;  // a backslash of the text, its form waiting for what follows
};
// shortEscaper over one whole escaped text.
QByteArray shortEscapes(QByteArrayView escaped);

}  // namespace quillet::CRLFstuff
