#include "messages/ZQfHash.h"

#include "core/appContext.h"
#include "core/logger.h"

namespace quillet {

// A fault here goes to the caller's guard: an empty answer would read as a message that is
// simply gone, and a caller walking the store would go on as if it had seen all there is.
std::shared_ptr<XJmessage> ZQfHash::getM(const QString& id) {
  std::shared_ptr<XJmessage> message;
  tryGetM(id, message);
  return message;
}

bool ZQfHash::tryGetM(const QString& id, std::shared_ptr<XJmessage>& message) {
  variant value;
  const bool read = tryGet(id, value);  // a read that fails is logged by the store
  message = value.as<XJmessage>();
  if (!message && read && defined(id))
    if (auto* log = theApp().theLog)
      log->log(3, QStringLiteral("ZQfHash"),
               QStringLiteral("Unreadable message: ") + logger::peerText(id));
  return read;
}

}  // namespace quillet
