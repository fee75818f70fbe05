#pragma once
// The recipient groups as the recipient list reads them: each group a name and its members'
// names joined by ";". The application keeps the store; this is its view for the window, which
// never links the application. Event-loop thread only.
#include <QString>
#include <QStringList>

namespace quillet {

class recipientGroups {
 public:
  virtual ~recipientGroups() = default;
  // Every group's name, in no particular order.
  virtual QStringList groupNames() = 0;
  // The members of the group `name` (letter case aside) joined by ";"; "" for no such group.
  virtual QString groupMembers(const QString& name) = 0;
};

}  // namespace quillet
