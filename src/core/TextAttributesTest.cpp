/*
 * Checks the stored form of a text style, its fallbacks for damaged text, its constructors, and
 * how the flags steer changeFor, matches and setAllFlags. Most tests start from distinctStyle,
 * whose unusual values make a skipped or swapped field visible, or from a new style as the
 * expected fallback. Comparisons of whole styles rely on operator==, which includes the flags.
 */
#include <gtest/gtest.h>

#include "core/SerializableStuff.h"
#include "core/TextAttributes.h"

namespace quillet {
namespace {

// The font, size 11, three colour components of 0, three attributes that are off and six flags of
// 0.
const QString kNewStyleText =
    "sGeneva\r\ni11\r\ni0\r\ni0\r\ni0\r\nbf\r\nbf\r\nbf\r\ni0\r\ni0\r\ni0\r\ni0\r\ni0\r\ni0\r\n";

// Every field away from the defaults, each to a value of its own.
TextAttributes distinctStyle() {
  TextAttributes s("Lucida Grande", 14);
  s.theColor = {200, 10, 30};
  s.bold = true;
  s.underlined = true;
  // The flags count up in the order in which serialize writes them, so two swapped lines would
  // show in the text.
  s.boldFlags = 1;
  s.fontFlags = 2;
  s.italicFlags = 3;
  s.sizeFlags = 4;
  s.colorFlags = 5;
  s.underlinedFlags = 6;
  return s;
}

TEST(TextAttributes, WritesFourteenLinesInItsOwnOrder) {
  EXPECT_EQ(TextAttributes().serialize(), kNewStyleText);
  EXPECT_EQ(distinctStyle().serialize(),
            "sLucida Grande\r\ni14\r\ni200\r\ni10\r\ni30\r\nbt\r\nbf\r\nbt\r\n"
            "i1\r\ni2\r\ni3\r\ni4\r\ni5\r\ni6\r\n");
  EXPECT_EQ(TextAttributes().type(), "TextAttributes");
}

TEST(TextAttributes, ReadsBackItsOwnTextAlsoAsASettingsLine) {
  TextAttributes read;
  EXPECT_TRUE(read.unserialize(distinctStyle().serialize()));
  EXPECT_EQ(read, distinctStyle());

  // Registers itself when built and is not owned by the registry, so it has to live until the
  // record line has been read back.
  class factory : public serializableFactory {
   public:
    factory() { SerializableStuff::RegisterSerializableFactory("TextAttributes", this); }
    std::shared_ptr<Serializable> serializableFactoryNew(const QString&) override {
      return std::make_shared<TextAttributes>();
    }
  } registered;
  const QString line = SerializableStuff::serializeToString(
      variant(std::make_shared<TextAttributes>(distinctStyle())));
  // As a record the style has its inner line ends escaped to \n, which is how fourteen lines fit
  // into one.
  EXPECT_TRUE(line.startsWith("oTextAttributes.sLucida Grande\\ni14\\n"));
  EXPECT_EQ(line.count("\r\n"), 1);  // one line of a settings file
  variant value;
  QString rest = line;
  SerializableStuff::unserializeFromString(rest, value, true);
  ASSERT_TRUE(value.as<TextAttributes>());
  EXPECT_EQ(*value.as<TextAttributes>(), distinctStyle());
}

TEST(TextAttributes, DamagedTextFallsBackToANewStylesValues) {
  const TextAttributes fresh;
  TextAttributes shortText = fresh;
  shortText.font = "Monaco";
  shortText.size = 9;
  // Traced for the last case: i5 is no string and sbig no number, so font and size stay Geneva and
  // 11. 300 is held to 255, -4 to 0, and bt for blue gives 0. Bold gets i1 and stays off, italic
  // gets bt, underlined gets sx and stays off, and the six missing flags are 0. A line of the
  // wrong kind is still used up, which keeps the later ones in step.
  TextAttributes mixed = fresh;
  mixed.theColor = {255, 0, 0};
  mixed.italic = true;
  struct Case {
    QString text;
    TextAttributes expected;
  } const cases[] = {
      {"", fresh},
      {"not a payload", fresh},
      {"sMonaco\r\ni9\r\n", shortText},
      // Wrong kinds keep the defaults; colour components are held to 0..255.
      {"i5\r\nsbig\r\ni300\r\ni-4\r\nbt\r\ni1\r\nbt\r\nsx\r\n", mixed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    // Starting from a style full of other values shows that each field is reset and not just left
    // as it was.
    TextAttributes read = distinctStyle();
    EXPECT_TRUE(read.unserialize(c.text));
    EXPECT_EQ(read, c.expected);
  }
}

TEST(TextAttributes, ConstructorsFillAMissingFontOrSize) {
  struct Case {
    QString font;
    int32_t size;
    QString expectedFont;
    int32_t expectedSize;
  } const cases[] = {{"", 0, "Geneva", 11}, {"Monaco", 0, "Monaco", 11}, {"", 14, "Geneva", 14}};
  for (const Case& c : cases) {
    const TextAttributes made(c.font, c.size);
    EXPECT_EQ(made.font, c.expectedFont);
    EXPECT_EQ(made.size, c.expectedSize);

    // The fields are set after construction because the constructors would replace an empty font
    // or a size of 0.
    TextAttributes holder = distinctStyle();
    holder.font = c.font;
    holder.size = c.size;
    TextAttributes copy(holder);
    EXPECT_EQ(copy.font, c.expectedFont);
    EXPECT_EQ(copy.size, c.expectedSize);
    // With the two filled-in fields put back, the comparison covers all the others.
    copy.font = holder.font;
    copy.size = holder.size;
    EXPECT_EQ(copy, holder);  // every other field is copied
  }
}

TEST(TextAttributes, SetAllFlagsNeverTogglesFontSizeOrColour) {
  TextAttributes s = distinctStyle();
  s.setAllFlags(2);
  EXPECT_EQ(std::tuple(s.boldFlags, s.italicFlags, s.underlinedFlags), std::tuple(2, 2, 2));
  // These are the values from distinctStyle; the 2 of fontFlags was there before the call and was
  // not written by it.
  EXPECT_EQ(std::tuple(s.fontFlags, s.sizeFlags, s.colorFlags), std::tuple(2, 4, 5));
  s.setAllFlags(1);
  EXPECT_EQ(std::tuple(s.boldFlags, s.italicFlags, s.underlinedFlags, s.fontFlags, s.sizeFlags,
                       s.colorFlags),
            std::tuple(1, 1, 1, 1, 1, 1));
}

TEST(TextAttributes, ChangeForAppliesTogglesOrKeepsByFlag) {
  TextAttributes s("Monaco", 14);
  s.theColor = {1, 2, 3};
  s.bold = true;
  s.italic = false;
  s.underlined = true;
  // The text is bold and italic but not underlined, while the style has bold and underlined on and
  // italic off.
  TextAttributes::look current{"Geneva", 11, {9, 9, 9}, true, true, false};

  TextAttributes::change c = s.changeFor(current);  // all flags 0: everything applied
  EXPECT_EQ(c.font, "Monaco");
  EXPECT_EQ(c.size, 14.0);
  EXPECT_EQ(c.theColor, (color{1, 2, 3}));
  EXPECT_EQ(c.bold, true);
  EXPECT_EQ(c.italic, false);
  EXPECT_EQ(c.underlined, true);

  s.setAllFlags(2);  // toggles flip what the text has; font, size and colour still apply
  c = s.changeFor(current);
  // Bold is the telling one: applying would give true, but flipping bold text gives false. Italic
  // and underlined come out the same either way.
  EXPECT_EQ(c.bold, false);
  EXPECT_EQ(c.italic, false);
  EXPECT_EQ(c.underlined, true);
  EXPECT_EQ(c.font, "Monaco");
  s.fontFlags = s.sizeFlags = s.colorFlags = 2;  // 2 on these means keep
  c = s.changeFor(current);
  EXPECT_FALSE(c.font || c.size || c.theColor);

  // A flag of 1 neither applies nor toggles, so all six members stay empty.
  s.setAllFlags(1);
  c = s.changeFor(current);
  EXPECT_FALSE(c.font || c.size || c.theColor || c.bold || c.italic || c.underlined);
}

TEST(TextAttributes, MatchesComparesOnlyAppliedAttributes) {
  // This constructor leaves the flags at 0, so all six attributes are compared.
  const TextAttributes s("Geneva", 11);
  const TextAttributes::look same{"GENEVA", 11.0, {0, 0, 0}, false, false, false};
  EXPECT_TRUE(s.matches(same));

  TextAttributes::look l = same;
  l.size = 11.5;
  EXPECT_FALSE(s.matches(l));
  l = same;
  l.theColor.b = 1;
  EXPECT_FALSE(s.matches(l));
  l = same;
  l.italic = true;
  EXPECT_FALSE(s.matches(l));

  TextAttributes loose = s;
  loose.italicFlags = 2;
  // The look l is still italic from the step above; with the italic flag at 2 that difference no
  // longer counts.
  EXPECT_TRUE(loose.matches(l));
  loose.setAllFlags(1);
  // With no flag at 0 nothing is compared, so even a look that differs in every attribute matches.
  EXPECT_TRUE(loose.matches({"Other", 40, {9, 9, 9}, true, true, true}));
}

}  // namespace
}  // namespace quillet
