#pragma once
// Regular-expression search and replace over QRegularExpression (PCRE2 with its default limits;
// a search that reaches them finds nothing). Letter case counts, as in Qt's defaults. For text
// that comes from outside and may be long, boundedPattern also caps the time a search takes.
#include <QRegularExpressionMatch>
#include <QString>
#include <optional>

namespace quillet::RegExStuff {

// The first match of `pattern` in `text`, with "." matching line ends too; nothing when there is
// no match or the pattern is invalid.
std::optional<QRegularExpressionMatch> REsearch(const QString& text, const QString& pattern);

// Replaces the first match of `pattern` in `text` by `replacement`, in which "\0" to "\9" stand
// for the groups (an unmatched group is empty) and "\\" for a backslash. No match leaves `text`.
// An invalid pattern throws RegExException.
void REreplace(QString& text, const QString& pattern, const QString& replacement);

}  // namespace quillet::RegExStuff
