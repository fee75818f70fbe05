#include "transport/helloPacket.h"

#include "core/nameRules.h"

namespace quillet {

namespace {
constexpr char crlf[] = "\r\n";
}

helloPacket helloPacket::build(const QString& name, const QString& platform, const QString& version,
                               const QString& flags) {
  helloPacket p;
  for (const QString* field : {&name, &platform, &version, &flags}) {
    p.packet += field->toUtf8();
    p.packet += crlf;
  }
  return p;
}

helloPacket::helloPacket(const QByteArray& text) : packet(text) {
  // Only the first four pieces matter, so the rest of a long text is never split.
  QByteArray pieces[4];
  qsizetype from = 0;
  for (int i = 0; i < 4; ++i) {
    const qsizetype end = text.indexOf(crlf, from);
    if (end < 0) {
      // The text after the last CR LF is a piece only when it is not empty, and only the
      // fourth piece may be such a last one.
      if (i < 3 || from == text.size()) return;
      pieces[i] = text.mid(from);
      break;
    }
    pieces[i] = text.mid(from, end - from);
    from = end + 2;
  }
  const QString theName = QString::fromUtf8(pieces[0]);
  if (!nameRules::isValidUserName(theName)) return;
  name = theName;
  platform = nameRules::cutPeerField(QString::fromUtf8(pieces[1]));
  version = nameRules::cutPeerField(QString::fromUtf8(pieces[2]));
  flags = nameRules::cutPeerFlags(QString::fromUtf8(pieces[3]));
  isValid = true;
}

}  // namespace quillet
