/*
 * Tests the factory through the SerializableStuff registry and directly, then takes a window
 * layout to text and back. Each test makes its own factory first, because the constructor does the
 * registering that the registry lookups need.
 */
#include <gtest/gtest.h>

#include "alerts/alertWinState.h"
#include "app/myFactory.h"
#include "core/SerializableStuff.h"
#include "core/TextAttributes.h"
#include "core/notifyParams.h"
#include "core/startupItemsState.h"
#include "mainwindow/pellomWinState.h"

namespace quillet {
namespace {

TEST(myFactory, makesEachOfItsSixKindsAndNothingElse) {
  myFactory factory;
  for (const char* tag :
       {"notifyParams", "TextAttributes", "windowState", "zqWinState", "alertWinState", "stus"}) {
    // Going through the registry also proves that the tag was registered.
    auto made = SerializableStuff::NewSerializableObject(tag);
    ASSERT_TRUE(made) << tag;
    EXPECT_EQ(made->type(), tag);
  }
  EXPECT_TRUE(
      std::dynamic_pointer_cast<pellomWinState>(factory.serializableFactoryNew("zqWinState")));
  EXPECT_TRUE(
      std::dynamic_pointer_cast<alertWinState>(factory.serializableFactoryNew("alertWinState")));
  auto style =
      std::dynamic_pointer_cast<TextAttributes>(factory.serializableFactoryNew("TextAttributes"));
  ASSERT_TRUE(style);
  EXPECT_EQ(style->font, "Geneva");
  EXPECT_EQ(style->size, 11);
  // Near misses: nothing, a cut-off tag, a tag with a letter too many, and names outside the
  // table.
  for (const char* tag : {"", "stu", "stusx", "XJdest", "XJen"})
    EXPECT_FALSE(factory.serializableFactoryNew(tag)) << tag;
}

TEST(myFactory, mainWindowLayoutReadsBackWhatItWrote) {
  myFactory factory;
  pellomWinState layout;
  layout.divH = 257;
  layout.divV = 399;
  layout.ZBvisible = true;
  layout.top = 40;
  layout.left = 5;
  layout.height = 500;
  layout.width = 640;
  layout.visible = true;
  const QString text = layout.serialize();
  // Each value has its own line behind a type letter, so divH 257 reads "i257" and true reads
  // "bt".
  EXPECT_EQ(text,
            "i257\r\ni399\r\nbt\r\nsextra1\r\nsextra2\r\ni40\r\ni5\r\ni500\r\ni640\r\nbt\r\n");

  variant value;
  // Backslashes are doubled before the line breaks become "\n"; the other way round, the
  // backslashes just added would be doubled too.
  ASSERT_TRUE(SerializableStuff::typedStringToVariant(
      "ozqWinState." + QString(text).replace("\\", "\\\\").replace("\r\n", "\\n"), value));
  const auto read = value.as<pellomWinState>();
  ASSERT_TRUE(read);
  EXPECT_EQ(read->serialize(), text);
}

}  // namespace
}  // namespace quillet
