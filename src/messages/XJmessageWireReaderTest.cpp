#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <ranges>

#include "core/CRLFstuff.h"
#include "core/testFiles.h"
#include "messages/XJattacher.h"
#include "messages/XJmessageWireReader.h"
#include "messages/attachmentsStuff.h"
#include "messages/attachmentsTestFiles.h"
#include "messages/bundleFileSink.h"
#include "messages/messageIdGenerator.h"
#include "messages/messagesTestSupport.h"
#include "messages/textEncodings.h"

namespace quillet {
namespace {

using readResult = XJmessageWireReader::readResult;

// A bundleFileSink over a temporary attachments folder, naming bundles 1, 2, 3 ...
class wireReading : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    attachments = dir.path();
    sink.freeBytes = [](const QString&) { return int64_t{1} << 40; };
    sink.newBundlePath = [this] { return attachments + "/" + QString::number(++made); };
  }
  QStringList filesInAttachments() const {
    return QDir(attachments).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
  }
  // Reads `bytes` in one piece.
  readResult readAll(XJmessageWireReader& reader, QByteArray bytes) { return reader.read(bytes); }

  testCatalogFactory catalogs;
  QTemporaryDir dir;
  QString attachments;
  int made = 0;
  bundleFileSink sink{dir.path()};
};

const QByteArray kMessage =
    "plat\r\nlinux\r\nvers\r\n5.0\r\nfromFlags\r\ns\r\nfrom\r\nAnn\r\ntype\r\nmsg\r\n"
    "date\r\n3800000000\r\nid\r\ns17\r\ntext\r\nsHi\\nthere\r\n"
    "encsCat\r\ncount.1\r\nencs.8\r\nBUN\r\nDLEZQtype\r\nsmail\r\n.\r\n";

TEST_F(wireReading, aMessageArrivingInAnyPiecesReadsTheSame) {
  for (int piece : {1, 3, 7, 1000}) {
    XJmessageWireReader reader(&sink);
    QStringList firstPairs;
    reader.pairComplete = [&](int32_t n, const QString& key, const QString& value) {
      if (n <= 4) firstPairs << key + "=" + value;
    };
    QByteArray buffer;
    readResult result = readResult::needMore;
    for (qsizetype at = 0; at < kMessage.size() && result == readResult::needMore; at += piece) {
      buffer += kMessage.mid(at, piece);
      result = reader.read(buffer);
    }
    ASSERT_EQ(result, readResult::complete) << piece << " " << reader.error().toStdString();
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_EQ(firstPairs, (QStringList{"plat=linux", "vers=5.0", "fromFlags=s", "from=Ann"}));
    auto m = reader.message();
    EXPECT_EQ(reader.pairsRead(), 11);
    EXPECT_EQ(m->get("text"), variant("Hi\r\nthere"));
    EXPECT_EQ(m->get("date"), variant("3800000000"));
    ASSERT_TRUE(m->hasAttachments());
    EXPECT_EQ(testFiles::readFile(m->get("encs").as<fileItem>()->path), "BUN\r\nDLE");
    EXPECT_EQ(m->order.get(m->order.ubound()), variant("ZQtype"));
  }
  EXPECT_EQ(filesInAttachments().size(), 4);  // one bundle kept per message read
}

TEST_F(wireReading, bytesAfterTheEndLineStayUnread) {
  XJmessageWireReader reader(&sink);
  QByteArray buffer = "\r\ntype\r\nping\r\n.\r\nnext\r\n";  // an empty key line is skipped
  EXPECT_EQ(reader.read(buffer), readResult::complete);
  EXPECT_EQ(buffer, "next\r\n");
  EXPECT_EQ(reader.read(buffer), readResult::complete);
  EXPECT_EQ(buffer, "next\r\n");
  EXPECT_EQ(reader.message()->get("type"), variant("ping"));
}

TEST_F(wireReading, peersCannotNameFilesOrSendBundlesWithoutCatalog) {
  testRecordsFactory records;  // so that a nested message could be made
  {
    XJmessageWireReader reader(&sink);
    ASSERT_EQ(readAll(reader,
                      "encs\r\n/etc/passwd\r\nencsMac.3\r\nabcencsMac\r\n/x/1\r\n"
                      "encsCatMac\r\ncount.1\r\nencsCat.7\r\ncount.0\r\n"
                      "fwd\r\noxjme.encs\\n/a/1\\n.\\n\r\n.\r\n"),
              readResult::complete);
    auto m = reader.message();
    QStringList keys;
    m->keysAsStringList(keys);
    EXPECT_EQ(keys, QStringList{"encsCat"});
    EXPECT_EQ(reader.pairsRead(), 6);
  }
  {
    // A bundle whose message has no catalog is deleted at the end.
    XJmessageWireReader reader(&sink);
    ASSERT_EQ(readAll(reader, "encs.2\r\nab.\r\n"), readResult::complete);
    EXPECT_FALSE(reader.message()->defined("encs"));
  }
  EXPECT_TRUE(filesInAttachments().isEmpty());
}

TEST_F(wireReading, limitsAndMalformedCountsEndTheReadWithAnError) {
  const QByteArray longKey(257, 'k');
  const QByteArray bigValue(XJmessageWireReader::kMaxValue + 2, 'v');
  // Two values of the largest size, less 100 bytes: room for 100 bytes more in the message.
  constexpr qsizetype full = XJmessageWireReader::kMaxValue;
  const QByteArray nearlyFull = "a." + QByteArray::number(full) + "\r\n" + QByteArray(full, 'a') +
                                "b." + QByteArray::number(full - 100) + "\r\n" +
                                QByteArray(full - 100, 'b');
  struct testCase {
    QByteArray bytes;
    QString error;
  } cases[] = {
      {longKey + "\r\nv\r\n", "key line too long"},
      {longKey + "x", "key line too long"},  // no line end yet: refused before it comes
      {"k\r\n" + bigValue, "value too long"},
      {"k." + QByteArray::number(XJmessageWireReader::kMaxValue + 1) + "\r\n", "value too long"},
      {nearlyFull + "c.101\r\n", "message too large"},                      // refused at its count
      {nearlyFull + "c\r\ns" + QByteArray(101, 'c'), "message too large"},  // before its end
      {nearlyFull + "c\r\ns" + QByteArray(100, 'c') + "\r\n", "message too large"},
      // The text is read as it comes, within the same limits.
      {"text\r\ns" + bigValue, "value too long"},
      {"text\r\ns" + bigValue + "\r\n", "value too long"},
      {nearlyFull + "text\r\ns" + QByteArray(101, 'c'), "message too large"},
      {nearlyFull + "text\r\ns" + QByteArray(100, 'c') + "\r\n", "message too large"},
      {"k.-5\r\n", "bad count"},
      {"k.1x\r\n", "bad count"},
      {"k.12345678901\r\n", "bad count"},
      {".5\r\nabcde", "bad key line"},
      {"encs.2147483648\r\n", "attachments too large"},
      {"encsCat\r\nc.1\r\nencs.1\r\nxencs.1\r\ny", "more than one attachments bundle"},
      {"encsCat\r\nc.1\r\nencs.3\r\nxy", ""},  // waits for the last byte; then abandoned
  };
  for (const auto& c : cases) {
    XJmessageWireReader reader(&sink);
    const readResult result = readAll(reader, c.bytes);
    if (c.error.isEmpty()) {
      EXPECT_EQ(result, readResult::needMore);
      reader.abandon();
      QByteArray more = "z.\r\n";
      EXPECT_EQ(reader.read(more), readResult::failed);
    } else {
      EXPECT_EQ(result, readResult::failed) << c.error.toStdString();
      EXPECT_EQ(reader.error(), c.error);
    }
    EXPECT_TRUE(filesInAttachments().isEmpty()) << c.error.toStdString();
  }

  // The largest values within the limits are accepted, up to all the message may hold.
  XJmessageWireReader edge(&sink);
  QByteArray ok = QByteArray(256, 'k') + "\r\nsv\r\nw." +
                  QByteArray::number(XJmessageWireReader::kMaxValue) + "\r\n" +
                  QByteArray(XJmessageWireReader::kMaxValue, 'w') + "x.\r\ny\r\ns" +
                  QByteArray(XJmessageWireReader::kMaxValue - 3, 'y') + "\r\n.\r\n";
  EXPECT_EQ(edge.read(ok), readResult::complete) << edge.error().toStdString();
  EXPECT_EQ(edge.valueBytes(), XJmessageWireReader::kMaxValues);
}

TEST_F(wireReading, tooManyPairsEndTheRead) {
  QByteArray bytes;
  for (int i = 0; i <= XJmessageWireReader::kMaxPairs; ++i) bytes += "k\r\nsv\r\n";
  XJmessageWireReader reader(&sink);
  EXPECT_EQ(readAll(reader, bytes), readResult::failed);
  EXPECT_EQ(reader.error(), "too many pairs");
  EXPECT_EQ(reader.pairsRead(), XJmessageWireReader::kMaxPairs);
}

TEST_F(wireReading, anUnfinishedMessageLeavesNoBundleBehind) {
  {
    XJmessageWireReader reader(&sink);
    // The bundle is complete, the end line never comes.
    EXPECT_EQ(readAll(reader, "encsCat\r\nc.1\r\nencs.2\r\nab"), readResult::needMore);
    EXPECT_EQ(filesInAttachments().size(), 1);
  }
  EXPECT_TRUE(filesInAttachments().isEmpty());

  XJmessageWireReader refused;  // no sink: no bundle is accepted
  EXPECT_EQ(readAll(refused, "encs.2\r\nab"), readResult::failed);
  EXPECT_EQ(refused.error(), "attachments not accepted");
}

// A receiver may write parts of the bundle into its file itself, from other threads and in any
// order, and only count them in the reader: every byte lands at its place, the bytes the reader
// writes after them too, and a failed read still deletes the file.
TEST_F(wireReading, bundleBytesWrittenElsewhereLandAtTheirPlaces) {
  {
    XJmessageWireReader reader(&sink);
    ASSERT_EQ(readAll(reader, "encsCat\r\nc.1\r\nencs.12\r\nab"), readResult::needMore);
    EXPECT_EQ(reader.bundleLeft(), 10);
    EXPECT_EQ(reader.bundleTaken(), 2);
    const auto file = sink.bundleFile();
    ASSERT_TRUE(file);
    EXPECT_EQ(sink.bundleFile(), file);          // one descriptor for the whole bundle
    ASSERT_TRUE(file->writeAllAt("ghi", 3, 6));  // the later part first
    ASSERT_TRUE(file->writeAllAt("cdef", 4, 2));
    EXPECT_EQ(reader.bundleWrittenElsewhere(4), readResult::needMore);
    EXPECT_EQ(reader.bundleWrittenElsewhere(3), readResult::needMore);
    EXPECT_EQ(reader.bundleTaken(), 9);
    EXPECT_EQ(readAll(reader, "jkl\r\n.\r\n"), readResult::complete);
    const auto bundle = reader.message()->get("encs").as<fileItem>();
    ASSERT_TRUE(bundle);
    EXPECT_EQ(testFiles::readFile(bundle->path), "abcdefghijkl");
    EXPECT_EQ(reader.bundleLeft(), 0);
  }
  {
    XJmessageWireReader reader(&sink);
    ASSERT_EQ(readAll(reader, "encsCat\r\nc.1\r\nencs.5\r\n"), readResult::needMore);
    EXPECT_EQ(reader.bundleWrittenElsewhere(6), readResult::failed);
    EXPECT_EQ(reader.error(), "attachments out of order");
  }
  EXPECT_EQ(filesInAttachments(), QStringList{"1"});
}

// A long text is taken from the caller's buffer as it comes, not held there until its line ends
// and then read at once: the turn that brings its end has only that end to read.
TEST_F(wireReading, aLongTextIsTakenAsItComes) {
  const QString line = QStringLiteral("caf\u00E9 \u20AC\\n").repeated(100000);
  const QByteArray wire = "from\r\nAnn\r\ntext\r\ns" + line.toUtf8() + "\r\nid\r\ns1\r\n.\r\n";
  XJmessageWireReader reader(&sink);
  QByteArray buffer;
  readResult result = readResult::needMore;
  qsizetype mostHeld = 0;
  for (qsizetype at = 0; at < wire.size() && result == readResult::needMore; at += 65536) {
    buffer += wire.mid(at, 65536);
    result = reader.read(buffer);
    mostHeld = std::max(mostHeld, buffer.size());
    if (result == readResult::needMore && at > 65536) {
      EXPECT_EQ(reader.valueBytes(), std::min(at + 65536, wire.size()) - 14 - buffer.size());
    }
  }
  ASSERT_EQ(result, readResult::complete) << reader.error().toStdString();
  EXPECT_LE(mostHeld, 65536 + 1);  // a CR that may begin the line's end waits
  EXPECT_EQ(reader.message()->get("text"), variant(CRLFstuff::CRLFdecoder(line)));
  EXPECT_EQ(reader.message()->get("id"), variant("1"));
}

TEST_F(wireReading, theTextTakesTheEncodingThatArrivesAfterIt) {
  XJmessageWireReader reader(&sink);
  ASSERT_EQ(readAll(reader, "text\r\nsCaf\x8E\r\nencoding\r\ni0\r\n.\r\n"), readResult::complete);
  EXPECT_EQ(reader.message()->get("text"), variant(QStringLiteral("Caf\u00E9")));
}

TEST_F(wireReading, theSinkRefusesTakenNamesAndFullDisks) {
  ASSERT_TRUE(testFiles::writeFile(attachments + "/1", "older"));
  EXPECT_NE(sink.bundleBegin(5), QString());
  EXPECT_EQ(testFiles::readFile(attachments + "/1"), "older");

  sink.freeBytes = [](const QString&) { return bundleFileSink::kMinFreeBytes + 10; };
  EXPECT_EQ(sink.bundleBegin(10), QString());
  sink.bundleDiscard();
  EXPECT_EQ(sink.bundleBegin(11), "not enough disk space for attachments");

  XJmessageWireReader reader(&sink);
  EXPECT_EQ(readAll(reader, "encs.11\r\n"), readResult::failed);
  EXPECT_EQ(reader.error(), "not enough disk space for attachments");
  EXPECT_EQ(filesInAttachments(), QStringList{"1"});
}

// What one peer packs and sends arrives whole at the other: the attacher's bundle and catalog go
// into a message, its wire form is read back with the bundle streamed into a second attachments
// folder, the catalog is made again from its text, and unpacking rebuilds the tree.
TEST(attachedTree, crossesTheWireInAMessageAndUnpacksWhole) {
  using attachmentsTest::snapshot;
  catalogFactory<attachmentsCatalog> catalogs;
  QTemporaryDir dir;
  const QString src = dir.filePath("src");
  for (const char* folder : {"src/Ordner/leer", "src/Ordner/sub"})
    QDir().mkpath(dir.filePath(folder));
  ASSERT_TRUE(testFiles::writeFile(src + "/Ordner/empty.txt", ""));
  ASSERT_TRUE(testFiles::writeFile(src + QStringLiteral("/Ordner/Grüße 文件.txt"), "grüße"));
  ASSERT_TRUE(testFiles::writeFile(src + "/Ordner/sub/big.txt", QByteArray(300000, 'q')));
  ASSERT_TRUE(testFiles::writeFile(src + "/top.txt", "top"));
  for (const QString& p : snapshot(src) | std::views::keys) {
    const QString full = src + "/" + p;
    ::chmod(QFile::encodeName(full).constData(), QFileInfo(full).isDir() ? 0755 : 0644);
    attachmentsTest::setModified(full, 1600000000);
  }

  for (const bool compressed : {false, true}) {
    const QString tag = compressed ? "z" : "p";
    XJattacher attacher;
    attacher.add(src + "/Ordner");
    attacher.add(src + "/top.txt");
    const auto packed = attacher.bundleAttachments(dir.filePath("sent" + tag), compressed, "none");
    ASSERT_TRUE(packed);
    XJmessage sent("msg", kOrigin, "Bob", 3800000000.0);
    sent.set("id", "1700000000000");
    sent.setAttachments(packed.get());
    ASSERT_TRUE(sent.hasAttachments());
    const auto chunks = sent.buildEncodedMessage("linux", false);
    ASSERT_TRUE(chunks);
    QByteArray wire;
    for (const encodedChunk& chunk : *chunks)
      wire += chunk.isFile() ? testFiles::readFile(chunk.file->path).left(chunk.fileLength)
                             : chunk.text;

    const QString received = dir.filePath("received" + tag);
    ASSERT_TRUE(QDir().mkpath(received));
    bundleFileSink sink(received);
    XJmessageWireReader reader(&sink);
    ASSERT_EQ(reader.read(wire), readResult::complete) << reader.error().toStdString();
    const auto message = reader.message();
    ASSERT_TRUE(message->hasAttachments());
    const auto bundle = message->get("encs").as<fileItem>();
    const auto catalog = message->get("encsCat").as<attachmentsCatalog>();
    ASSERT_TRUE(bundle && catalog);
    EXPECT_EQ(QFileInfo(bundle->path).path(), received);
    EXPECT_TRUE(messageIdGenerator::isValidId(bundle->name()));
    EXPECT_EQ(catalog->has("compressed"), compressed);

    const QString folder = attachmentsStuff::getAttachmentFolderFromBundle(bundle->path);
    EXPECT_EQ(folder, bundle->path + "f");
    const auto result = attachmentsStuff::unpackBundle(*catalog, bundle->path, folder);
    EXPECT_FALSE(result.error);
    EXPECT_EQ(snapshot(folder, true), snapshot(src, true)) << tag.toStdString();

    // Deleting the received message's attachments takes the bundle and its folder, nothing else.
    XJmessage::setAttachmentsFolder(received);
    message->deleteAttachments();
    XJmessage::setAttachmentsFolder(QString());
    EXPECT_TRUE(QDir(received).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(packed->bundle->path));
  }
}

// A sink left to name its own bundles takes them from the identifier generator, never over an
// existing name, and deletes a discarded one.
TEST(bundleFileSink, namesBundlesByTheGeneratorAndDeletesDiscardedOnes) {
  QTemporaryDir dir;
  const QString next = QString::number(messageIds().next().toLongLong() + 1);
  ASSERT_TRUE(testFiles::writeFile(dir.filePath(next), "older"));
  bundleFileSink sink(dir.path());
  sink.freeBytes = [](const QString&) { return int64_t{1} << 40; };
  ASSERT_EQ(sink.bundleBegin(3), QString());
  ASSERT_EQ(sink.bundleWrite("abc"), QString());
  QString error;
  const auto bundle = sink.bundleEnd(error);
  ASSERT_TRUE(bundle);
  EXPECT_GT(bundle->name().toLongLong(), next.toLongLong());
  EXPECT_EQ(testFiles::readFile(dir.filePath(next)), "older");
  sink.bundleDiscard();
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{next});
}

}  // namespace
}  // namespace quillet
