/*
 * Checks how a message keeps its keys in order, copies itself, holds attachments, sorts its
 * recipients, reads received text in a named encoding and deletes bundles from disk. The first
 * tests work in memory, reading the key list through one helper, because that list is what the
 * encoder walks. The deletion tests share a fixture that builds a real attachments folder beside
 * an outside folder, so that each can check both what went and what stayed. The attachments folder
 * is set on the class rather than on a message, so the fixture sets it before each test and clears
 * it afterwards.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>

#include "core/dateUtilities.h"
#include "core/listUtilities.h"
#include "core/testFiles.h"
#include "core/testLog.h"
#include "messages/XJmessage.h"
#include "messages/bundleRemoval.h"
#include "messages/messagesTestSupport.h"
#include "messages/textEncodings.h"

namespace quillet {
namespace {

// Reads the order list itself rather than looking keys up, so a key listed twice or left behind
// after a delete shows in the comparison.
QStringList orderOf(const XJmessage& message) {
  QStringList keys;
  for (const variant& key : message.order.a) keys << key.toString();
  return keys;
}

TEST(XJmessage, datedConstructorSetsTheSenderPairsFirstAndToOnlyWhenGiven) {
  XJmessage ping(QStringLiteral("ping"), kOrigin, QString(), 3800000000.0);
  EXPECT_EQ(orderOf(ping), (QStringList{"plat", "vers", "fromFlags", "from", "type", "date"}));
  EXPECT_FALSE(ping.defined("to"));
  EXPECT_EQ(ping.get("from"), variant("Ann"));
  EXPECT_EQ(ping.get("date"), variant(3800000000.0));

  XJmessage mail(QStringLiteral("msg"), kOrigin, QStringLiteral("Bob;Cy"));
  EXPECT_EQ(orderOf(mail).last(), QStringLiteral("to"));
  EXPECT_EQ(mail.getTo(), QStringLiteral("Bob;Cy"));
  // With no date given the constructor takes the present time; the five seconds allow for a slow
  // run between the two clock readings.
  EXPECT_NEAR(mail.get("date").toDouble(), dateUtilities::nowTotalSeconds(), 5.0);
  EXPECT_EQ(XJmessage().getTo(), QString());
}

TEST(XJmessage, keyOrderFollowsFirstSetAndSurvivesDeleteAndClear) {
  XJmessage m;
  m.set("text", "one");
  m.set("id", "1");
  m.set("TEXT", "two");  // keys ignore case: the same entry, first spelling and place kept
  EXPECT_EQ(orderOf(m), (QStringList{"text", "id"}));
  EXPECT_EQ(m.get("text"), variant("two"));

  // Deleting ignores case too, and gives up the key's place: "text" set again lands behind "id"
  // instead of returning to the front.
  m.delete_("Text");
  m.set("text", "three");
  EXPECT_EQ(orderOf(m), (QStringList{"id", "text"}));
  EXPECT_EQ(m.len(), 2);

  // After clear, keys set again are listed once, as the encoder walks this list.
  m.clear();
  m.set("id", "2");
  EXPECT_EQ(orderOf(m), QStringList{"id"});
}

TEST(XJmessage, cloneSharesValuesButKeepsItsOwnOrder) {
  XJmessage m(QStringLiteral("msg"), kOrigin, QStringLiteral("Bob"), 1.0);
  auto catalog = std::make_shared<testCatalog>("count.0");
  auto bundle = std::make_shared<fileItem>("/nowhere/1");
  m.set("encsCat", catalog);
  m.set("encs", bundle);

  // The expectations below compare pointers, so the copy must hold the very same catalog and
  // bundle objects. A key added to the copy must not reach the original's order list.
  auto copy = m.cloneMessage();
  EXPECT_EQ(orderOf(*copy), orderOf(m));
  EXPECT_EQ(copy->get("encsCat").toObject(), catalog);
  EXPECT_EQ(copy->get("encs").toObject(), bundle);
  copy->set("extra", 1);
  EXPECT_FALSE(m.defined("extra"));
  // Nine is the six sender pairs, "to", and the two attachment keys; "extra" would make it ten.
  EXPECT_EQ(m.order.len(), 9);

  // Cloning through the base type must still give a message, since a plain hash would lack the
  // message's own methods.
  std::unique_ptr<aHash> asHash = m.clone();
  EXPECT_NE(dynamic_cast<XJmessage*>(asHash.get()), nullptr);
}

TEST(XJmessage, attachmentsNeedBothAnExistingBundleAndItsCatalog) {
  QTemporaryDir dir;
  const QString path = dir.filePath("123");
  auto catalog = catalogOf("count.1");

  // The file at this path is not written yet, so the catalog is kept while the bundle key is left
  // out, and the message does not count as having attachments.
  XJmessage missing;
  XJattachments gone(std::make_shared<fileItem>(path), catalog);
  missing.setAttachments(&gone);
  EXPECT_TRUE(missing.defined("encsCat"));
  EXPECT_FALSE(missing.defined("encs"));
  EXPECT_FALSE(missing.hasAttachments());

  ASSERT_TRUE(testFiles::writeFile(path, "x"));
  XJmessage present;
  XJattachments there(std::make_shared<fileItem>(path), catalog);
  present.setAttachments(&there);
  EXPECT_TRUE(present.hasAttachments());
  EXPECT_EQ(orderOf(present), (QStringList{"encsCat", "encs"}));

  // The file exists by now, so it is the lack of a catalog that makes the answer false; adding the
  // second bundle key does not make up for it.
  XJmessage bundleOnly;
  bundleOnly.set("encs", std::make_shared<fileItem>(path));
  EXPECT_FALSE(bundleOnly.hasAttachments());
  bundleOnly.set("encsMac", std::make_shared<fileItem>(path));
  EXPECT_FALSE(bundleOnly.hasAttachments());

  XJmessage nothing;
  nothing.setAttachments(nullptr);
  EXPECT_EQ(nothing.len(), 0);
}

TEST(XJmessage, recipientsSplitIntoPlainCopyAndBlindCopy) {
  XJmessage m;
  m.set("to", "a;b;c");
  m.set("ccDestNames", "b");
  // The capital "C" must still match the "c" in "to", and the result carries the spelling from
  // "to". With b and c claimed as copies, a is the one plain recipient.
  m.set("bccDestNames", "C");
  QString to, cc, bcc;
  m.fillDestNameStrings(to, cc, bcc);
  EXPECT_EQ(to, "a");
  EXPECT_EQ(cc, "b");
  EXPECT_EQ(bcc, "c");

  // Names are appended, so what the caller had in the list stays in front. The blind copy c
  // appears in neither list, as this method has no way to hand it back.
  list toList, ccList;
  toList.append("earlier");
  m.getToCCDestNames(toList, ccList);
  EXPECT_EQ(listUtilities::joinList(toList, ","), "earlier,a");
  EXPECT_EQ(listUtilities::joinList(ccList, ","), "b");

  // Without "ccDestNames" the caller's copies stand; an empty field is a name of its own.
  XJmessage plain;
  // This splits into "x", an empty name and "y". The caller's list already has "y" as a copy, so
  // "x" and the empty name remain, which join to "x,".
  plain.set("to", "x;;y");
  list toNames, ccNames;
  ccNames.append("y");
  plain.getToCCDestNames(toNames, ccNames);
  EXPECT_EQ(listUtilities::joinList(toNames, ","), "x,");
  EXPECT_EQ(listUtilities::joinList(ccNames, ","), "y");

  // A message without "to" gives no names at all, not one empty name.
  list none, noCopies;
  XJmessage().getToCCDestNames(none, noCopies);
  EXPECT_EQ(none.len(), 0);
}

TEST(XJmessage, receivedTextBytesTakeTheEncodingTheMessageNames) {
  struct testCase {
    int32_t code;
    QByteArray line;
    QString text;
  } cases[] = {
      {textEncodings::kUTF8, "sJos\xC3\xA9", QStringLiteral("Jos\u00E9")},
      {textEncodings::kMacRoman, "sJos\x8E \xD2x\xD3", QStringLiteral("Jos\u00E9 \u201Cx\u201D")},
      {textEncodings::kISOLatin1, "sJos\xE9", QStringLiteral("Jos\u00E9")},
      {0x7777, "sJos\xC3\xA9", QStringLiteral("Jos\u00E9")},  // unknown: UTF-8
  };
  for (const auto& c : cases) {
    XJmessage m;
    // First the text is set as read in UTF-8, which spoils the Mac Roman and Latin-1 lines; the
    // right text can then come only from the raw bytes. The leading "s" is the kind letter of the
    // typed line, not part of the text, so it is skipped here but kept in the bytes below.
    m.set("text", QString::fromUtf8(c.line.mid(1)));
    m.set("encoding", c.code);
    m.receivedTextBytes = c.line;
    m.setMesssageTextEncoding();
    EXPECT_EQ(m.get("text").toString(), c.text) << c.code;
    // The raw bytes are dropped once read, so a later call finds nothing to convert and leaves the
    // text alone.
    EXPECT_FALSE(m.receivedTextBytes.has_value());
  }

  // Text that did not arrive as bytes is already read: nothing changes.
  XJmessage stored;
  stored.set("text", QStringLiteral("Jos\u00E9"));
  stored.set("encoding", textEncodings::kMacRoman);
  stored.setMesssageTextEncoding();
  EXPECT_EQ(stored.get("text").toString(), QStringLiteral("Jos\u00E9"));
}

// Lays out a bundle "123" with its unpacked folder "123f" next to it, the bundle's name plus "f",
// and a file outside the attachments folder that must outlive each deletion.
class bundleDeletion : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root.isValid());
    attachments = root.filePath("attachments");
    ASSERT_TRUE(QDir().mkpath(attachments + "/123f/inner/deeper"));
    ASSERT_TRUE(testFiles::writeFile(attachments + "/123", "bundle"));
    ASSERT_TRUE(testFiles::writeFile(attachments + "/123f/inner/deeper/file", "x"));
    ASSERT_TRUE(QDir().mkpath(root.filePath("outside")));
    ASSERT_TRUE(testFiles::writeFile(root.filePath("outside/keep"), "keep"));
    XJmessage::setAttachmentsFolder(attachments);
  }
  void TearDown() override { XJmessage::setAttachmentsFolder(QString()); }

  QTemporaryDir root;
  QString attachments;
};

TEST_F(bundleDeletion, deletesTheBundleAndItsWholeUnpackedFolder) {
  XJmessage m;
  m.set("encs", std::make_shared<fileItem>(attachments + "/123"));
  m.deleteAttachments();
  EXPECT_FALSE(QFile::exists(attachments + "/123"));
  EXPECT_FALSE(QFile::exists(attachments + "/123f"));
  EXPECT_TRUE(m.defined("encs"));  // the key stays
  EXPECT_TRUE(QFile::exists(attachments));

  // Nothing left to delete is no failure, and a bundle without a folder goes alone.
  EXPECT_EQ(m.deleteAttachmentsBundle(fileItem(attachments + "/123")), QString());
  ASSERT_TRUE(testFiles::writeFile(attachments + "/456", "b"));
  EXPECT_EQ(m.deleteAttachmentsBundle(fileItem(attachments + "/456")), QString());
  EXPECT_FALSE(QFile::exists(attachments + "/456"));
}

// An unpacked folder nested deeper than the process may hold descriptors goes whole.
TEST_F(bundleDeletion, deletesAnUnpackedFolderOfAnyDepth) {
  // The nesting of 400 is far above the limit of 32 open files set below, so a deletion that held
  // one descriptor for each level would fail. The call returns an open descriptor of the deepest
  // folder, which is closed before the limit applies.
  const int deepest = testFiles::makeNestedFolders(attachments + "/123f/inner", 400);
  ASSERT_GE(deepest, 0);
  ::close(deepest);
  XJmessage m;
  {
    testFiles::openFileLimit limit(32);
    EXPECT_EQ(m.deleteAttachmentsBundle(fileItem(attachments + "/123")), QString());
  }
  EXPECT_FALSE(QFileInfo::exists(attachments + "/123f"));
  EXPECT_FALSE(QFileInfo::exists(attachments + "/123"));
}

TEST_F(bundleDeletion, nothingOutsideTheAttachmentsFolderIsDeleted) {
  testLog log;
  const QString outside = root.filePath("outside");
  ASSERT_TRUE(QDir().mkpath(outside + "/9f"));
  ASSERT_TRUE(testFiles::writeFile(outside + "/9", "b"));
  // A link in place of an unpacked folder, pointing out of the attachments folder.
  std::filesystem::create_directory_symlink(outside.toStdString(),
                                            (attachments + "/77f").toStdString());
  ASSERT_TRUE(testFiles::writeFile(attachments + "/77", "b"));
  // A link in place of the attachments folder's parent path.
  std::filesystem::create_directory_symlink(outside.toStdString(),
                                            (attachments + "/sub").toStdString());

  XJmessage m;
  // The first three paths reach the same outside file: directly, by "..", and through the link
  // "sub". The other three name no bundle at all. Each must return a reason, and the file and its
  // "9f" folder must still be there.
  for (const QString& path : {outside + "/9", attachments + "/../outside/9", attachments + "/sub/9",
                              QString("/"), QString(".."), QString()})
    EXPECT_NE(m.deleteAttachmentsBundle(fileItem(path)), QString()) << path.toStdString();
  EXPECT_TRUE(QFile::exists(outside + "/9"));
  EXPECT_TRUE(QFile::exists(outside + "/9f"));
  EXPECT_TRUE(log.content.contains("Unable to delete attachments"));

  EXPECT_EQ(m.deleteAttachmentsBundle(fileItem(attachments + "/77")), QString());
  EXPECT_FALSE(QFileInfo::exists(attachments + "/77f"));  // the link went
  EXPECT_TRUE(QFile::exists(outside + "/keep"));          // not what it pointed to

  // With no attachments folder set, no path can count as inside it, so even a bundle that was
  // deletable before is refused and stays.
  XJmessage::setAttachmentsFolder(QString());
  ASSERT_TRUE(testFiles::writeFile(attachments + "/5", "b"));
  EXPECT_NE(m.deleteAttachmentsBundle(fileItem(attachments + "/5")), QString());
  EXPECT_TRUE(QFile::exists(attachments + "/5"));
}

// The quit empties the folder but for the bundles of messages still on their way.
TEST_F(bundleDeletion, clearingTheFolderKeepsOnlyTheBundlesNamed) {
  const QString outside = root.filePath("outside");
  for (const char* name : {"/456", "/789", "/stray"})
    ASSERT_TRUE(testFiles::writeFile(attachments + name, "b"));
  ASSERT_TRUE(QDir().mkpath(attachments + "/789f/inner"));
  ASSERT_TRUE(testFiles::writeFile(outside + "/789", "b"));
  std::filesystem::create_directory_symlink(outside.toStdString(),
                                            (attachments + "/sub").toStdString());

  // Only a path directly inside the folder keeps anything, and only the bundle itself.
  const QStringList keep = {attachments + "/456", root.filePath("attachments/../attachments/123"),
                            outside + "/789",     attachments + "/sub/keep",
                            attachments + "/999", QString()};
  // "456" is kept by its plain path and "123" by one that leads back into the folder through "..".
  // The outside "789" does not protect the bundle of the same name inside, and the path through
  // "sub" does not protect the link. "123f" goes although its bundle stays.
  EXPECT_EQ(bundleRemoval::clearAttachmentsFolder(attachments, keep), QString());
  // Hidden and system entries are listed too, so that a leftover link or dot file would show up in
  // the comparison.
  QStringList left =
      QDir(attachments)
          .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
  left.sort();
  EXPECT_EQ(left, QStringList({"123", "456"}));
  EXPECT_TRUE(QFile::exists(outside + "/keep"));  // the link went, not what it pointed to
  EXPECT_TRUE(QFile::exists(outside + "/789"));

  // Nothing to keep: the folder goes too, and a folder already gone is no failure.
  EXPECT_EQ(bundleRemoval::clearAttachmentsFolder(attachments, {outside + "/789"}), QString());
  EXPECT_FALSE(QFileInfo::exists(attachments));
  EXPECT_EQ(bundleRemoval::clearAttachmentsFolder(attachments, {attachments + "/456"}), QString());
  // An empty folder path must be refused with a reason, since Qt takes an empty directory path to
  // mean the current directory.
  EXPECT_NE(bundleRemoval::clearAttachmentsFolder(QString(), {}), QString());
  EXPECT_TRUE(QFile::exists(outside + "/keep"));
}

}  // namespace
}  // namespace quillet
