#pragma once
// The parsed form of the networking setting "routing": either one server's name alone
// ("srvA"), or pairs of recipient and the server that serves it ("ann:srvA,bob:srvB"). A text
// without ":" is the one-server form; any text with ":" is the pairs form. In the pairs form
// each entry is split at its first ":" (the server's name keeps any further colons), an entry
// without ":" is skipped and a later entry for a recipient replaces an earlier one. Neither form
// is escaped: the name rule keeps ":" out of names, but a name may hold ",", which the pairs
// form cannot carry.
//
// Names compare without regard to letter case, as everywhere in the system.
#include <QString>
#include <optional>

#include "core/Dictionary.h"

namespace quillet {

class XJroutingTable {
 public:
  // Fills the table from `text` as unserialize does; callers never pass an empty text.
  explicit XJroutingTable(const QString& text);

  // The one-server form's name, or the pairs joined by "," in the dictionary's order.
  QString serialize() const;
  // A text without ":" sets singleServer; one with ":" sets theHash. The other field keeps its
  // value.
  void unserialize(const QString& text);
  // Follows a server's rename: true, with singleServer now `newName`, when the table is in the
  // one-server form and names `oldName`; false and no change otherwise (pairs never change).
  bool serverNameChange(const QString& oldName, const QString& newName);

  QString singleServer;               // empty in the pairs form
  std::optional<Dictionary> theHash;  // recipient -> server; none in the one-server form
};

}  // namespace quillet
