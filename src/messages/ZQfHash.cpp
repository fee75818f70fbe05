#include "messages/ZQfHash.h"

#include "core/appContext.h"
#include "core/betaStuff.h"
#include "core/logger.h"

namespace quillet {

std::shared_ptr<XJmessage> ZQfHash::getM(const QString& id) {
  return betaStuff::guarded(betaStuff::failWith(std::shared_ptr<XJmessage>()), [&] {
    const variant value = get(id);
    auto message = value.as<XJmessage>();
    if (!message && defined(id))
      if (auto* log = theApp().theLog)
        log->log(3, QStringLiteral("ZQfHash"),
                 QStringLiteral("Unreadable message: ") + logger::peerText(id));
    return message;
  });
}

}  // namespace quillet
