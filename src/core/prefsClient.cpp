#include "core/prefsClient.h"

#include "core/preferences.h"

namespace quillet {

prefsClient::~prefsClient() {
  // Each store takes itself off stores_ as it forgets this client.
  while (!stores_.empty()) stores_.back()->forget(*this);
}

}  // namespace quillet
