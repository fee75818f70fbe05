#pragma once
// The application's factory of stored records: the notification settings ("notifyParams"), text
// styles ("TextAttributes"), window states ("windowState", the main window's "zqWinState", the
// alert windows' "alertWinState") and the launch-at-login choice ("stus"). Made first thing at
// start-up, before any store is opened, and kept for the whole run; the networking records and
// the messenger's envelopes have factories of their own.
#include <QString>
#include <memory>

#include "core/serializableFactory.h"

namespace quillet {

class myFactory : public serializableFactory {
 public:
  // Registers this factory for its six tags.
  myFactory();
  myFactory(const myFactory&) = delete;
  myFactory& operator=(const myFactory&) = delete;

  // A new record as its constructor without arguments makes it, nothing read into it; null for
  // any other tag. Tags are matched whole, without regard to letter case like the registry.
  std::shared_ptr<Serializable> serializableFactoryNew(const QString& tag) override;
};

}  // namespace quillet
