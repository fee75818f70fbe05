#include "messages/ZQfHash.h"

#include "core/appContext.h"
#include "core/logger.h"

namespace quillet {

// A fault here goes to the caller's guard: an empty answer would read as a message that is
// simply gone, and a caller walking the store would go on as if it had seen all there is.
std::shared_ptr<XJmessage> ZQfHash::getM(const QString& id) {
  const variant value = get(id);
  auto message = value.as<XJmessage>();
  if (!message && defined(id))
    if (auto* log = theApp().theLog)
      log->log(3, QStringLiteral("ZQfHash"),
               QStringLiteral("Unreadable message: ") + logger::peerText(id));
  return message;
}

}  // namespace quillet
