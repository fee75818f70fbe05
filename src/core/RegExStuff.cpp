/*
 * Runs one search, or one replacement of the first match, and compiles the pattern anew on each
 * call. The two functions part ways on a bad pattern, where REsearch gives nothing and REreplace
 * throws, and on the dot, which matches line ends only in REsearch.
 */
#include "core/RegExStuff.h"

#include <QRegularExpression>

#include "core/exceptions.h"

namespace quillet::RegExStuff {

std::optional<QRegularExpressionMatch> REsearch(const QString& text, const QString& pattern) {
  const QRegularExpression expression(pattern, QRegularExpression::DotMatchesEverythingOption);
  if (!expression.isValid()) return std::nullopt;
  QRegularExpressionMatch match = expression.match(text);
  if (!match.hasMatch()) return std::nullopt;
  return match;
}

void REreplace(QString& text, const QString& pattern, const QString& replacement) {
  const QRegularExpression expression(pattern);
  if (!expression.isValid())
    throw RegExException(("bad pattern: " + expression.errorString()).toStdString());
  const QRegularExpressionMatch match = expression.match(text);
  if (!match.hasMatch()) return;
  // The replacement is expanded before `text` is touched. When t(w)o matches "two", the
  // replacement [\1\2\\] becomes [w\], as group 2 does not exist and adds nothing.
  QString expanded;
  for (qsizetype i = 0; i < replacement.size(); ++i) {
    const QChar c = replacement[i];
    if (c == u'\\' && i + 1 < replacement.size()) {
      const QChar next = replacement[i + 1];
      // isDigit also accepts digits of other scripts; the limit of 128 leaves "0" to "9", so the
      // group number is from 0 to 9.
      if (next.isDigit() && next.unicode() < 128) {
        expanded += match.captured(next.unicode() - u'0');
        ++i;
        continue;
      }
      if (next == u'\\') {
        expanded += u'\\';
        ++i;
        continue;
      }
    }
    // Also reached by a backslash that ends the replacement or stands before some other character;
    // it is copied as it is.
    expanded += c;
  }
  text.replace(match.capturedStart(), match.capturedLength(), expanded);
}

}  // namespace quillet::RegExStuff
