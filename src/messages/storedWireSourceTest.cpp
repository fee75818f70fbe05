// A stored message's wire form streamed from its file, held against the wire form made from the
// whole message; and a message whose long text stays in the store's file, stored again.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/testFiles.h"
#include "core/testLog.h"
#include "core/textSource.h"
#include "messages/ZQfHash.h"
#include "messages/fileItem.h"
#include "messages/messagesTestSupport.h"
#include "messages/storedWireSource.h"

namespace quillet {
namespace {

class storedWireSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    XJmessage::setAttachmentsFolder(dir.filePath("attachments"));
    QDir().mkpath(dir.filePath("attachments"));
  }
  void TearDown() override { XJmessage::setAttachmentsFolder(QString()); }

  std::shared_ptr<XJmessage> message(const QString& id, const QString& text,
                                     const QList<QPair<QString, QString>>& after = {}) {
    auto m = std::make_shared<XJmessage>("msg", kOrigin, "Bob", 3800000000.0);
    m->set("id", id);
    if (!text.isNull()) m->set("text", text);
    for (const auto& [key, value] : after) m->set(key, value);
    return m;
  }

  // The stored message of `id` streamed in pieces of `most`; the reason when that failed.
  QByteArray streamed(const QString& id, qsizetype most, QString* failure = nullptr) {
    auto file = store.openStored(id);
    if (!file) return "[not stored]";
    storedWireSource source(file);
    QByteArray all;
    for (int guard = 0; guard < 10'000'000; ++guard) {
      storedWireSource::piece piece;
      if (!source.next(most, piece)) {
        if (failure) *failure = source.failure();
        return all + "[failed]";
      }
      if (piece.end) return all;
      EXPECT_LE(piece.text.size(), most);
      all += piece.file ? "[" + piece.file->path.toUtf8() + " " +
                              QByteArray::number(qint64(piece.fileLength)) + "]"
                        : piece.text;
    }
    return all + "[endless]";
  }

  testRecordsFactory records;
  catalogFactory<attachmentsCatalog> catalogs;
  testLog log;
  QTemporaryDir dir;
  ZQfHash store{dir.filePath("messages")};
};

TEST_F(storedWireSourceTest, streamsTheWireFormTheWholeMessageWouldHave) {
  const QString bundle = dir.filePath("attachments/777");
  testFiles::writeFile(bundle, "BUN\r\nDLE");
  auto withBundle = message("3", "see attached");
  withBundle->set("encsCat", catalogOf("count.1:name0.YS50eHQ="));
  withBundle->set("encs", std::make_shared<fileItem>(bundle));
  withBundle->set("ZQtype", "mail");
  struct row {
    const char* name;
    std::shared_ptr<XJmessage> m;
  } rows[] = {
      {"short text", message("1", "hello\r\nthere \\o/", {{"orig", "Ann"}})},
      {"no text", message("2", QString(), {{"orig", "Ann"}})},
      {"a bundle between values", withBundle},
      {"a long text past the reads' edges", message("4", awkwardText(700 * 1024), {{"z", "1"}})},
      {"lone backslashes, as a peer may send them",
       message("5", QString(300 * 1024, u'\\').replace(1, 1, u'x'),
               {{"note", QStringLiteral("\\a").repeated(100'000)}, {"orig", "Ann\\"}})},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const QString id = r.m->get("id").toString();
    ASSERT_TRUE(store.trySet(id, r.m).isEmpty());
    const QByteArray whole = flatten(*r.m->buildEncodedMessage("linux", false));
    for (const qsizetype most : {qsizetype{1}, qsizetype{7}, qsizetype{4096}, qsizetype{1} << 20})
      EXPECT_TRUE(streamed(id, most) == whole) << "pieces of " << most;
  }
}

TEST_F(storedWireSourceTest, aFileThatHoldsNoWholeMessageFails) {
  ASSERT_TRUE(store.trySet("1", message("1", awkwardText(4000))).isEmpty());
  const QString path = dir.filePath("messages/1");
  const QByteArray whole = testFiles::readFile(path);
  for (const QByteArray& bytes : {whole.left(whole.size() - 8), whole.left(whole.size() / 2),
                                  QByteArray("oXJen.x\r\n"), QByteArray("oX")}) {
    testFiles::writeFile(path, bytes);
    QString failure;
    EXPECT_TRUE(streamed("1", 4096, &failure).endsWith("[failed]"));
    EXPECT_FALSE(failure.isEmpty());
  }
}

// A message read back without its long values is stored again whole: its other values as they
// are now, its text and every other value left in the file copied from the file it was read
// from, the text with what was put before it.
TEST_F(storedWireSourceTest, aMessageWhoseTextStaysInTheStoreIsStoredAgainWhole) {
  using pairs = QList<QPair<QString, QString>>;
  pairs few;  // short values, more than a head keeps of them
  for (int i = 0; i < 8; ++i)
    few.append({QStringLiteral("v%1").arg(i), QString(60'000, QChar(u'a' + i))});
  struct row {
    const char* name;
    QString text;
    QString before;
    pairs others;
  } rows[] = {
      {"as it was", awkwardText(400 * 1024), QString(), {}},
      {"a notice before it", awkwardText(400 * 1024), "Delivery Failed\rreturned\r", {}},
      {"a CR before it and an LF at its start", "\n" + awkwardText(400 * 1024), "notice\r", {}},
      {"a long value left out beside it",
       awkwardText(400 * 1024),
       "notice\r",
       {{"note", awkwardText(300 * 1024)}, {"orig", "Ann"}}},
      {"short values past the few a head keeps", "short", QString(), few},
  };
  int n = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const QString id = QString::number(10 + n++);
    auto original = message(id, r.text, {{"forward", "S:Bob"}});
    for (const auto& [key, value] : r.others) original->set(key, value);
    ASSERT_TRUE(store.trySet(id, original).isEmpty());
    bool left = false;
    auto head = store.getMHead(id, &left);
    ASSERT_TRUE(head);
    EXPECT_EQ(left, r.text.size() > 300 * 1024);
    EXPECT_EQ(bool(head->valuesInStore), !r.others.isEmpty());
    head->set("forward", "T:Bob;Cy");
    head->set("hopCount", 2);
    if (!r.before.isEmpty()) head->prependText(r.before);
    ASSERT_TRUE(store.trySet(id, head).isEmpty());

    auto stored = store.getM(id);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->get("text").toString() == r.before + r.text);
    EXPECT_EQ(stored->get("forward").toString(), "T:Bob;Cy");
    EXPECT_EQ(stored->get("hopCount").toInt(), 2);
    for (const auto& [key, value] : r.others) {
      SCOPED_TRACE(key.toStdString());
      EXPECT_TRUE(stored->get(key).toString() == value);
    }
    // And what a send streams from it is what the whole message gives.
    EXPECT_TRUE(streamed(id, 65536) == flatten(*stored->buildEncodedMessage("linux", false)));
  }
}

// A peer's message of many values, each of which the file holds at near twice its length on
// the wire (a backslash before a byte that is not UTF-8: four bytes and three in the file), as
// many as the wire takes: 117 MB in the file, past all a reading once kept. The store takes it,
// and its head and its values read back.
TEST_F(storedWireSourceTest, aMessageOfManyValuesAtTheWiresLimitsReadsBack) {
  // What the wire reader makes of 35,000 times a backslash and the byte 0xFF.
  const QString value = QStringLiteral(u"\\\uFFFD").repeated(35'000);
  auto m = message("20", "hi");
  for (int i = 0; i < 479; ++i) m->set(QStringLiteral("v%1").arg(i), value);
  ASSERT_TRUE(store.trySet("20", m).isEmpty());
  std::shared_ptr<XJmessage> head;
  ASSERT_TRUE(store.tryGetMHead("20", head));
  ASSERT_TRUE(head && head->valuesInStore);
  auto full = XJmessage::withWholeText(head);
  ASSERT_TRUE(full);
  for (int i = 0; i < 479; ++i)
    ASSERT_TRUE(full->get(QStringLiteral("v%1").arg(i)).toString() == value) << i;
}

}  // namespace
}  // namespace quillet
