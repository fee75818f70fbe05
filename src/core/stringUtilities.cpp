#include "core/stringUtilities.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "core/boundedPattern.h"

namespace quillet::stringUtilities {

QString integerToString(int32_t number) {
  char buffer[16];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
  return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString doubleToString(double number) {
  if (!std::isfinite(number)) return QStringLiteral("0");
  double whole = std::trunc(number);
  if (whole == 0) return QStringLiteral("0");  // also keeps -0 from reading "-0"
  // Enough for the largest double's 309 digits and a sign.
  char buffer[320];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, whole, std::chars_format::fixed, 0);
  return QString::fromLatin1(buffer, result.ptr - buffer);
}

double val(const QString& text) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n && (text[i] == u' ' || text[i] == u'\t')) ++i;
  std::string number;
  if (i < n && (text[i] == u'-' || text[i] == u'+')) {
    if (text[i] == u'-') number += '-';
    ++i;
  }
  auto digits = [&] {
    bool any = false;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i, any = true)
      number += static_cast<char>(text[i].unicode());
    return any;
  };
  bool whole = digits();
  bool fraction = false;
  if (i < n && text[i] == u'.') {
    number += '.';
    ++i;
    fraction = digits();
  }
  if (!whole && !fraction) return 0;
  double value = 0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Too many digits either way: a whole part beyond the doubles, or a fraction below them.
    bool huge = number.find_first_of("123456789") < number.find('.');
    double magnitude = huge ? std::numeric_limits<double>::infinity() : 0.0;
    return number[0] == '-' ? -magnitude : magnitude;
  }
  return value;
}

int32_t toInt32(double number) {
  if (std::isnan(number)) return 0;
  if (number <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (number >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(number);
}

QString forEachPiece(const QString& text, const QString& separator, Qt::CaseSensitivity cs,
                     const std::function<void(const QString&)>& piece) {
  qsizetype from = 0;
  for (qsizetype at; (at = text.indexOf(separator, from, cs)) >= 0; from = at + separator.size())
    piece(text.mid(from, at - from));
  return text.mid(from);
}

QString joinDictionary(const Dictionary& dictionary, const QString& keyValueSeparator,
                       const QString& entrySeparator) {
  QString text;
  for (qsizetype i = 0; i < dictionary.Count(); ++i) {
    if (i > 0) text += entrySeparator;
    text += dictionary.Key(i) + keyValueSeparator + dictionary.ValueAt(i).toString();
  }
  return text;
}

bool splitPair(const QString& text, QString& key, QString& value, const QString& separator) {
  const qsizetype at = text.indexOf(separator);
  if (at < 0) return false;
  key = text.left(at);
  value = text.mid(at + separator.size());
  return true;
}

Dictionary splitToDictionary(const QString& text, const QString& keyValueSeparator,
                             const QString& entrySeparator) {
  Dictionary pairs;
  // Room for the pairs at once (a catalog of ten thousand items holds over a hundred thousand),
  // but not more than such a catalog needs: the text may come from a peer and be all
  // separators.
  if (!entrySeparator.isEmpty())
    pairs.reserve(std::min<qsizetype>(text.count(entrySeparator) + 1, qsizetype{1} << 17));
  // Pieces are looked at in place: only keys and values become strings of their own.
  const auto take = [&](QStringView entry) {
    const qsizetype at = entry.indexOf(keyValueSeparator);
    if (at >= 0)
      pairs.set(entry.left(at).toString(),
                variant(entry.mid(at + keyValueSeparator.size()).toString()));
  };
  const QStringView all(text);
  qsizetype from = 0;
  if (!entrySeparator.isEmpty())
    for (qsizetype at; (at = all.indexOf(entrySeparator, from)) >= 0;
         from = at + entrySeparator.size())
      take(all.mid(from, at - from));
  take(all.mid(from));
  return pairs;
}

Dictionary splitToDictionaryKeys(const QString& text, const QString& separator) {
  Dictionary keys;
  auto add = [&](const QString& name) { keys.set(name, true); };
  add(forEachPiece(text, separator, Qt::CaseInsensitive, add));
  return keys;
}

namespace {

// The kinds of link, in the order that wins a tie: web addresses with a scheme, "www." names,
// e-mail addresses (dotted names before the "@", ann.lee@..., belong to the address: without
// them a click would write to "lee@...", someone else). Each is kept twice: for any text, and
// for texts known to be well formed (boundedPattern).
const boundedPattern& linkPattern(int kind, bool wellFormed) {
  static const QString sources[3] = {
      QStringLiteral(
          R"(\b((http|ftp|https):\/\/[\w]+(.[\w]+)([\w\-\.,@?^=%&:/~\+#]*[\w\-\@?^=%&/~\+#])?))"),
      QStringLiteral(R"(\b(www\.\S+[a-z]))"),
      QStringLiteral(
          R"(\b((mailto+:)*[A-Za-z0-9][\w-]*(?:\.[\w-]+)*@[A-Za-z0-9]+[\.\w-]*\.[A-Za-z]{2,}))"),
  };
  static const boundedPattern any[3] = {boundedPattern(sources[0], true),
                                        boundedPattern(sources[1], true),
                                        boundedPattern(sources[2], true)};
  static const boundedPattern checked[3] = {boundedPattern(sources[0], true, true),
                                            boundedPattern(sources[1], true, true),
                                            boundedPattern(sources[2], true, true)};
  return wellFormed ? checked[kind] : any[kind];
}
constexpr int kLinkKinds = 3;
const boundedPattern& wholeMailAddress() {
  static const boundedPattern p(
      QStringLiteral(
          R"(^[A-Za-z0-9](([_\.\-]?[a-zA-Z0-9]+)*)@([A-Za-z0-9]+)(([\.\-]?[a-zA-Z0-9]+)*)\.([A-Za-z]{2,})$)"),
      true);
  return p;
}

std::function<bool(const QUrl&)>& urlOpener() {
  static std::function<bool(const QUrl&)> opener;
  return opener;
}

}  // namespace

bool findURL(const QString& text, int32_t& start, int32_t& length) {
  if (start < 0 || start > text.size()) return false;
  std::optional<boundedPattern::match> chosen;
  for (int kind = 0; kind < kLinkKinds; ++kind) {
    auto found = linkPattern(kind, false).find(text, start);
    if (found && (!chosen || found->start < chosen->start)) chosen = found;
  }
  if (!chosen) return false;
  start += static_cast<int32_t>(chosen->start);
  length = static_cast<int32_t>(chosen->length);
  return true;
}

namespace {

// "\w" as the link patterns read it: ASCII only.
bool isWordCharacter(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
         u == u'_';
}

constexpr qsizetype kLongestLink = 8192;

}  // namespace

QList<foundURL> findURLs(const QString& whole, int32_t from) {
  QList<foundURL> links;
  if (from < 0 || from > whole.size()) return links;
  // Unpaired surrogates become U+FFFD (one unit for one, so places stay), which no link holds
  // either; the searches can then skip PCRE2's check of the text.
  const bool surrogates =
      std::any_of(whole.begin(), whole.end(), [](QChar c) { return c.isSurrogate(); });
  QString repaired;
  if (surrogates) {
    repaired = stringClone(whole);
    stringToUTF8(repaired);
  }
  const QString& text = surrogates ? repaired : whole;
  // Each kind's next match, from a search begun at `searchedFrom`. A search begun later finds
  // the same match, except right at its own start, where "\b" sees the start of a text: where
  // that differs from the text around it (a word character on both sides), that one place is
  // tried alone, over a stretch longer than any honest link.
  struct kind {
    const boundedPattern* pattern;
    qsizetype searchedFrom = -1;
    std::optional<boundedPattern::match> next;
  };
  std::array<kind, kLinkKinds> kinds{{{&linkPattern(0, true), -1, {}},
                                      {&linkPattern(1, true), -1, {}},
                                      {&linkPattern(2, true), -1, {}}}};
  qsizetype pos = from;
  for (;;) {
    std::optional<boundedPattern::match> chosen;
    for (kind& k : kinds) {
      std::optional<boundedPattern::match> found;
      if (k.searchedFrom == pos) {
        found = k.next;
      } else if (k.searchedFrom >= 0 && (!k.next || k.next->start >= pos)) {
        std::optional<boundedPattern::match> here;
        if (pos > 0 && pos < text.size() && isWordCharacter(text[pos - 1]) &&
            isWordCharacter(text[pos]))
          here = k.pattern->findAt(text, pos, kLongestLink);
        if (here)
          found = boundedPattern::match{pos, here->length};  // findAt counts from `pos`
        else
          found = k.next;
      } else {
        k.searchedFrom = pos;
        k.next = k.pattern->find(text, pos);
        if (k.next) k.next->start += pos;
        found = k.next;
      }
      if (found && (!chosen || found->start < chosen->start)) chosen = found;
    }
    if (!chosen || chosen->length <= 0) break;
    links.append({static_cast<int32_t>(chosen->start), static_cast<int32_t>(chosen->length)});
    pos = chosen->start + chosen->length;
  }
  return links;
}

QUrl linkToOpen(const QString& link) {
  QString text = link;
  // The address test repeats a repeating group; without an "@" it cannot match anyway.
  if (text.contains(u'@') && wholeMailAddress().find(text))
    text = QStringLiteral("mailto:") + text;
  else if (text.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
    text = QStringLiteral("http://") + text;
  QUrl url(text, QUrl::TolerantMode);
  if (!url.isValid()) return {};
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("mailto") && !url.path().isEmpty()) return url;
  if ((scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
       scheme == QLatin1String("ftp")) &&
      !url.host().isEmpty())
    return url;
  return {};
}

bool stringUtilitiesShowURL(const QString& link) {
  const QUrl url = linkToOpen(link);
  if (url.isEmpty() || !urlOpener()) return false;
  return urlOpener()(url);
}

void setURLOpener(std::function<bool(const QUrl&)> opener) { urlOpener() = std::move(opener); }

void stringToUTF8(QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
      ++i;
    else if (c.isSurrogate())
      text[i] = QChar::ReplacementCharacter;
  }
}

bool isDirectionControl(QChar c) {
  const char16_t u = c.unicode();
  return u == 0x061c || u == 0x200e || u == 0x200f || (u >= 0x202a && u <= 0x202e) ||
         (u >= 0x2066 && u <= 0x2069);
}

QString stringClone(const QString& text) {
  QString copy = text;
  copy.detach();
  return copy;
}

}  // namespace quillet::stringUtilities
