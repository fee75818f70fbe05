/*
 * Accepts or refuses a user name whole, but filters other peer text into a fresh string, keeping
 * what is allowed in its order; the functions share no state.
 */
#include "core/nameRules.h"

namespace quillet::nameRules {

namespace {

bool isAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool isControl(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

}  // namespace

bool isValidUserName(QStringView name) {
  // The UTF-16 length can stand for bytes here, because the loop below refuses every unit outside
  // ASCII.
  if (name.isEmpty() || name.size() > maxUserNameBytes) return false;
  // "alpha " would be listed as a second "alpha".
  if (name.front() == u' ' || name.back() == u' ') return false;
  for (QChar ch : name) {
    const char16_t c = ch.unicode();
    const bool allowed = isAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u',' || c == u'.' ||
                         c == u' ' || c == u'\'' || c == u'-';
    if (!allowed) return false;
  }
  return true;
}

QString cutPeerField(QStringView text, qsizetype limit) {
  QString out;
  qsizetype characters = 0;
  for (qsizetype i = 0; i < text.size() && characters < limit;) {
    const QChar ch = text[i];
    // A pair is copied whole and counts once: with limit 2, three such characters (six units) give
    // two (four units).
    if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      out += text.mid(i, 2);
      ++characters;
      i += 2;
      continue;
    }
    ++i;
    // A dropped unit uses up none of the limit, so "a\tb" with limit 2 gives "ab".
    if (ch.isSurrogate() || isControl(ch.unicode())) continue;
    out += ch;
    ++characters;
  }
  return out;
}

QString cutPeerFlags(QStringView flags) {
  QString out;
  for (QChar ch : flags) {
    if (out.size() >= maxPeerFlags) break;
    if (isAsciiLetter(ch.unicode())) out += ch;
  }
  return out;
}

}  // namespace quillet::nameRules
