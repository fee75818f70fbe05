/*
 * Pins down the text form of an envelope and how its fields are drawn from a message. Several
 * tests start from received(), change a key or two, build an envelope and compare its fields or
 * its text with what is expected. Text read back must serialize to the same lines, and an icon
 * must lead to the same entry of a picture list that the envelopes share. The last two tests call
 * the subject and folder functions directly.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/iconText.h"
#include "core/testFiles.h"
#include "messages/XJenvelope.h"
#include "messages/XJenvelopeStuff.h"
#include "messages/XJmessage.h"
#include "messages/XJmessengerStuff.h"
#include "messages/messagesTestSupport.h"

namespace quillet {
namespace {

// An icon text of one colour, distinct for each `shade`.
QString icon(uint8_t shade) {
  iconText::pixels p;
  p.fill({shade, 0x10, 0xAB});
  return iconText::encode(p);
}

// The letter that opens each line is the kind of its value (s text, f floating point, i integer, b
// boolean), so changing a field's type changes this text even when its value stays the same.
const QString kNineLines = QStringLiteral(
    "s1700000000000\r\n"
    "f3800000060\r\n"
    "i1\r\n"
    "sHello\r\n"
    "sAnn\r\n"
    "s0\r\n"
    "bf\r\n"
    "i-1\r\n"
    "shigh\r\n");

XJmessage received() {
  XJmessage m("msg", messageOrigin{"linux", "5.0", "", "Ann"}, "Bob;Cy", 3800000000.0);
  m.set("id", "1700000000000");
  m.set("orig", "Ann");
  // Sixty seconds after the message's own date, so that a test can tell which of the two times an
  // envelope took.
  m.set("Mdelay", 3800000060.0);
  m.set("priority", "high");
  m.set("text", "Hello\r\nthere");
  return m;
}

TEST(XJenvelope, textOfAnEnvelopeWithoutIconIsNineLines) {
  XJmessage m = received();
  XJenvelope e(m, XJenvelopeStuff::envelopeGetSubject(m), XJenvelopeStuff::kFolderIn, false);
  EXPECT_EQ(e.serialize(), kNineLines);
  EXPECT_EQ(e.who, "Ann");
  EXPECT_EQ(e.date, 3800000060.0);  // the delivery time of a delayed message
  EXPECT_EQ(e.iconIndex, -1);

  XJenvelope back;
  EXPECT_TRUE(back.unserialize(kNineLines));
  EXPECT_EQ(back.serialize(), kNineLines);
  EXPECT_EQ(back.iconIndex, -1);
  EXPECT_EQ(back.folderID, 1);
  EXPECT_FALSE(back.sentByMe);
  EXPECT_EQ(back.type(), "XJen");
}

TEST(XJenvelope, iconTextFollowsTheNinthLineAndMapsToOneSharedPicture) {
  XJmessage m = received();
  m.set("Micon", icon(1));
  XJenvelope e(m, "s", 1, false);
  const QString text = e.serialize();
  EXPECT_TRUE(text.endsWith("\r\nshigh\r\n" + icon(1)));
  // The nine lines of kNineLines are 67 characters; the subject "s" in place of "Hello" takes four
  // away, which leaves 63 before the icon text.
  EXPECT_EQ(text.size(), 63 + iconText::kTextLength);

  XJenvelope back;
  back.unserialize(text);
  EXPECT_EQ(back.iconIndex, e.iconIndex);
  EXPECT_EQ(XJmessengerStuff::XJMpictureList()[back.iconIndex], iconText::decode(icon(1)));
  // The same picture spelt in lower case is the same entry; another icon gets the next index.
  EXPECT_EQ(XJmessengerStuff::XJMpictureStore(icon(1).toLower()), e.iconIndex);
  // A picture not seen before goes to the end of the list, so its index is the new size less one.
  // This needs icon(2) to be unused by whatever ran earlier in the process.
  const int32_t other = XJmessengerStuff::XJMpictureStore(icon(2));
  EXPECT_EQ(other, static_cast<int32_t>(XJmessengerStuff::XJMpictureList().size()) - 1);
  EXPECT_NE(other, e.iconIndex);
}

TEST(XJenvelope, anEmptyIconTextIsNoIcon) {
  // An archived transcript whose peer sent no icon carries an empty one.
  XJmessage m = received();
  m.set("Micon", "");
  XJenvelope e(m, "s", 1, false);
  EXPECT_EQ(e.iconIndex, -1);
  EXPECT_FALSE(e.serialize().endsWith("000000"));  // no black picture stored
}

TEST(XJenvelope, fieldsTakenFromAMessage) {
  testCatalogFactory catalogs;
  QTemporaryDir dir;
  ASSERT_TRUE(testFiles::writeFile(dir.filePath("5"), "b"));

  XJmessage bare;
  XJenvelope fromNobody(bare, "", 1, false);
  EXPECT_EQ(fromNobody.who, "");
  EXPECT_EQ(fromNobody.status, "0");
  EXPECT_EQ(fromNobody.enclosures, -1);
  XJenvelope toNobody(bare, "", 2, true);
  EXPECT_EQ(toNobody.who, "");

  XJmessage sent = received();
  // Without the delivery time the envelope has to fall back on "date", 3800000000.
  sent.delete_("Mdelay");
  sent.set("encsMac", std::make_shared<fileItem>(dir.filePath("5")));
  XJenvelope mine(sent, "", 2, true);
  EXPECT_EQ(mine.who, "Bob;Cy");
  EXPECT_EQ(mine.date, 3800000000.0);
  EXPECT_EQ(mine.enclosures, -1);  // "encsMac" alone is no attachment

  // With attachments: the number of the catalog's entries, not of its files.
  sent.set("encsCat", std::make_shared<testCatalog>("count.2:name0.YQ==:size0.1:name0.Yg==:junk"));
  sent.set("encs", std::make_shared<fileItem>(dir.filePath("5")));
  // The 3 matches the distinct keys count, name0 and size0: the second name0 repeats a key and
  // junk has no value, while count itself says 2.
  EXPECT_EQ(XJenvelope(sent, "", 2, true).enclosures, 3);
  sent.delete_("encsCat");
  EXPECT_EQ(XJenvelope(sent, "", 2, true).enclosures, -1);
}

TEST(XJenvelope, aBooleanNinthLineIsReadAsFlags) {
  // Cutting at "shigh" keeps the first eight lines, so that a ninth of another kind can be put
  // after them.
  const QString eight = kNineLines.left(kNineLines.indexOf("shigh"));
  XJenvelope yes, no;
  yes.unserialize(eight + "bt\r\n");
  no.unserialize(eight + "bf\r\n");
  EXPECT_EQ(yes.flags, "t");
  EXPECT_EQ(no.flags, "");
}

TEST(XJenvelope, flagsAndControlMail) {
  XJenvelope e("1", "Ann", 0, "< Control Message >", 1, false);
  EXPECT_TRUE(e.isInternalMessage());
  e.setFlag("high");
  // The same flag in other letters must not be added a second time.
  e.setFlag("HIGH");
  EXPECT_EQ(e.flags, "high");
  // Flags are looked up as a part of the text, so a flag whose name lies within another's is found
  // as well.
  EXPECT_TRUE(e.hasFlag("igh"));
  EXPECT_FALSE(XJenvelope("1", "Ann", 0, "Hello", 1, false).isInternalMessage());
}

// A CR past the first character ends the subject wherever it stands, hence 300 characters in one
// case. With the CR at index 0 there is no first line to take, and the limit of 127 applies with
// the CR counted.
TEST(XJenvelopeStuff, subjectsOfMessageTexts) {
  const QString long300(300, u'a');
  struct testCase {
    QString text;
    QString subject;
  } cases[] = {
      {"Subject:   Lunch\rsecond line", "Lunch"},
      {"subject:lunch", "lunch"},
      {"Subjects: no", "Subjects: no"},
      {"Re: Subject: x", "Re: Subject: x"},
      {long300, long300.left(127)},
      {long300 + "\rmore", long300},
      {"\r" + long300, ("\r" + long300).left(127)},
      // Characters, not UTF-16 units: a character outside the BMP is never cut in two.
      {QString(126, u'b') + QString::fromUcs4(U"\U0001F600x"),
       QString(126, u'b') + QString::fromUcs4(U"\U0001F600")},
  };
  for (const auto& c : cases) {
    XJmessage m;
    m.set("text", c.text);
    EXPECT_EQ(XJenvelopeStuff::envelopeGetSubject(m), c.subject) << c.text.toStdString();
  }
  QString plain = "Subject: x";
  XJenvelopeStuff::envelopeRemoveSubjectPrefix(plain);
  EXPECT_EQ(plain, "x");
}

TEST(XJenvelopeStuff, onlyTheTrashIsLeftOutOfAll) {
  // 4, 1234 and -1 have no constant of their own: a folder the code does not know is listed too.
  for (int32_t folder : {0, 1, 2, 4, 1234, -1})
    EXPECT_TRUE(XJenvelopeStuff::doesFolderAppearInAll(folder));
  EXPECT_FALSE(XJenvelopeStuff::doesFolderAppearInAll(3));
}

}  // namespace
}  // namespace quillet
