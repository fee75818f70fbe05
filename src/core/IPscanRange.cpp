#include "core/IPscanRange.h"

#include <algorithm>

#include "core/IPutilities.h"
#include "core/stringUtilities.h"

namespace quillet {

namespace {

bool allDigits(QStringView text) {
  return !text.isEmpty() &&
         std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

QString IPscanRange::serialize() {
  QString comment = userComment;
  // Commas leave only the written copy, so the result passes validComment when read back.
  comment.remove(u',');
  using stringUtilities::integerToString;
  return prefix + integerToString(ipstart) + u'-' + integerToString(ipend) + u':' +
         integerToString(port) + u':' + (active ? u't' : u'f') + u'=' + comment;
}

// Fields are assigned only after every check has passed, so a refused text leaves the range as it
// was.
bool IPscanRange::unserialize(const QString& text) {
  const QStringView view(text);
  const qsizetype dash = view.indexOf(u'-');
  if (dash < 0) return false;
  const qsizetype portColon = view.indexOf(u':', dash + 1);
  if (portColon < 0) return false;
  const qsizetype flagColon = view.indexOf(u':', portColon + 1);
  // At least the flag and "=" must follow the second colon; the comment may be empty.
  if (flagColon < 0 || view.size() < flagColon + 3) return false;

  // The address: exactly four numbers of 0 to 255, nothing around them.
  const QStringView address = view.first(dash);
  if (address != address.trimmed()) return false;
  const auto numbers = IPutilities::parseIPAddress(address);
  if (!numbers) return false;
  const QString canonicalPrefix =
      QStringLiteral("%1.%2.%3.").arg((*numbers)[0]).arg((*numbers)[1]).arg((*numbers)[2]);

  // The ending is one more last number: checked as the address it makes with the prefix.
  const QStringView ending = view.sliced(dash + 1, portColon - dash - 1);
  // An empty ending is accepted and reads as 0.
  int32_t end = 0;
  if (!ending.isEmpty()) {
    if (!allDigits(ending)) return false;
    const auto last = IPutilities::parseIPAddress(canonicalPrefix + ending.toString());
    if (!last) return false;
    end = (*last)[3];
  }

  const QStringView portText = view.sliced(portColon + 1, flagColon - portColon - 1);
  if (!allDigits(portText)) return false;
  bool portRead = false;
  const int32_t portNumber = portText.toInt(&portRead);
  // Digits alone can still overflow 32 bits, which makes toInt fail.
  if (!portRead) return false;

  const QChar flag = view[flagColon + 1];
  if ((flag != u't' && flag != u'f') || view[flagColon + 2] != u'=') return false;
  const QStringView comment = view.sliced(flagColon + 3);
  if (!validComment(comment)) return false;

  prefix = canonicalPrefix;
  ipstart = (*numbers)[3];
  ipend = end;
  port = portNumber;
  active = flag == u't';
  userComment = comment.toString();
  return true;
}

bool IPscanRange::validComment(QStringView comment) { return !comment.contains(u','); }

}  // namespace quillet
