/*
 * Hands out increasing decimal ids and replaces unusable ones in messages. ensureUsableId tests
 * the id a message brings and falls back on next, which remembers its last result in previous_.
 */
#include "messages/messageIdGenerator.h"

#include <QDateTime>
#include <algorithm>

#include "messages/XJmessage.h"

namespace quillet {

messageIdGenerator::messageIdGenerator()
    : currentMSecs([] { return QDateTime::currentMSecsSinceEpoch(); }) {}

QString messageIdGenerator::next(const inUseTest& inUse) {
  const int64_t now = currentMSecs();
  // A clock before 1970 counts as 0; cast directly, its negative value would become a huge id.
  uint64_t candidate = std::max(previous_ + 1, static_cast<uint64_t>(std::max<int64_t>(now, 0)));
  // Ends: each store holds finitely many files, so some candidate is free.
  while (inUse && inUse(QString::number(candidate))) ++candidate;
  previous_ = candidate;
  return QString::number(candidate);
}

bool messageIdGenerator::isValidId(const QString& id) {
  if (id.isEmpty() || id.size() > 20) return false;
  return std::all_of(id.begin(), id.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool messageIdGenerator::ensureUsableId(XJmessage& message, const inUseTest& inUse) {
  const bool has = message.defined(QStringLiteral("id"));
  const QString id = message.get(QStringLiteral("id")).toString();
  if (has && isValidId(id) && !(inUse && inUse(id))) return false;
  // Saved before the next line overwrites it; a message without an id gets no "idorig".
  if (has) message.set(QStringLiteral("idorig"), id);
  message.set(QStringLiteral("id"), next(inUse));
  return true;
}

// Shared because previous_ keeps ids apart only within one generator.
messageIdGenerator& messageIds() {
  static messageIdGenerator generator;
  return generator;
}

}  // namespace quillet
