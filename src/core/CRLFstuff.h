#pragma once
// The escaping that turns a multi-line text into one line of the typed-string format and back.
// Encoding doubles every backslash and turns each CR LF pair into a backslash and "n"; a lone CR
// or LF is kept. Decoding turns "\\" into one backslash and "\n" into CR LF and keeps every other
// character, a backslash before anything else (or at the end) included. Decoding undoes encoding
// for every text. Backslash, CR, LF and "n" are single UTF-16 units that never occur inside a
// surrogate pair, so working on the units gives the same result as working on UTF-8 bytes.
#include <QString>

namespace quillet::CRLFstuff {

QString CRLFencoder(const QString& text);
QString CRLFdecoder(const QString& text);
// The same over a part of a longer text, so that readers need not copy the part first.
QString CRLFdecoder(QStringView text);
// Decodes the `length` units at `text` where they are (decoding never lengthens a text) and
// gives the decoded length; nothing past it is meaningful.
qsizetype CRLFdecodeInPlace(QChar* text, qsizetype length);

}  // namespace quillet::CRLFstuff
