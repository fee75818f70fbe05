#pragma once
#include <QString>

namespace quillet {

class XJdestinationList;

// Hears from the destination list when a destination comes on or goes off, and when the list
// changed. Clients are called one after the other in the order they registered.
class XJdestinationStatusClient {
 public:
  virtual ~XJdestinationStatusClient() = default;

  // The destination `name` came on ("1") or went off ("2").
  virtual void destinationStatusChanged(const QString& name, const QString& status) = 0;
  // The list changed: `name` was just added, or is empty when any part of it may have changed.
  virtual void destinationStatusRefresh(XJdestinationList& list, const QString& name) = 0;
  // `name` was taken out of a full list to make room for a newcomer (it never answered a ping
  // and nobody holds mail for it). A client that cannot take one row away reads the whole list
  // again, as it does by default.
  virtual void destinationRemoved(XJdestinationList& list, const QString& /*name*/) {
    destinationStatusRefresh(list, QString());
  }
  // The destination `name`, on-line, was heard from at another address and stays on-line.
  virtual void destinationMoved(const QString& /*name*/) {}
  // Whether this client holds mail still waiting for `name`: a full list never drops such a
  // name to make room.
  virtual bool holdsMailFor(const QString& /*name*/) { return false; }
  // The list is being destroyed: a client that outlives it lets go of it here.
  virtual void destinationListGone(XJdestinationList&) {}
};

}  // namespace quillet
