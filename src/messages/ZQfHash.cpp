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

// For now these read the message whole; a reader of the file's pieces takes their place.
std::shared_ptr<XJmessage> ZQfHash::getMHead(const QString& id, bool* textLeftOut) {
  if (textLeftOut) *textLeftOut = false;
  auto message = getM(id);
  if (!message) return message;
  const QString key = QStringLiteral("text");
  if (textSource::utf8Length(message->get(key).toString()) > kShortTextBytes) {
    message->delete_(key);
    if (textLeftOut) *textLeftOut = true;
  }
  return message;
}

std::unique_ptr<textSource> ZQfHash::textReader(const QString& id, QString* why) {
  std::shared_ptr<XJmessage> message;
  if (!tryGetM(id, message) || !message) {
    if (why) *why = QStringLiteral("the message could not be read");
    return nullptr;
  }
  return std::make_unique<stringSource>(message->get(QStringLiteral("text")).toString());
}

}  // namespace quillet
