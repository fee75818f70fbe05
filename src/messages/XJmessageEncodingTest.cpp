#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "core/testFiles.h"
#include "core/testLog.h"
#include "messages/XJmessage.h"
#include "messages/XJmessageWireReader.h"
#include "messages/ZQfHash.h"
#include "messages/messagesTestSupport.h"
#include "messages/storedWireSource.h"
#include "messages/textEncodings.h"

namespace quillet {
namespace {

// The bytes of a chunk list as a sender writes them, files included.
QByteArray wireBytes(const encodedChunkList& chunks) {
  QByteArray bytes;
  for (const encodedChunk& chunk : chunks)
    bytes +=
        chunk.isFile() ? testFiles::readFile(chunk.file->path).left(chunk.fileLength) : chunk.text;
  return bytes;
}

class messageEncoding : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    attachments = QDir(dir.path()).absoluteFilePath("attachments");
    ASSERT_TRUE(QDir().mkpath(attachments));
    XJmessage::setAttachmentsFolder(attachments);
    bundlePath = attachments + "/1700000000123";
    ASSERT_TRUE(testFiles::writeFile(bundlePath, "BUN\r\nDLE"));
  }
  void TearDown() override { XJmessage::setAttachmentsFolder(QString()); }

  // A message as the node assembles one with an attachment, plus keys of the application.
  std::shared_ptr<XJmessage> mail() {
    auto m = std::make_shared<XJmessage>("msg", kOrigin, "Bob;Cy", 3800000000.0);
    m->set("id", "1700000000000");
    m->set("text", "Hello\r\nWorld \\ end");
    m->set("encoding", textEncodings::kUTF8);
    m->set("attachmentNames", "a.txt");
    XJattachments packed(std::make_shared<fileItem>(bundlePath),
                         catalogOf("count.1:name0.YS50eHQ="));
    m->setAttachments(&packed);
    m->set("ZQtype", "mail");
    m->set("Mdelay", 60.0);
    m->set("ZQisAutoReply", true);
    return m;
  }

  static constexpr const char* kHead =
      "plat\r\nlinux\r\nvers\r\n5.0\r\nfromFlags\r\ns\r\nfrom\r\nAnn\r\ntype\r\nmsg\r\n"
      "date\r\n3800000000\r\nto\r\nsBob;Cy\r\nid\r\ns1700000000000\r\n"
      "text\r\nsHello\\nWorld \\\\ end\r\nencoding\r\ni134217984\r\n"
      "attachmentNames\r\nsa.txt\r\nencsCat\r\ncount.1:name0.YS50eHQ=\r\n";
  // On the wire a backslash is doubled only where a lone one would read as an escape.
  static QByteArray wireHead() {
    return QByteArray(kHead).replace("World \\\\ end", "World \\ end");
  }
  static constexpr const char* kTail =
      "ZQtype\r\nsmail\r\nMdelay\r\nf60\r\nZQisAutoReply\r\nbt\r\n.\r\n";

  testCatalogFactory catalogs;
  QTemporaryDir dir;
  QString attachments;
  QString bundlePath;
};

TEST_F(messageEncoding, wireFormIsTextThenTheCountedBundleThenText) {
  auto m = mail();
  auto chunks = m->buildEncodedMessage("linux", false);
  ASSERT_TRUE(chunks);
  ASSERT_EQ(chunks->size(), 3u);
  EXPECT_EQ((*chunks)[0].text, wireHead() + "encs.8\r\n");
  EXPECT_TRUE((*chunks)[1].isFile());
  EXPECT_EQ((*chunks)[1].file->path, bundlePath);
  EXPECT_EQ((*chunks)[1].fileLength, 8);
  EXPECT_EQ((*chunks)[2].text, QByteArray(kTail));
  const QByteArray all = wireBytes(*chunks);
  EXPECT_EQ(all, wireHead() + "encs.8\r\nBUN\r\nDLE" + kTail);
  EXPECT_EQ(m->encodedMessageSize, all.size());

  // A second encoding is a new, equal list; the first stays as the sender holds it.
  auto again = m->buildEncodedMessage("any", false);
  EXPECT_NE(again, chunks);
  EXPECT_EQ(wireBytes(*again), all);
  EXPECT_EQ(m->encodedMessageSize, all.size());
}

TEST_F(messageEncoding, storageFormNamesTheBundleAndReadsBackToTheSameMessage) {
  auto m = mail();
  const QString stored = m->serialize();
  EXPECT_EQ(stored, QString(kHead) + "encs\r\n" + bundlePath + "\r\n" + kTail);
  EXPECT_FALSE(m->encodedMessage);

  XJmessage back;
  EXPECT_TRUE(back.unserialize(stored));
  EXPECT_EQ(back.order.len(), m->order.len());
  EXPECT_EQ(back.get("date"), variant("3800000000"));  // text until a reader converts it
  EXPECT_EQ(back.get("text"), variant("Hello\r\nWorld \\ end"));
  EXPECT_EQ(back.get("encoding"), variant(textEncodings::kUTF8));
  EXPECT_EQ(back.get("Mdelay"), variant(60.0));
  EXPECT_EQ(back.get("ZQisAutoReply"), variant(true));
  EXPECT_EQ(back.get("encsCat").as<testCatalog>()->text, "count.1:name0.YS50eHQ=");
  EXPECT_EQ(back.get("encs").as<fileItem>()->path, bundlePath);
  EXPECT_TRUE(back.hasAttachments());
  EXPECT_EQ(back.serialize(), stored);
}

TEST_F(messageEncoding, storedBundlesAreFoundByTheirDigitsInTheAttachmentsFolder) {
  XJmessage m;
  m.unserialize("encs\r\n/some/old/place/0042\r\nencsMac\r\n/etc/passwd\r\n.\r\n");
  EXPECT_EQ(m.get("encs").as<fileItem>()->path, attachments + "/0042");
  // No digits at the end: a file that does not exist, outside the attachments folder.
  const QString none = m.get("encsMac").as<fileItem>()->path;
  EXPECT_TRUE(none.endsWith("/__x"));
  EXPECT_FALSE(none.startsWith(attachments));
}

TEST_F(messageEncoding, smallMessagesAreOneTextChunk) {
  XJmessage empty;
  auto chunks = empty.buildEncodedMessage("any", false);
  ASSERT_EQ(chunks->size(), 1u);
  EXPECT_EQ((*chunks)[0].text, ".\r\n");
  EXPECT_EQ(empty.encodedMessageSize, 3);

  XJmessage ping("ping", kOrigin, "", 3800000000.5);
  const QByteArray pingBytes =
      "plat\r\nlinux\r\nvers\r\n5.0\r\nfromFlags\r\ns\r\nfrom\r\nAnn\r\ntype\r\nping\r\n"
      "date\r\n3800000000\r\n.\r\n";
  chunks = ping.buildEncodedMessage("any", false);
  ASSERT_EQ(chunks->size(), 1u);
  EXPECT_EQ((*chunks)[0].text, pingBytes);
  EXPECT_EQ(ping.serialize(), QString::fromUtf8(pingBytes));
}

TEST_F(messageEncoding, whatCannotTravelIsLeftOutAndTheRestStillDoes) {
  testLog log;
  XJmessage m;
  m.set("nothing", variant());
  m.set("aFile", std::make_shared<fileItem>(bundlePath));
  for (const char* key : {"a.b", "cr\rkey", "lf\nkey", "."}) m.set(key, "x");
  m.set("", "empty key");
  m.set("from", "Eve\r\nencs.4");  // a plain value cannot end its line early
  m.set("kept", 7);
  EXPECT_EQ(QString(m.serialize()), "from\r\nEve encs.4\r\nkept\r\ni7\r\n.\r\n");
  EXPECT_TRUE(m.defined("nothing"));
  EXPECT_TRUE(m.defined("aFile"));
  EXPECT_TRUE(log.content.contains("Left out a key that cannot be encoded: a.b"));
  EXPECT_TRUE(log.content.contains("cr\\rkey"));
}

TEST_F(messageEncoding, aMissingBundleIsCountedAsEmpty) {
  XJmessage m;
  m.set("encsCat", std::make_shared<testCatalog>("count.0"));
  m.set("encs", std::make_shared<fileItem>(attachments + "/999"));
  auto chunks = m.buildEncodedMessage("any", false);
  ASSERT_EQ(chunks->size(), 3u);
  EXPECT_EQ((*chunks)[0].text, "encsCat\r\ncount.0\r\nencs.0\r\n");
  EXPECT_EQ((*chunks)[1].fileLength, 0);
  EXPECT_EQ(m.encodedMessageSize, 29);
}

// The message a peer's wire bytes make, as a receive connection reads it; null when refused.
std::shared_ptr<XJmessage> readWire(QByteArray bytes) {
  XJmessageWireReader reader;
  if (reader.read(bytes) != XJmessageWireReader::readResult::complete) return nullptr;
  return reader.message();
}

// The value lines of `key` in a wire form.
QByteArray valueLine(const QByteArray& wire, const QByteArray& key) {
  const qsizetype at = wire.indexOf("\r\n" + key + "\r\n");
  if (at < 0) return "[no " + key + "]";
  const qsizetype from = at + key.size() + 4;
  return wire.mid(from, wire.indexOf("\r\n", from) - from);
}

// Bytes a peer put in that are not UTF-8 are read as replacement characters, of three bytes each
// in UTF-8, and go on as such: a backslash before them stays one byte, as it came. What the
// server weighs before it answers (wireValueSizes) is what its sends then give, from memory and
// from the store's file alike, and both read back as the message it took.
TEST(messageEncodingOfPeerBytes, bytesThatAreNotUTF8GoOnAsTheirReplacementAndAreWeighedSo) {
  testRecordsFactory records;
  testLog log;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  XJmessage::setAttachmentsFolder(dir.filePath("attachments"));
  ZQfHash store{dir.filePath("messages")};
  struct testCase {
    const char* name;
    QByteArray unit;    // repeated in each value
    QByteArray goesOn;  // the unit as it goes on
  } cases[] = {
      {"a backslash before a byte that is never UTF-8", "\\\xff", "\\\xef\xbf\xbd"},
      {"the same, its backslash escaped", "\\\\\xff", "\\\xef\xbf\xbd"},
      {"the byte alone", "\xff", "\xef\xbf\xbd"},
      // Each byte of it that cannot be read is one replacement.
      {"a backslash before a character cut short", "\\\xe2\x82", "\\\xef\xbf\xbd\xef\xbf\xbd"},
      {"a backslash before the replacement itself", "\\\xef\xbf\xbd", "\\\xef\xbf\xbd"},
      {"before an escape", "\xff\\\\", "\xef\xbf\xbd\\"},
  };
  int id = 100;
  for (const testCase& c : cases) {
    SCOPED_TRACE(c.name);
    constexpr int kUnits = 3000;
    const QByteArray sent = "s" + c.unit.repeated(kUnits);
    auto taken = readWire("id\r\ns" + QByteArray::number(++id) + "\r\nnote\r\n" + sent +
                          "\r\ntext\r\n" + sent + "\r\n.\r\n");
    ASSERT_TRUE(taken);
    const QByteArray goesOn = "s" + c.goesOn.repeated(kUnits);
    const XJmessage::wireSizes sizes = taken->wireValueSizes();
    EXPECT_EQ(sizes.largest, goesOn.size());
    EXPECT_EQ(sizes.text, goesOn.size());

    QByteArray fromMemory;
    for (const encodedChunk& chunk : *taken->buildEncodedMessage("linux", false))
      fromMemory += chunk.text;
    EXPECT_TRUE(valueLine(fromMemory, "note") == goesOn);
    EXPECT_TRUE(valueLine(fromMemory, "text") == goesOn);

    const QString key = taken->get("id").toString();
    ASSERT_TRUE(store.trySet(key, taken).isEmpty());
    storedWireSource source(store.openStored(key));
    QByteArray streamed;
    for (int guard = 0; guard < 100000; ++guard) {
      storedWireSource::piece piece;
      ASSERT_TRUE(source.next(4096, piece)) << source.failure().toStdString();
      if (piece.end) break;
      streamed += piece.text;
    }
    EXPECT_TRUE(streamed == fromMemory);

    auto passedOn = readWire(streamed);
    ASSERT_TRUE(passedOn);
    for (const char* k : {"note", "text"})
      EXPECT_TRUE(passedOn->get(k).toString() == taken->get(k).toString()) << k;
  }
  XJmessage::setAttachmentsFolder(QString());
}

TEST(messageStorageReading, partialTextsReadWhatIsThere) {
  struct testCase {
    QString text;
    QStringList keys;
  } cases[] = {
      {"", {}},
      {"id\r\ns1", {}},                                  // no line end after the value
      {"id\r\ns1\r\nto", {"id"}},                        // a key without a line end
      {"id\r\ns1\r\nfrom\r\nAnn", {"id", "from"}},       // a key without its value line
      {"id\r\ns1\r\n.\r\nto\r\nsB\r\n", {"id"}},         // nothing after the end line
      {"id\r\nq1\r\nn\r\nofoo.x\r\nk\r\ns\r\n", {"k"}},  // unknown kind and tag dropped
  };
  for (const auto& c : cases) {
    XJmessage m;
    EXPECT_TRUE(m.unserialize(c.text));
    QStringList keys;
    m.keysAsStringList(keys);
    EXPECT_EQ(keys, c.keys) << c.text.toStdString();
  }
  XJmessage m;
  m.unserialize("id\r\ns1\r\nfrom\r\nAnn");
  EXPECT_EQ(m.get("from"), variant(""));  // the pair (key, empty text)
}

}  // namespace
}  // namespace quillet
