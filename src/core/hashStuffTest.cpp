/*
 * Pins the hash text byte for byte and the way the functions merge into a target that already
 * holds something. The expected texts rely on aHash keeping keys in the order they were first set.
 * recordingBox takes the place of a window's list, so that rows and sort requests can be counted.
 */
#include <gtest/gtest.h>

#include "core/aHash.h"
#include "core/hashStuff.h"
#include "core/testRecord.h"

namespace quillet {
namespace {

using namespace hashStuff;

TEST(hashStuff, copyHashMergesIntoTheTarget) {
  aHash source, target;
  source.set("a", 1);
  source.set("b", 2);
  target.set("b", 9);
  target.set("c", 3);
  copyHash(source, target);
  // b keeps its place while its value goes from 9 to 2; a is new to the target and comes last.
  EXPECT_EQ(serializeHash(target), "b\r\ni2\r\nc\r\ni3\r\na\r\ni1\r\n");
}

TEST(hashStuff, hashTextHasExactBytesAndReadsBack) {
  testRecordFactory factory;
  aHash h;
  h.set("name", "Ann\r\nLee");
  h.set("count", -3);
  h.set("on", true);
  // Above 2147483647, the largest int32_t, so it is given as a double and written with the kind f.
  h.set("when", 3300000000.0);
  h.set("hue", color{1, 2, 3});
  h.set("nothing", variant());
  auto record = std::make_shared<testRecord>();
  record->text = "r";
  h.set("rec", record);
  const QString text = serializeHash(h);
  EXPECT_EQ(text,
            "name\r\nsAnn\\nLee\r\n"
            "count\r\ni-3\r\n"
            "on\r\nbt\r\n"
            "when\r\nf3300000000\r\n"
            "hue\r\nc1.2.3\r\n"
            "nothing\r\n\r\n"
            "rec\r\notestRec.sr\\n\\n\r\n");
  aHash back;
  unserializeHash(back, text);
  EXPECT_EQ(back.len(), 6);  // the nil pair has no line to carry it
  EXPECT_FALSE(back.defined("nothing"));
  EXPECT_EQ(serializeHash(back), QString(text).remove("nothing\r\n\r\n"));
}

TEST(hashStuff, unserializeSkipsBadPairsAndIgnoresAnUnfinishedOne) {
  aHash target;
  target.set("kept", 1);
  target.set("b", 0);
  // Only b gets through, going from 0 to 2. The text ends before c's value line is closed, so c is
  // not set.
  unserializeHash(target,
                  "k\r\n\r\n"    // empty value line
                  "a\r\nx5\r\n"  // no such kind
                  "b\r\ni2\r\n"
                  "o\r\nounknown.x\r\n"
                  "c\r\ni3");  // cut off
  EXPECT_EQ(serializeHash(target), "kept\r\ni1\r\nb\r\ni2\r\n");
  unserializeHash(target, "");
  EXPECT_EQ(target.len(), 2);
  aHash empty;
  EXPECT_EQ(serializeHash(empty), "");
}

// Sort only counts its calls, so the rows stay in the order they were added.
class recordingBox : public listBoxRows {
 public:
  void AddRow(const QString& text) override { rows << text; }
  void Sort() override { ++sorts; }
  QStringList rows;
  int sorts = 0;
};

TEST(hashStuff, addHashKeysToListBoxAddsSortedRows) {
  aHash h;
  h.set("b", 1);
  h.set("a", 1);
  h.set("C", 1);
  recordingBox box;
  box.rows << "old";
  addHashKeysToListBox(h, box);
  // The old row shows that the box is not emptied; a case-sensitive sort would put C before a.
  EXPECT_EQ(box.rows, (QStringList{"old", "a", "b", "C"}));
  EXPECT_EQ(box.sorts, 1);
}

}  // namespace
}  // namespace quillet
