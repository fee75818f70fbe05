/*
 * Copies, lists, writes and reads dictionaries through the hash interface. A nil value does not
 * survive the trip through text: serializeHash gives it an empty value line, and unserializeHash
 * skips such a pair. Copying and reading both merge into the target, overwriting keys it already
 * has.
 */
#include "core/hashStuff.h"

#include <QStringList>
#include <algorithm>

#include "core/SerializableStuff.h"

namespace quillet::hashStuff {

void copyHash(hash& source, hash& target) {
  const int32_t n = source.len();
  for (int32_t i = 0; i < n; ++i) {
    QString key = source.nthKey(i);
    target.set(key, source.get(key));
  }
}

void addHashKeysToListBox(hash& source, listBoxRows& box) {
  QStringList keys;
  source.keysAsStringList(keys);
  std::stable_sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
  for (const QString& key : keys) box.AddRow(key);
  box.Sort();
}

QString serializeHash(hash& source) {
  QString text;
  const int32_t n = source.len();
  for (int32_t i = 0; i < n; ++i) {
    QString key = source.nthKey(i);
    text += key;
    text += QLatin1String("\r\n");
    // The typed line brings its own CR LF, so none is added here.
    text += SerializableStuff::serializeToString(source.get(key));
  }
  return text;
}

bool unserializeHash(hash& target, const QString& text) {
  const QString crlf = QStringLiteral("\r\n");
  qsizetype pos = 0;
  for (;;) {
    const qsizetype keyEnd = text.indexOf(crlf, pos);
    // With no CR LF left, pos at the end means the last pair was whole, as for an empty text (0 ==
    // 0).
    if (keyEnd < 0) return pos == text.size();
    const qsizetype valueStart = keyEnd + 2;
    const qsizetype valueEnd = text.indexOf(crlf, valueStart);
    if (valueEnd < 0) return false;  // the value line was cut off: the pair is unfinished
    variant value;
    SerializableStuff::typedStringToVariant(text.mid(valueStart, valueEnd - valueStart), value);
    // A skipped pair leaves any value the target already holds under that key.
    if (!value.isNil()) target.set(text.mid(pos, keyEnd - pos), value);
    pos = valueEnd + 2;
  }
}

}  // namespace quillet::hashStuff
