#pragma once
// Re-creates the networking records that are stored as typed strings: destination records
// ("XJdest"), attachment catalogs ("attachmentsCatalog") and messages ("XJme"). The networking
// initialisation makes the one factory of the run; the registry of typed strings finds it by
// tag and fills the empty record it makes with the record's unserialize.
#include "core/serializableFactory.h"

namespace quillet {

class XJserializableFactory : public serializableFactory {
 public:
  // Registers the factory for its three tags, replacing earlier factories of those tags.
  XJserializableFactory();
  XJserializableFactory(const XJserializableFactory&) = delete;
  XJserializableFactory& operator=(const XJserializableFactory&) = delete;

  // Registers the factory again for its three tags (after another factory took them).
  void registerTags();

  // A new, empty record for one of the three tags (letter case aside); null for any other.
  std::shared_ptr<Serializable> serializableFactoryNew(const QString& tag) override;
};

}  // namespace quillet
