// The phonetic key: a variant of the Metaphone rules in which TH is written O, CH at the start
// before a vowel is K, and the key has no length limit. Keys are only compared with each other.
#include "spelling/SpellerCorrectionEngine.h"

namespace quillet {

namespace {

bool isVowel(char16_t c) { return c == u'A' || c == u'E' || c == u'I' || c == u'O' || c == u'U'; }
// The terminating 0 ends the set, so the 0 that stands for a missing letter never matches and the
// rules may test neighbours past the end of the word.
bool isOneOf(char16_t c, const char16_t* set) {
  for (; *set; ++set)
    if (c == *set) return true;
  return false;
}

}  // namespace

// Builds the key in one pass: each letter, judged with the one before it and the two after it,
// adds its code or nothing.
QString SpellerCorrectionEngine::metaphone(QStringView word) {
  QString upper;
  upper.reserve(word.size());
  for (QChar c : word) upper.append(c.toUpper());
  const QStringView original(upper);
  // The edits go to u while `original` still views the unchanged upper, so the WH test below also
  // sees the word as written.
  QString u = upper;
  for (const char16_t* silent : {u"PN", u"AE", u"KN", u"GN", u"WR"}) {
    if (original.startsWith(QStringView(silent))) {
      // Only the first letter goes: KNIFE becomes NIFE, with the key NF.
      u.remove(0, 1);
      break;
    }
  }
  if (!word.isEmpty() && word.front().toUpper() == QLatin1Char('X')) u[0] = QLatin1Char('S');
  if (original.startsWith(u"WH")) u = QLatin1Char('W') + u.mid(2);

  const int n = int(u.size());
  // Letters by 1-based position; outside 1 to n there is no letter (0).
  auto at = [&u, n](int i) -> char16_t { return i >= 1 && i <= n ? u.at(i - 1).unicode() : 0; };
  const char16_t* frontVowels = u"EIY";
  QString key;
  for (int i = 1; i <= n; ++i) {
    const char16_t c = at(i), p = at(i - 1), x = at(i + 1), y = at(i + 2);
    // A doubled letter counts once. C is exempt because its two places can sound different: ACCEPT
    // gives K, then S, for AKSPT.
    if (i >= 2 && c == p && c != u'C') continue;
    if (i == 1 && isVowel(c)) key += QChar(c);
    switch (c) {
      case u'B':
        if (!(i == n && p == u'M')) key += u'B';
        break;
      case u'C':
        if (i >= 2 && p == u'S' && i + 1 <= n && isOneOf(x, frontVowels)) {
        } else if (i + 2 <= n && x == u'I' && y == u'A') {
          key += u'X';
        } else if (i < n && isOneOf(x, frontVowels)) {
          key += u'S';
        } else if (i >= 2 && i < n && x == u'H' && p == u'S') {
          key += u'K';
        } else if (i < n && x == u'H') {
          key += (i == 1 && n >= 3 && isVowel(y)) ? u'K' : u'X';
        } else {
          key += u'K';
        }
        break;
      // The J covers the whole DGE, and the G rule then skips its G: EDGE is EJ.
      case u'D':
        key += (i + 2 <= n && x == u'G' && isOneOf(y, frontVowels)) ? u'J' : u'T';
        break;
      case u'G': {
        // Silent in GH without a vowel after it (NIGHT is NT), in a final GN or GNED (SIGN is SN,
        // SIGNED is SNT), and in DGE, DGI and DGY.
        const bool silent = (i < n && x == u'H' && !isVowel(y)) ||
                            (i >= 2 && x == u'N' &&
                             (i + 1 == n || (i + 3 == n && y == u'E' && at(i + 3) == u'D'))) ||
                            (i >= 2 && i + 1 <= n && p == u'D' && isOneOf(x, frontVowels));
        if (!silent) key += (i < n && isOneOf(x, frontVowels)) ? u'J' : u'K';
        break;
      }
      case u'H':
        if (i < n && (i == 1 || !isOneOf(p, u"CSPTG")) && isVowel(x)) key += u'H';
        break;
      case u'F':
      case u'J':
      case u'L':
      case u'M':
      case u'N':
      case u'R':
        key += QChar(c);
        break;
      case u'K':
        if (!(i >= 2 && p == u'C')) key += u'K';
        break;
      case u'P':
        key += (i < n && x == u'H') ? u'F' : u'P';
        break;
      case u'Q':
        key += u'K';
        break;
      case u'S':
        if (i >= 2 && i + 2 <= n && x == u'I' && (y == u'O' || y == u'A'))
          key += u'X';
        else
          key += (i < n && x == u'H') ? u'X' : u'S';
        break;
      case u'T':
        if (i >= 2 && i + 2 <= n && x == u'I' && (y == u'O' || y == u'A'))
          key += u'X';
        else if (i < n && x == u'H')
          key += u'O';
        else if (!(x == u'C' && y == u'H'))
          key += u'T';
        break;
      case u'V':
        key += u'F';
        break;
      case u'W':
      case u'Y':
        if (i < n && isVowel(x)) key += QChar(c);
        break;
      case u'X':
        key += u"KS";
        break;
      case u'Z':
        key += u'S';
        break;
      // Vowels after the first letter, apostrophes and letters outside A to Z add nothing.
      default:
        break;
    }
  }
  return key;
}

}  // namespace quillet
