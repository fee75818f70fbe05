#include "mainwindow/pellomWinState.h"

#include "core/SerializableStuff.h"

namespace quillet {

QString pellomWinState::serialize() {
  using SerializableStuff::serializeToString;
  return serializeToString(divH) + serializeToString(divV) + serializeToString(ZBvisible) +
         serializeToString(QStringLiteral("extra1")) + serializeToString(QStringLiteral("extra2")) +
         windowState::serialize();
}

bool pellomWinState::unserialize(const QString& text) {
  QString rest = text;
  variant v;
  if (SerializableStuff::unserializeFromString(rest, v, true) > 0 && v.isInt()) divH = v.toInt();
  if (SerializableStuff::unserializeFromString(rest, v, true) > 0 && v.isInt()) divV = v.toInt();
  if (SerializableStuff::unserializeFromString(rest, v, true) > 0 && v.isBool())
    ZBvisible = v.toBool();
  // The two reserved lines, whatever they hold.
  SerializableStuff::unserializeFromString(rest, v, true);
  SerializableStuff::unserializeFromString(rest, v, true);
  readLines(rest);
  return true;
}

QString pellomWinState::type() { return QStringLiteral("zqWinState"); }

}  // namespace quillet
