#include "messages/storedTextRecord.h"

#include <QRandomGenerator>

#include "core/CRLFstuff.h"
#include "core/SerializableStuff.h"
#include "messages/XJmessage.h"

namespace quillet {

bool storedTextRecord::make(const std::shared_ptr<XJmessage>& message) {
  if (!message) return false;
  const QString textKey = QStringLiteral("text");
  const variant kept = message->get(textKey);
  // A mark no stored line holds by chance, where the text goes; the escaping of the stores
  // leaves it as it is (no backslash, CR or LF).
  const QString mark = QStringLiteral("\x01quillet-text-%1-%2\x01")
                           .arg(QRandomGenerator::global()->generate64(), 0, 16)
                           .arg(QRandomGenerator::global()->generate64(), 0, 16);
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

QByteArray storedTextRecord::piece(const QString& text) {
  // Escaped twice: once as the message's value, once as the message's line in the store.
  return CRLFstuff::CRLFencoder(CRLFstuff::CRLFencoder(text)).toUtf8();
}

}  // namespace quillet
