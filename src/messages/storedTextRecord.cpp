#include "messages/storedTextRecord.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cstring>

#include "core/CRLFstuff.h"
#include "core/SerializableStuff.h"
#include "messages/XJmessage.h"

namespace quillet {

bool storedTextRecord::make(const std::shared_ptr<XJmessage>& message) {
  if (!message) return false;
  const QString textKey = QStringLiteral("text");
  const variant kept = message->get(textKey);
  const QString mark = placeMark();
  message->set(textKey, mark);
  const std::optional<QString> line = SerializableStuff::trySerializeToString(variant(message));
  message->set(textKey, kept);
  if (!line) return false;
  const qsizetype at = line->indexOf(mark);
  if (at < 0 || line->indexOf(mark, at + mark.size()) >= 0) return false;
  head = QStringView(*line).left(at).toUtf8();
  tail = QStringView(*line).mid(at + mark.size()).toUtf8();
  return true;
}

QString storedTextRecord::markStart() { return QStringLiteral("\x01quillet-value-"); }

QString storedTextRecord::placeMark() {
  // No stored line holds it by chance; the escaping of the stores leaves it as it is (no
  // backslash, CR or LF).
  return QStringLiteral("\x01quillet-value-%1-%2\x01")
      .arg(QRandomGenerator::global()->generate64(), 0, 16)
      .arg(QRandomGenerator::global()->generate64(), 0, 16);
}

QByteArray storedTextRecord::piece(QStringView text) {
  // Escaped twice, once as the message's value and once as the message's line in the store, in
  // one pass: a backslash takes four, a CR LF three ("\\n": the value's "\n" with its backslash
  // doubled), other ASCII one; a run of other characters goes as UTF-8 at once. No unit takes
  // more than four bytes.
  const char16_t* in = text.utf16();
  const qsizetype n = text.size();
  QByteArray out(4 * n, Qt::Uninitialized);
  char* const start = out.data();
  char* w = start;
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = in[i];
    if (c < 0x80 && c != u'\\' && c != u'\r') {
      *w++ = char(c);
    } else if (c == u'\\') {
      std::memcpy(w, "\\\\\\\\", 4);
      w += 4;
    } else if (c == u'\r') {
      if (i + 1 < n && in[i + 1] == u'\n') {
        std::memcpy(w, "\\\\n", 3);
        w += 3;
        ++i;
      } else {
        *w++ = '\r';
      }
    } else {
      qsizetype end = i + 1;
      while (end < n && in[end] >= 0x80) ++end;
      const QByteArray utf8 = text.mid(i, end - i).toUtf8();
      std::memcpy(w, utf8.constData(), utf8.size());
      w += utf8.size();
      i = end - 1;
    }
  }
  out.truncate(w - start);
  return out;
}

}  // namespace quillet
