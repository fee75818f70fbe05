#pragma once
// Text helpers shared by every format: the number texts of every stored or sent number and the
// one reader of them, the delimited key/value texts, finding and opening links.
#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>

#include "core/Dictionary.h"

namespace quillet::stringUtilities {

// Decimal digits with "-" before a negative number; no group separators; zero is "0".
QString integerToString(int32_t number);

// The whole-number part of `number` as decimal digits (the fraction is cut off, never rounded),
// with "-" before a negative number so that val reads every text back to the same whole number.
// No decimal point, exponent or group separators; zero (and -0.5 and the like) is "0". Not a
// number and the infinities have no digits and are written "0".
QString doubleToString(double number);

// The number at the start of `text`, as every reader of stored numbers takes it: blanks (spaces
// and tabs) are skipped, then an optional "+" or "-", digits, and an optional "." with more
// digits; whatever follows is ignored. A text that does not start so is 0.
double val(const QString& text);

// A double as a 32-bit integer: the fraction is cut off, values outside the range become the
// nearest end of it, and not-a-number becomes 0.
int32_t toInt32(double number);

// Hands `piece` each part of `text` that stands before an occurrence of `separator` (searched
// with `cs`), in order, and returns the rest after the last occurrence (all of `text` when there
// is none). The one walk under every split of a separated text; `separator` must not be empty.
QString forEachPiece(const QString& text, const QString& separator, Qt::CaseSensitivity cs,
                     const std::function<void(const QString&)>& piece);

// The delimited key/value text: "key<kv>value" entries joined by `entrySeparator`, in the
// dictionary's index order; values in their text form; nothing escaped. Empty gives "".
QString joinDictionary(const Dictionary& dictionary, const QString& keyValueSeparator,
                       const QString& entrySeparator);

// The reverse, with exact (case-sensitive) searches: an entry without `keyValueSeparator` is
// skipped, a value is everything after the entry's first `keyValueSeparator`, and a later entry
// with the same key replaces an earlier one. Keys and values are strings. Separators must not
// be empty.
Dictionary splitToDictionary(const QString& text, const QString& keyValueSeparator,
                             const QString& entrySeparator);

// Splits `text` at the first exact occurrence of `separator`; false (and `key` and `value`
// untouched) when there is none.
bool splitPair(const QString& text, QString& key, QString& value, const QString& separator);

// A set of names: every piece between separators (found without regard to letter case) becomes
// a key with the value true, the last piece too when it is empty; "" gives the one empty key.
Dictionary splitToDictionaryKeys(const QString& text, const QString& separator);

// The earliest link at or after `start` in `text`: a web address with a scheme (http, https,
// ftp), a "www." name or an e-mail address, found without regard to letter case; on a tie the
// earlier kind in that list wins. On success `start` and `length` give the link as QString
// indexes (what QString and QTextCursor take) and the result is true; otherwise both are left.
// The scan is bounded (boundedPattern): a text that would make it run away finds nothing.
bool findURL(const QString& text, int32_t& start, int32_t& length);

// A link found in a text: its start and length as QString indexes.
struct foundURL {
  int32_t start = 0;
  int32_t length = 0;
  bool operator==(const foundURL&) const = default;
};
// Every link of `text` from `from` on, in one pass: what calling findURL again just after each
// link finds, until it finds nothing. Each kind of link is searched for once over the text
// rather than again after every link, so the cost grows with the text, not with its links too.
QList<foundURL> findURLs(const QString& text, int32_t from = 0);

// What opening `link` opens: "mailto:" before a bare e-mail address, "http://" before a "www."
// name, otherwise the link as it is; only http, https, ftp (with a host) and mailto are opened,
// anything else gives an empty QUrl.
QUrl linkToOpen(const QString& link);

// Opens `link` (see linkToOpen) through the opener the application installed; false when the
// link is refused or there is no opener. Never through a shell.
bool stringUtilitiesShowURL(const QString& link);

// Installs what opens links (the windows set QDesktopServices::openUrl); empty removes it.
void setURLOpener(std::function<bool(const QUrl&)> opener);

// Makes `text` fit to be written as UTF-8: a QString is always Unicode, so only a surrogate half
// without its partner (which UTF-8 cannot carry) is replaced, by U+FFFD.
void stringToUTF8(QString& text);

// An independent copy of `text`.
QString stringClone(const QString& text);

// A character that sets or changes the direction of the text that follows it: the embeddings,
// overrides and isolates and their ends, and the marks that set a direction (one at the start
// of a paragraph turns the whole paragraph). Peer text is never shown with these in force.
bool isDirectionControl(QChar c);

}  // namespace quillet::stringUtilities
