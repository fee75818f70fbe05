/*
 * Cuts texts into pieces that can each be converted alone. `pieceEnd` keeps surrogate pairs and CR
 * LF together within one string, and `joinedSource` does so for a CR LF split over two parts by
 * carrying the CR in `heldCR`. Its `rest` and `utf8Size` start from that CR and from `current`,
 * the part being read.
 */
#include "core/textSource.h"

#include <algorithm>
#include <utility>

namespace quillet {

qsizetype textSource::pieceEnd(QStringView text, qsizetype from, qsizetype most) {
  most = std::max<qsizetype>(most, 2);
  qsizetype end = std::min(text.size(), from + most);
  if (end >= text.size()) return text.size();
  if (end > from && text[end - 1].isHighSurrogate()) --end;
  // With "ab\r\n" and `most` 3 the end falls between CR and LF, so it moves back to 2 and the
  // piece is "ab".
  if (end > from && text[end - 1] == u'\r' && text[end] == u'\n') --end;
  // A piece of two characters that could end nowhere (a CR before an LF) takes both.
  if (end == from) end = std::min(text.size(), from + 2);
  return end;
}

qint64 textSource::utf8Length(QStringView text) {
  qint64 bytes = 0;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    // U+20AC takes 3 bytes; a surrogate pair counts 2 + 2, the 4 bytes of its character.
    bytes += u < 0x80 ? 1 : (u < 0x800 || c.isSurrogate()) ? 2 : 3;
  }
  return bytes;
}

QString stringSource::next(qsizetype most) {
  if (at >= text.size()) return QString();
  const qsizetype end = pieceEnd(text, at, most);
  // The whole text in one piece is the text itself, shared.
  QString piece = at == 0 && end == text.size() ? text : text.mid(at, end - at);
  at = end;
  return piece;
}

std::unique_ptr<textSource> stringSource::rest() const {
  return std::make_unique<stringSource>(text, at);
}

joinedSource::joinedSource(std::vector<std::unique_ptr<textSource>> parts)
    : parts(std::move(parts)) {}

void joinedSource::add(std::unique_ptr<textSource> part) {
  if (part) parts.push_back(std::move(part));
}

void joinedSource::add(QString text) {
  if (!text.isEmpty()) parts.push_back(std::make_unique<stringSource>(std::move(text)));
}

qsizetype joinedSource::size() const {
  qsizetype all = 0;
  for (const auto& part : parts) all += part->size();
  return all;
}

QString joinedSource::next(qsizetype most) {
  while (current < parts.size()) {
    // While a CR is held one character less is asked, leaving room to put it in front.
    QString piece = parts[current]->next(std::max<qsizetype>(most - heldCR.size(), 2));
    if (piece.isEmpty()) {
      ++current;
      continue;
    }
    if (!heldCR.isEmpty()) piece.prepend(std::exchange(heldCR, QString()));
    // Only a part's last piece can end in a CR whose LF is in the next part; the CR waits for
    // it, unless nothing follows.
    if (piece.back() == u'\r' && piece.size() > 1) {
      // A part ending in "ab\r" gives "ab" now; the CR then leads the next piece, before its LF if
      // there is one.
      heldCR = QStringLiteral("\r");
      piece.chop(1);
    } else if (piece.back() == u'\r') {
      heldCR = piece;
      continue;
    }
    return piece;
  }
  // A last CR goes out alone, and the call after that gives the empty text.
  return std::exchange(heldCR, QString());
}

std::unique_ptr<textSource> joinedSource::rest() const {
  auto copy = std::make_unique<joinedSource>();
  // The parts have already moved past this CR, so the copy must begin with it.
  copy->add(heldCR);
  for (size_t i = current; i < parts.size(); ++i) copy->add(parts[i]->rest());
  return copy;
}

qint64 joinedSource::utf8Size() const {
  qint64 bytes = heldCR.size();
  for (size_t i = current; i < parts.size(); ++i) {
    const qint64 part = parts[i]->utf8Size();
    if (part < 0) return -1;
    bytes += part;
  }
  return bytes;
}

QString joinedSource::failure() const {
  QStringList lost;
  // Parts already passed are asked too, since a failed one is left behind like a finished one.
  for (const auto& part : parts)
    if (QString why = part->failure(); !why.isEmpty()) lost.append(why);
  return lost.join(QStringLiteral("; "));
}

}  // namespace quillet
