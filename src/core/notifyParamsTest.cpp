#include <gtest/gtest.h>

#include "core/SerializableStuff.h"
#include "core/notifyParams.h"

namespace quillet {
namespace {

class notifyParamsFactory : public serializableFactory {
 public:
  notifyParamsFactory() { SerializableStuff::RegisterSerializableFactory("notifyParams", this); }
  std::shared_ptr<Serializable> serializableFactoryNew(const QString&) override {
    return std::make_shared<notifyParams>();
  }
};

TEST(notifyParams, WritesSixLinesInItsOwnOrder) {
  notifyParams newMessages(true, true, false, true, "Quillet New", 90);
  EXPECT_EQ(newMessages.serialize(), "bt\r\nbt\r\nbf\r\nbt\r\nsQuillet New\r\ni90\r\n");
  // alert, icon, open, soundActive: each flag lands on its own line.
  EXPECT_EQ(notifyParams(false, false, true, false, "", 0).serialize(),
            "bf\r\nbf\r\nbt\r\nbf\r\ns\r\ni0\r\n");
  EXPECT_EQ(notifyParams(false, true, false, false, "", 0).serialize(),
            "bf\r\nbt\r\nbf\r\nbf\r\ns\r\ni0\r\n");
}

TEST(notifyParams, ReadsBackItsOwnTextAndCopies) {
  notifyParams original(false, true, true, false, "Quillet\r\nContinue\\", 75);
  notifyParams read;
  EXPECT_TRUE(read.unserialize(original.serialize()));
  EXPECT_EQ(read, original);
  EXPECT_EQ(notifyParams(original), original);

  // As a settings value: one typed object line.
  notifyParamsFactory factory;
  QString line;
  ASSERT_TRUE(SerializableStuff::variantToTypedString(
      variant(std::make_shared<notifyParams>(original)), line));
  EXPECT_TRUE(line.startsWith("onotifyParams.bf\\nbt\\n"));
  EXPECT_FALSE(line.contains("\r\n"));
  variant value;
  ASSERT_TRUE(SerializableStuff::typedStringToVariant(line, value));
  ASSERT_TRUE(value.as<notifyParams>());
  EXPECT_EQ(*value.as<notifyParams>(), original);
}

TEST(notifyParams, DamagedTextGivesEmptyValuesAndNeverFails) {
  const notifyParams empty;
  struct Case {
    const char* text;
    notifyParams expected;
  } const cases[] = {
      {"", empty},
      {"garbage", empty},
      {"bt\r\nbt\r\n", notifyParams(true, true, false, false, "", 0)},
      // A line of the wrong kind, or no typed line at all, leaves its field empty.
      {"i1\r\nbt\r\nx\r\nbt\r\ni5\r\nsloud\r\n", notifyParams(false, true, false, true, "", 0)},
      // The last line without its CR LF is not read.
      {"bt\r\nbt\r\nbt\r\nbt\r\nsQuillet New\r\ni90",
       notifyParams(true, true, true, true, "Quillet New", 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    notifyParams read(true, true, true, true, "left over", 50);
    EXPECT_TRUE(read.unserialize(QString::fromUtf8(c.text)));
    EXPECT_EQ(read, c.expected);
  }
}

}  // namespace
}  // namespace quillet
