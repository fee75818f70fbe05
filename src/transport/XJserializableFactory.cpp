/*
 * Turns a stored type tag into a new blank record for the registry of typed strings to fill. The
 * constructor puts the factory in that registry, which then calls serializableFactoryNew with a
 * tag.
 */
#include "transport/XJserializableFactory.h"

#include "core/SerializableStuff.h"
#include "directory/XJdestination.h"
#include "messages/XJmessage.h"
#include "messages/attachmentsCatalog.h"

namespace quillet {

namespace {
const QString destTag = QStringLiteral("XJdest");
const QString catalogTag = QStringLiteral("attachmentsCatalog");
const QString messageTag = QStringLiteral("XJme");
}  // namespace

XJserializableFactory::XJserializableFactory() { registerTags(); }

void XJserializableFactory::registerTags() {
  // A tag added to this list also needs a branch in serializableFactoryNew, or asking for it gives
  // null.
  for (const QString& tag : {destTag, catalogTag, messageTag})
    SerializableStuff::RegisterSerializableFactory(tag, this);
}

std::shared_ptr<Serializable> XJserializableFactory::serializableFactoryNew(const QString& tag) {
  if (tag.compare(destTag, Qt::CaseInsensitive) == 0) return std::make_shared<XJdestination>();
  if (tag.compare(catalogTag, Qt::CaseInsensitive) == 0)
    return std::make_shared<attachmentsCatalog>();
  if (tag.compare(messageTag, Qt::CaseInsensitive) == 0) return std::make_shared<XJmessage>();
  return nullptr;
}

}  // namespace quillet
