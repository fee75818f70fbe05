#pragma once
// Makes an empty record for a type tag so that a stored "o" line can be read back. A factory
// registers itself for its tags with SerializableStuff::RegisterSerializableFactory (usually in
// its constructor); the registry does not own it, and a factory that is destroyed is taken out
// of the registry for every tag it held.
#include <QString>
#include <memory>

#include "core/Serializable.h"

namespace quillet {

class serializableFactory {
 public:
  virtual ~serializableFactory();

  // A new, empty record of the kind `tag` names, or null for a tag this factory does not know.
  virtual std::shared_ptr<Serializable> serializableFactoryNew(const QString& tag) = 0;
};

}  // namespace quillet
