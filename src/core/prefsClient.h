#pragma once
// Everything that reacts to a setting: it registers with a settings store for the keys it cares
// about and is told of every change of them.
#include <QString>
#include <vector>

#include "core/variant.h"

namespace quillet {

class preferences;

class prefsClient {
 public:
  // `key` changed from `oldValue` (nil when it had none) to `newValue`; also called when the
  // value did not change. Called on the main thread, from inside the store's set.
  virtual void prefChanged(const QString& key, const variant& newValue,
                           const variant& oldValue) = 0;

  prefsClient(const prefsClient&) = delete;
  prefsClient& operator=(const prefsClient&) = delete;

 protected:
  prefsClient() = default;
  // Leaves every store that still lists this client, so that no store can call a client that is
  // gone. A client whose own destructor changes settings it listens to should unregister first:
  // by the time this runs, its prefChanged is no longer there to be called.
  virtual ~prefsClient();

 private:
  friend class preferences;
  std::vector<preferences*> stores_;  // the stores that list this client, each once
};

}  // namespace quillet
