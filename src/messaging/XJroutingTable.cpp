/*
 * Converts the routing setting between its text and two in-memory forms, where a non-empty
 * singleServer takes precedence over theHash when the text is written back.
 */
#include "messaging/XJroutingTable.h"

#include "core/stringUtilities.h"

namespace quillet {

XJroutingTable::XJroutingTable(const QString& text) { unserialize(text); }

QString XJroutingTable::serialize() const {
  if (!singleServer.isEmpty()) return singleServer;
  if (!theHash) return {};
  return stringUtilities::joinDictionary(*theHash, QStringLiteral(":"), QStringLiteral(","));
}

void XJroutingTable::unserialize(const QString& text) {
  if (!text.contains(QLatin1Char(':'))) {
    singleServer = text;
    return;
  }
  theHash = stringUtilities::splitToDictionary(text, QStringLiteral(":"), QStringLiteral(","));
}

bool XJroutingTable::serverNameChange(const QString& oldName, const QString& newName) {
  // Without the empty check, an empty `oldName` would match a pairs table, and the name then set
  // would hide its pairs from serialize.
  if (singleServer.isEmpty() || singleServer.compare(oldName, Qt::CaseInsensitive) != 0)
    return false;
  singleServer = newName;
  return true;
}

}  // namespace quillet
