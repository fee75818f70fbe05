/*
 * Pins the text format of helloPacket from both sides: what build writes and what the parsing
 * constructor accepts, trims or refuses. The first test builds packets and feeds one back to the
 * constructor, so writer and reader must agree on empty lines. The second runs raw texts, many of
 * them malformed, through the constructor alone. The tests share no state and need no event loop.
 */
#include <gtest/gtest.h>

#include "transport/helloPacket.h"

namespace quillet {
namespace {

TEST(helloPacket, buildsFourLinesFromTheNodesValues) {
  const helloPacket built = helloPacket::build("Anne", "linux", "5.0", "s");
  EXPECT_EQ(built.packet, QByteArray("Anne\r\nlinux\r\n5.0\r\ns\r\n"));
  // build fills only the packet text; validity and the separate fields come from parsing, even
  // when the name is good.
  EXPECT_FALSE(built.isValid);
  EXPECT_EQ(built.name, "");

  // Empty platform and flags still give their lines, and the packet reads back.
  const helloPacket sparse = helloPacket::build("Anne", "", "5.0", "");
  EXPECT_EQ(sparse.packet, QByteArray("Anne\r\n\r\n5.0\r\n\r\n"));
  // The empty flags line counts because its own CR LF ends it; without those last two bytes only
  // three pieces would remain and the packet would be refused.
  const helloPacket read(sparse.packet);
  EXPECT_TRUE(read.isValid);
  EXPECT_EQ(read.name, "Anne");
  EXPECT_EQ(read.platform, "");
  EXPECT_EQ(read.version, "5.0");
  EXPECT_EQ(read.flags, "");
}

TEST(helloPacket, parsesReceivedTexts) {
  // Expected: name|platform|version|flags of a valid packet; empty for one that is not valid.
  struct {
    const char* what;
    // Holds its own length, so the NUL case keeps all 15 bytes; cut at the NUL it would be just
    // "An", refused for lacking CR LF instead of for its name.
    QByteArray text;
    QString expected;
  } cases[] = {
      {"four lines", "Anne\r\nlinux\r\n5.0\r\ns\r\n", "Anne|linux|5.0|s"},
      {"last line without CR LF", "Anne\r\nlinux\r\n5.0\r\ns", "Anne|linux|5.0|s"},
      {"later lines ignored", "Anne\r\nlinux\r\n5.0\r\ns\r\nextra\r\nmore", "Anne|linux|5.0|s"},
      {"three lines", "Anne\r\nlinux\r\n5.0\r\n", ""},
      {"LF only", "Anne\nlinux\n5.0\ns\n", ""},
      {"CR only", "Anne\rlinux\r5.0\rs\r", ""},
      {"empty", "", ""},
      {"no CR LF", "Anne", ""},
      // An extra CR LF in front would shift every field; the empty name refuses it.
      {"leading CR LF", "\r\nAnne\r\nlinux\r\n5.0\r\ns\r\n", ""},
      {"TAB in the name", "An\tne\r\nlinux\r\n5.0\r\ns\r\n", ""},
      {"name of 63 bytes", QByteArray(63, 'n') + "\r\nlinux\r\n5.0\r\n\r\n",
       QString(63, 'n') + "|linux|5.0|"},
      {"name of 64 bytes", QByteArray(64, 'n') + "\r\nlinux\r\n5.0\r\n\r\n", ""},
      {"name outside the name rule", "Anne;rm\r\nlinux\r\n5.0\r\n\r\n", ""},
      {"name with a letter outside ASCII", "Zo\xc3\xab\r\nlinux\r\n5.0\r\n\r\n", ""},
      {"name with NUL", QByteArray("An\0ne\r\nl\r\n5\r\n\r\n", 15), ""},
      {"name that is not UTF-8", "An\xffne\r\nl\r\n5\r\n\r\n", ""},
      {"TAB and controls cut from the fields",
       "Anne\r\nli\tnux\r\n5.\x01"
       "0\x7f\r\ns\tx\r\n",
       "Anne|linux|5.0|sx"},
      {"lone CR and LF cut from the fields", "Anne\r\nlin\rux\r\n5.0\n\r\ns\r\n",
       "Anne|linux|5.0|s"},
      {"long fields cut",
       "Anne\r\n" + QByteArray(100, 'p') + "\r\n" + QByteArray(80, 'v') + "\r\n" +
           QByteArray(40, 'f') + "\r\n",
       "Anne|" + QString(63, 'p') + "|" + QString(63, 'v') + "|" + QString(16, 'f')},
      {"flags keep letters only", "Anne\r\nlinux\r\n5.0\r\ns1;x \r\n", "Anne|linux|5.0|sx"},
      {"platform and version keep their letters", "Anne\r\nZo\xc3\xab OS\r\nv\xc3\xa9\r\n\r\n",
       "Anne|Zo\u00eb OS|v\u00e9|"},
  };
  for (const auto& c : cases) {
    const helloPacket p(c.text);
    // The text is kept whole even when parsing refuses it or ignores its later lines.
    EXPECT_EQ(p.packet, c.text) << c.what;
    // Empty can stand for "not valid" because a valid packet's joined fields hold at least the
    // three bars.
    EXPECT_EQ(p.isValid, !c.expected.isEmpty()) << c.what;
    const QString fields = p.name + '|' + p.platform + '|' + p.version + '|' + p.flags;
    // A refused packet must leave all four fields empty, so only the bars remain.
    EXPECT_EQ(fields, c.expected.isEmpty() ? "|||" : c.expected) << c.what;
  }
}

}  // namespace
}  // namespace quillet
