#pragma once
// For tests only: a factory that re-creates stored destinations while it lives (the transport's
// object factory does this in the program).
#include "core/SerializableStuff.h"
#include "directory/XJdestination.h"

namespace quillet {

class testDestinationFactory : public serializableFactory {
 public:
  testDestinationFactory() { SerializableStuff::RegisterSerializableFactory("XJdest", this); }
  std::shared_ptr<Serializable> serializableFactoryNew(const QString&) override {
    return std::make_shared<XJdestination>();
  }
};

}  // namespace quillet
