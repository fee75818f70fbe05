#pragma once
// For tests only: the factory of the records that the main settings hold ("notifyParams",
// "TextAttributes", "stus"), registered while it lives. The application registers its own before
// the main settings are opened.
#include "core/SerializableStuff.h"
#include "core/TextAttributes.h"
#include "core/notifyParams.h"
#include "core/serializableFactory.h"
#include "core/startupItemsState.h"

namespace quillet {

class testSettingsRecords : public serializableFactory {
 public:
  testSettingsRecords() {
    for (const char* tag : {"notifyParams", "TextAttributes", "stus"})
      SerializableStuff::RegisterSerializableFactory(tag, this);
  }
  std::shared_ptr<Serializable> serializableFactoryNew(const QString& tag) override {
    if (tag == "notifyParams") return std::make_shared<notifyParams>();
    if (tag == "TextAttributes") return std::make_shared<TextAttributes>();
    if (tag == "stus") return std::make_shared<startupItemsState>();
    return nullptr;
  }
};

}  // namespace quillet
