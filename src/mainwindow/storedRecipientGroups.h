#pragma once
// The recipient groups read from the groups store: any string-keyed store whose keys are the
// groups' names and whose values their members joined by ";". The store is not owned and must
// outlive it; it may be null, which is a store without groups. Event-loop thread only.
#include "mainwindow/recipientGroups.h"

namespace quillet {

class hash;

class storedRecipientGroups : public recipientGroups {
 public:
  explicit storedRecipientGroups(hash* store) : store(store) {}

  QStringList groupNames() override;
  QString groupMembers(const QString& name) override;

  hash* store;
};

}  // namespace quillet
