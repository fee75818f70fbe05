#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/testFiles.h"
#include "core/testLog.h"
#include "core/testReports.h"
#include "core/textSource.h"
#include "messages/ZQfHash.h"
#include "messages/messagesTestSupport.h"
#include "messages/storedTextRecord.h"
#include "messages/storedWireSource.h"

#ifdef __SANITIZE_ADDRESS__
// The address sanitizer's own count of what the heap holds, in its runtime.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace quillet {
namespace {

// What the heap holds now; -1 in a build without the address sanitizer (the tests' own has it).
int64_t heapNow() {
#ifdef __SANITIZE_ADDRESS__
  return int64_t(__sanitizer_get_current_allocated_bytes());
#else
  return -1;
#endif
}

// A text read a piece at a time, each piece ending where a piece may.
QString allOf(textSource& source, qsizetype most) {
  QString all;
  for (QString piece = source.next(most); !piece.isEmpty(); piece = source.next(most)) {
    EXPECT_FALSE(piece.back().isHighSurrogate());
    all += piece;
  }
  EXPECT_TRUE(source.failure().isEmpty());
  return all;
}

// The wire form a send streams from the stored message of `id`.
QByteArray streamed(ZQfHash& store, const QString& id) {
  auto file = store.openStored(id);
  if (!file) return "[not stored]";
  storedWireSource source(file);
  QByteArray all;
  for (int guard = 0; guard < 1'000'000; ++guard) {
    storedWireSource::piece piece;
    if (!source.next(1 << 20, piece)) return all + "[failed: " + source.failure().toUtf8() + "]";
    if (piece.end) return all;
    all += piece.text;
  }
  return all + "[endless]";
}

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

// A long value is written a piece at a time, and each piece ends where a piece may: a CR LF or a
// character's halves at the end of any piece stay together, and every reader gives the value
// back exactly. The pieces end at 1, 2, 3 and 4 Mi characters; 3 and 7 Mi are where they ended
// when each piece's end was taken for its length.
TEST(ZQfHash, aValueWrittenInPiecesReadsBackWhereverAPieceEnds) {
  testRecordsFactory records;
  testLog log;
  QTemporaryDir dir;
  ZQfHash store(dir.filePath("messages"));
  constexpr qsizetype Mi = qsizetype{1} << 20;
  struct row {
    const char* name;
    char16_t first, second;  // the two units on either side of the edge
  } kinds[] = {{"a CR LF", u'\r', u'\n'}, {"a surrogate pair", 0xD83D, 0xDE00}};
  int n = 0;
  for (const row& kind : kinds) {
    for (const qsizetype edge : {1 * Mi, 2 * Mi, 3 * Mi, 4 * Mi, 7 * Mi}) {
      SCOPED_TRACE(std::string(kind.name) + " at " + std::to_string(edge));
      // Letters, escapes and characters of two and three bytes, with no CR or pair elsewhere.
      QString text = QStringLiteral(u"ab\\\\c d€é\\n").repeated((edge + 4096) / 11 + 1);
      text[edge - 1] = QChar(kind.first);
      text[edge] = QChar(kind.second);
      const QString id = QString::number(100 + n++);
      auto m = std::make_shared<XJmessage>("msg", kOrigin, "Bob", 3800000000.0);
      m->set("id", id);
      m->set("text", text);
      m->set("orig", "Ann");
      ASSERT_TRUE(store.trySet(id, m).isEmpty());

      // Whole.
      auto whole = store.getM(id);
      ASSERT_TRUE(whole);
      EXPECT_TRUE(whole->get("text").toString() == text);
      bool left = false;
      auto head = store.getMHead(id, &left);
      ASSERT_TRUE(head && left);
      auto full = XJmessage::withWholeText(head);
      ASSERT_TRUE(full);
      EXPECT_TRUE(full->get("text").toString() == text);
      // A piece at a time: the store's reader and the head's.
      auto reader = store.textReader(id);
      ASSERT_TRUE(reader);
      EXPECT_TRUE(allOf(*reader, Mi) == text);
      EXPECT_TRUE(allOf(*head->textReader(), 65536) == text);
      // And as a send streams it, against the wire form of the message in memory.
      EXPECT_TRUE(streamed(store, id) == flatten(*m->buildEncodedMessage("linux", false)));
      store.delete_(id);
    }
  }
}

// A head is taken from the cache of heads only for the very file it was read from: a message
// stored again, by this store or another on the same folder, is read afresh.
TEST(ZQfHash, aCachedHeadStandsOnlyForItsOwnFile) {
  testRecordsFactory records;
  testLog log;
  QTemporaryDir dir;
  ZQfHash store(dir.filePath("messages"));
  ZQfHash other(dir.filePath("messages"));
  const auto message = [](const QString& orig) {
    auto m = std::make_shared<XJmessage>("msg", kOrigin, "Bob", 3800000000.0);
    m->set("id", "7");
    m->set("orig", orig);
    m->set("text", QString(300 * 1024, u'x'));  // read forward, as a server's large mail is
    return m;
  };
  ASSERT_TRUE(store.trySet("7", message("Ann")).isEmpty());
  ASSERT_EQ(store.getMHead("7")->get("orig"), variant("Ann"));
  ASSERT_TRUE(store.trySet("7", message("Cy")).isEmpty());
  EXPECT_EQ(store.getMHead("7")->get("orig"), variant("Cy"));
  ASSERT_TRUE(other.trySet("7", message("Dee")).isEmpty());
  EXPECT_EQ(store.getMHead("7")->get("orig"), variant("Dee"));
  // Written in place, the same size: only its time tells it apart.
  const QString path = dir.filePath("messages/7");
  QByteArray bytes = testFiles::readFile(path);
  bytes.replace("orig\\nsDee", "orig\\nsEve");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_EQ(file.write(bytes), bytes.size());
  file.flush();
  ASSERT_TRUE(
      file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
  file.close();
  EXPECT_EQ(store.getMHead("7")->get("orig"), variant("Eve"));
}

// The store takes only what its reading gives back, by the tally it keeps as it makes the
// message's line: a value the reading would not take is refused, whether it is written in
// pieces or not, and nothing of it is stored; one the reading leaves in the file is taken.
TEST(ZQfHash, theStoreRefusesWhatItsReadingWouldNotGiveBack) {
  testRecordsFactory records;
  testLog log;
  QTemporaryDir dir;
  ZQfHash store(dir.filePath("messages"));
  // Backslashes take four bytes each in the file: just past and just within a value's most.
  const qsizetype past = storedMessageFile::kMostValueBytes / 4 + 1;
  struct row {
    const char* name;
    const char* key;
    QString value;
    bool taken;
  } rows[] = {
      {"a long value written in pieces", "note", QString(past, u'\\'), false},
      {"the same just within", "note", QString(past - 3, u'\\'), true},
      {"a value the engine reads, not written in pieces", "Mreceived", QString(past, u'\\'), false},
  };
  int n = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const QString id = QString::number(10 + n++);
    auto m = std::make_shared<XJmessage>("msg", kOrigin, "Bob", 3800000000.0);
    m->set("id", id);
    m->set(r.key, r.value);
    const QString why = store.trySet(id, m);
    EXPECT_EQ(why.isEmpty(), r.taken) << why.toStdString();
    EXPECT_EQ(store.defined(id), r.taken);
    if (r.taken) {
      auto head = store.getMHead(id);
      ASSERT_TRUE(head);
      auto full = XJmessage::withWholeText(head);
      ASSERT_TRUE(full);
      EXPECT_TRUE(full->get(r.key).toString() == r.value);
    } else {
      // Told where it is logged, whichever way the store writes it.
      EXPECT_TRUE(log.content.contains(QStringLiteral("a value too long to keep, under ") + r.key))
          << log.content.toStdString();
    }
    store.delete_(id);
  }
}

// What the cache of heads holds is bounded in bytes, whatever its heads are like: heads of
// values the engine reads, a MiB each, read and dropped, leave the heap about as it was.
TEST(ZQfHash, theCacheOfHeadsHoldsAFewMiBAtMost) {
  if (heapNow() < 0) GTEST_SKIP() << "the heap is counted in a sanitizer build";
  testRecordsFactory records;
  testLog log;
  QTemporaryDir dir;
  ZQfHash store(dir.filePath("messages"));
  const QString road = QStringLiteral("Srv via Tom;").repeated((1 << 20) / 12);
  for (int i = 0; i < 32; ++i) {
    auto m = std::make_shared<XJmessage>("msg", kOrigin, "Bob", 3800000000.0);
    m->set("id", QString::number(i));
    m->set("Mreceived", road);
    m->set("text", QString(300 * 1024, u'x'));
    ASSERT_TRUE(store.trySet(QString::number(i), m).isEmpty());
  }
  const int64_t before = heapNow();
  for (int i = 0; i < 32; ++i) {
    auto head = store.getMHead(QString::number(i));
    ASSERT_TRUE(head);
    EXPECT_TRUE(head->get("Mreceived").toString() == road);
  }
  // Each head holds 2 MiB of its road; a cache of a few heads holds a few of them.
  EXPECT_LT(heapNow() - before, int64_t{12} << 20);
}

}  // namespace
}  // namespace quillet
