/*
 * Checks the factory in two ways: called directly with known and unknown tags, then reached
 * through the registry after networking initialisation. The second test writes a destination to a
 * typed string and reads it back, so it covers tag lookup and field reading together.
 */
#include <gtest/gtest.h>

#include "core/SerializableStuff.h"
#include "core/testApplication.h"
#include "directory/XJdestination.h"
#include "messages/XJmessage.h"
#include "messages/attachmentsCatalog.h"
#include "transport/XJserializableFactory.h"
#include "transport/XJstuff.h"

namespace quillet {
namespace {

TEST(XJserializableFactoryTest, MakesEmptyRecordsForItsThreeTagsOnly) {
  testApplication();
  XJserializableFactory factory;
  auto dest = std::dynamic_pointer_cast<XJdestination>(factory.serializableFactoryNew("XJdest"));
  ASSERT_TRUE(dest);
  EXPECT_TRUE(dest->name.isEmpty());
  EXPECT_TRUE(std::dynamic_pointer_cast<attachmentsCatalog>(
      factory.serializableFactoryNew("attachmentsCatalog")));
  auto message = std::dynamic_pointer_cast<XJmessage>(factory.serializableFactoryNew("XJme"));
  ASSERT_TRUE(message);
  EXPECT_EQ(message->len(), 0);
  // This tag is none of the factory's three, so it must give null and not some default record.
  EXPECT_FALSE(factory.serializableFactoryNew("TextAttributes"));
  EXPECT_FALSE(factory.serializableFactoryNew(""));
}

TEST(XJserializableFactoryTest, InitialisationRegistersTheFactoryForTypedStrings) {
  testApplication();
  XJstuff::XJNinitializeNetworking(nullptr);
  ASSERT_TRUE(XJstuff::networkingObjectsFactory());
  XJstuff::XJNinitializeNetworking(nullptr);  // a second run keeps the one factory

  // A destination written as a typed value reads back as a destination.
  auto original = std::make_shared<XJdestination>("Ann", "linux", "5.0", "s", 0);
  QString line;
  ASSERT_TRUE(SerializableStuff::variantToTypedString(variant(original), line));
  variant back;
  ASSERT_TRUE(SerializableStuff::typedStringToVariant(line, back));
  // The typed cast gives a pointer only if the tag led back to the right class; the field checks
  // below then show that its contents were read too.
  auto copy = back.as<XJdestination>();
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->name, "Ann");
  EXPECT_EQ(copy->flags, "s");
  EXPECT_TRUE(
      std::dynamic_pointer_cast<XJmessage>(SerializableStuff::NewSerializableObject("XJme")));
}

}  // namespace
}  // namespace quillet
