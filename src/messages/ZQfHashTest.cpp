#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "core/testFiles.h"
#include "core/testLog.h"
#include "core/testReports.h"
#include "core/textSource.h"
#include "messages/ZQfHash.h"
#include "messages/messagesTestSupport.h"
#include "messages/storedTextRecord.h"

namespace quillet {
namespace {

TEST(ZQfHash, storesMessagesByIdAndHandsThemBack) {
  testRecordsFactory records;
  testLog log;
  QTemporaryDir dir;
  const QString folder = dir.filePath("messages");
  {
    ZQfHash store(folder);
    auto m = std::make_shared<XJmessage>("msg", kOrigin, "Bob", 3800000000.0);
    m->set("id", "1700000000000");
    m->set("text", "Hello\r\nthere \\o/");
    store.set("1700000000000", m);
  }
  // The file is the message's storage form as an object line, escaped once more.
  EXPECT_EQ(testFiles::readFile(folder + "/1700000000000"),
            "oXJme.plat\\nlinux\\nvers\\n5.0\\nfromFlags\\ns\\nfrom\\nAnn\\ntype\\nmsg\\n"
            "date\\n3800000000\\nto\\nsBob\\nid\\ns1700000000000\\n"
            "text\\nsHello\\\\nthere \\\\\\\\o/\\n.\\n\r\n");

  ZQfHash reopened(folder);
  auto back = reopened.getM("1700000000000");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->get("id"), variant("1700000000000"));
  EXPECT_EQ(back->get("text"), variant("Hello\r\nthere \\o/"));
  EXPECT_FALSE(reopened.getM("1700000000001"));

  reopened.set("17", std::make_shared<XJenvelope>());
  EXPECT_FALSE(reopened.getM("17"));
  EXPECT_TRUE(log.content.contains("Unreadable message: 17"));
}

// A text written a piece at a time makes, byte for byte, the file the store writes for the whole
// message; until it is finished the store keeps its old value, and a writer let go uncommitted
// leaves nothing behind.
TEST(ZQfHash, aTextWrittenInPiecesIsTheLineOfTheWholeMessage) {
  testRecordsFactory records;
  testLog log;
  QTemporaryDir dir;
  ZQfHash whole(dir.filePath("whole"));
  ZQfHash pieces(dir.filePath("pieces"));
  const QString text = QStringLiteral(u"a\\b\r\nc\rd\n€😀 ").repeated(500) + u'\r';
  auto m = std::make_shared<XJmessage>("msg", kOrigin, "Bob", 3800000000.0);
  m->set("id", "42");
  m->set("text", text);
  m->set("orig", "Bob");
  whole.set("42", m);
  pieces.set("42", std::make_shared<XJenvelope>());  // the old value

  m->set("text", QStringLiteral("only the text's place"));
  storedTextRecord record;
  ASSERT_TRUE(record.make(m));
  EXPECT_EQ(m->get("text"), variant("only the text's place"));
  QString why;
  auto writer = pieces.beginStreamedSet("42", why);
  ASSERT_TRUE(writer) << why.toStdString();
  EXPECT_TRUE(writer->write(record.head).isEmpty());
  stringSource source(text);
  for (QString piece = source.next(7); !piece.isEmpty(); piece = source.next(7))
    ASSERT_TRUE(writer->write(storedTextRecord::piece(piece)).isEmpty());
  EXPECT_TRUE(writer->write(record.tail).isEmpty());
  EXPECT_FALSE(pieces.getM("42"));  // the old value until it is finished
  EXPECT_TRUE(pieces.finishStreamedSet("42", std::move(writer)).isEmpty());
  EXPECT_EQ(testFiles::readFile(dir.filePath("pieces/42")),
            testFiles::readFile(dir.filePath("whole/42")));
  auto back = pieces.getM("42");
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->get("text").toString() == text);

  // A new key, let go before it is finished: nothing is stored, no temporary stays.
  auto abandoned = pieces.beginStreamedSet("43", why);
  ASSERT_TRUE(abandoned);
  abandoned->write(record.head);
  abandoned.reset();
  EXPECT_EQ(QDir(dir.filePath("pieces")).entryList(QDir::Files | QDir::Hidden).size(), 1);
  EXPECT_FALSE(pieces.defined("43"));
}

// A message whose storage form cannot be made (here a bundle key that holds no file, or a value
// that is such a message) is not stored: the pending copy on disk stays, and the caller hears.
TEST(ZQfHash, aMessageThatCannotBeWrittenLeavesTheStoredOne) {
  testRecordsFactory records;
  testLog log;
  testReports reports;
  QTemporaryDir dir;
  ZQfHash store(dir.filePath("messages"));
  auto m = std::make_shared<XJmessage>("msg", kOrigin, "Bob", 3800000000.0);
  m->set("text", "waiting");
  ASSERT_EQ(store.trySet("5", m), QString());
  const QByteArray before = testFiles::readFile(dir.filePath("messages/5"));

  auto broken = m->cloneMessage();
  broken->set("encs", "not a file");
  auto holder = m->cloneMessage();
  holder->set("quoted", broken->cloneMessage());
  for (const auto& bad : {broken, holder}) {
    EXPECT_TRUE(bad->serialize().isEmpty());
    EXPECT_FALSE(store.trySet("5", bad).isEmpty());
    EXPECT_EQ(testFiles::readFile(dir.filePath("messages/5")), before);
    EXPECT_EQ(store.getM("5")->get("text"), variant("waiting"));
  }
  EXPECT_TRUE(log.content.contains("Could not store \"5\""));
  EXPECT_FALSE(reports.shown.isEmpty());  // a bug, reported as one
}

}  // namespace
}  // namespace quillet
