#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include "core/testFiles.h"
#include "messages/textSpill.h"

namespace quillet {
namespace {

class textSpillTest : public ::testing::Test {
 protected:
  // Appends each of `pieces` to `spill` and to `whole`.
  static void appendAll(textSpill& spill, const QStringList& pieces, QString& whole) {
    for (const QString& piece : pieces) {
      spill.append(piece);
      whole += piece;
    }
  }

  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("transcript out of view"));
  QStringList told;  // what the store said went wrong
  std::function<void(const QString&)> tell = [this](const QString& failure) { told << failure; };
};

// Past its bound the oldest text goes to the file, as UTF-8, made private; memory keeps at most
// the bound, and the text comes back whole and in order, a character written in two halves that
// fall into two pieces included.
TEST_F(textSpillTest, textPastTheBoundGoesToAPrivateFileAndComesBackWhole) {
  const struct {
    const char* name;
    QStringList pieces;
  } shapes[] = {
      {"plain pieces", {QString(300, u'a'), QString(300, u'b'), QString(300, u'c')}},
      {"two and three bytes a character",
       {QStringLiteral(u"déjà vu € ").repeated(40), QStringLiteral(u"ü→").repeated(200), "end"}},
      {"a pair split between pieces",
       {QStringLiteral(u"x😀").repeated(100) + QChar(0xd83d),
        QString(QChar(0xde00)) + QStringLiteral(u"y😀").repeated(100), QString(300, u'z')}},
  };
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.name);
    textSpill spill(file);
    spill.memoryLimit = 250;
    QString whole;
    appendAll(spill, shape.pieces, whole);
    EXPECT_LE(spill.inMemory(), 250);
    EXPECT_EQ(spill.size(), whole.size());
    EXPECT_EQ(testFiles::modeOf(file), 0600);
    // The file holds the start of the text, whole characters only.
    const QString inFile = QString::fromUtf8(testFiles::readFile(file));
    EXPECT_FALSE(inFile.isEmpty());
    EXPECT_TRUE(whole.startsWith(inFile));
    EXPECT_FALSE(inFile.contains(QChar::ReplacementCharacter));
    EXPECT_TRUE(spill.text() == whole);
    EXPECT_TRUE(spill.text(10).capacity() >= whole.size() + 10);
  }
  EXPECT_TRUE(told.isEmpty());
}

// Within the bound nothing touches the disk; without a file everything stays in memory.
TEST_F(textSpillTest, withinTheBoundOrWithoutAFileTheTextStaysInMemory) {
  for (const QString& name : {file, QString()}) {
    textSpill spill(name);
    spill.memoryLimit = name.isEmpty() ? 100 : 1000;
    QString whole;
    appendAll(spill, {QString(400, u'a'), QString(400, u'b')}, whole);
    EXPECT_EQ(spill.inMemory(), 800);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(spill.text() == whole);
  }
}

// Emptying it (a hang-up's clear) empties the file too, which goes; the next text past the bound
// makes it again. The file goes with the store, and only while it is the store's own.
TEST_F(textSpillTest, clearingEmptiesTheFileAndTheFileGoesWithTheStore) {
  {
    textSpill spill(file);
    spill.memoryLimit = 100;
    QString whole;
    appendAll(spill, {QString(300, u'a'), QString(300, u'b')}, whole);
    ASSERT_TRUE(QFile::exists(file));
    spill.clear();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(spill.isEmpty());
    EXPECT_TRUE(spill.text().isEmpty());
    whole.clear();
    appendAll(spill, {QString(300, u'c'), QString(300, u'd')}, whole);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(spill.text() == whole);
  }
  EXPECT_FALSE(QFile::exists(file));
  {
    // Another file at the name (the quit removed the store's; another run made its own) stays.
    textSpill spill(file);
    spill.memoryLimit = 100;
    spill.append(QString(300, u'a'));
    spill.append(QString(300, u'b'));
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(testFiles::writeFile(file, "another run's"));
    EXPECT_EQ(spill.text(), QString(300, u'a') + QString(300, u'b'));
  }
  EXPECT_EQ(testFiles::readFile(file), "another run's");
}

// A write that fails loses nothing: the text stays in memory, the failure is told once, and the
// text goes to the file in order once it takes writes again. A name that is taken (a link there)
// is never written through.
TEST_F(textSpillTest, aFailedWriteKeepsTheTextInMemoryAndIsToldOnce) {
  const QString piece1(300, u'a'), piece2 = QStringLiteral(u"b€").repeated(150);
  const QString piece3(300, u'c'), piece4(300, u'd');
  textSpill spill(file);
  spill.memoryLimit = 200;
  spill.trouble = tell;
  QString whole;
  {
    // Room for the first piece and part of the second: the part is taken back.
    const testFiles::fileSizeLimit full(400);
    appendAll(spill, {piece1, piece2, piece3}, whole);
    EXPECT_EQ(testFiles::readFile(file), piece1.toUtf8());
    EXPECT_EQ(spill.inMemory(), piece2.size() + piece3.size());
    EXPECT_EQ(told.size(), 1);
    EXPECT_TRUE(spill.text() == whole);
  }
  appendAll(spill, {piece4}, whole);
  EXPECT_EQ(spill.inMemory(), 0);
  EXPECT_EQ(testFiles::readFile(file), whole.toUtf8());
  EXPECT_TRUE(spill.text() == whole);
  EXPECT_EQ(told.size(), 1);

  // A link at the name: its target is never written; the text stays in memory.
  const QString target = dir.filePath(QStringLiteral("elsewhere"));
  ASSERT_TRUE(testFiles::writeFile(target, "mine"));
  const QString linked = dir.filePath(QStringLiteral("linked"));
  ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(linked).constData()),
            0);
  told.clear();
  textSpill throughLink(linked);
  throughLink.memoryLimit = 100;
  throughLink.trouble = tell;
  whole.clear();
  appendAll(throughLink, {piece1, piece2, piece3}, whole);
  EXPECT_EQ(testFiles::readFile(target), "mine");
  EXPECT_EQ(throughLink.inMemory(), whole.size());
  EXPECT_TRUE(throughLink.text() == whole);
  ASSERT_EQ(told.size(), 1);
  EXPECT_TRUE(told[0].contains(linked)) << told[0].toStdString();
}

// A write that would leave the disk less than the floor received attachments keep free is not
// made: the text stays in memory, told once, and goes to the file in order once there is room.
TEST_F(textSpillTest, aWriteThatWouldCrossTheFreeSpaceFloorWaitsInMemory) {
  int64_t free = attachmentsStuff::minFreeBytes + 500;  // room for one piece, not two
  textSpill spill(file);
  spill.memoryLimit = 100;
  spill.trouble = tell;
  // The disk's free space shrinks as the file grows.
  spill.freeBytes = [&](const QString& folder) {
    EXPECT_EQ(folder, dir.path());
    return free - QFileInfo(file).size();
  };
  QString whole;
  appendAll(spill, {QString(300, u'a'), QString(300, u'b'), QString(300, u'c')}, whole);
  EXPECT_EQ(testFiles::readFile(file), QByteArray(300, 'a'));
  EXPECT_EQ(spill.inMemory(), 600);
  EXPECT_TRUE(spill.overflowing());
  EXPECT_TRUE(textSpill::anyOverflowing());
  EXPECT_EQ(told.size(), 1);
  EXPECT_TRUE(spill.text() == whole);
  free = int64_t{1} << 40;
  appendAll(spill, {QString(300, u'd')}, whole);
  EXPECT_EQ(spill.inMemory(), 0);
  EXPECT_FALSE(textSpill::anyOverflowing());
  EXPECT_EQ(testFiles::readFile(file), whole.toUtf8());
  EXPECT_EQ(told.size(), 1);
}

// Why the stores overflow decides what a writer is told: a full disk, which the person mends by
// making room, is told from a file that cannot be made for another reason (its name taken, its
// folder gone). A full disk anywhere is the answer, and none once the file takes the text again.
TEST_F(textSpillTest, whyTheStoresOverflowTellsAFullDiskFromAFileThatCannotBeMade) {
  using overflow = textSpill::overflow;
  const QString taken = dir.filePath(QStringLiteral("taken"));
  const QString noFolder = dir.filePath(QStringLiteral("gone/received"));
  const QString roomless = dir.filePath(QStringLiteral("roomless"));
  const struct {
    const char* name;
    QStringList files;  // a store for each, overflowing
    overflow why;
  } cases[] = {
      {"its name taken", {taken}, overflow::fileUnusable},
      {"its folder gone", {noFolder}, overflow::fileUnusable},
      {"a full disk", {roomless}, overflow::diskFull},
      {"both", {taken, roomless, noFolder}, overflow::diskFull},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(testFiles::writeFile(taken, "another run's"));
    std::vector<std::unique_ptr<textSpill>> spills;
    for (const QString& name : c.files) {
      auto spill = std::make_unique<textSpill>(name);
      spill->memoryLimit = 100;
      spill->freeBytes = [name, roomless](const QString&) -> int64_t {
        return name == roomless ? 0 : int64_t{1} << 40;
      };
      spill->append(QString(300, u'a'));
      ASSERT_TRUE(spill->overflowing());
      spills.push_back(std::move(spill));
    }
    EXPECT_EQ(textSpill::overflowKind(), c.why);
    // Mended: the name free, the folder back, room on the disk.
    ASSERT_TRUE(QFile::remove(taken));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("gone")));
    for (auto& spill : spills) spill->freeBytes = [](const QString&) { return int64_t{1} << 40; };
    EXPECT_EQ(textSpill::overflowKind(), overflow::none);
    spills.clear();
    ASSERT_TRUE(QDir(dir.filePath(QStringLiteral("gone"))).removeRecursively());
  }
}

// Text that would otherwise be lost (the quit could not store it elsewhere) goes to the file
// below the floor too, whole, and the file stays when the store is emptied or goes; only a write
// that fails stops it, and says why.
TEST_F(textSpillTest, allOfItGoesToAFileKeptForALaterRun) {
  QString whole;
  {
    textSpill spill(file);
    spill.memoryLimit = 100;
    spill.freeBytes = [](const QString&) { return int64_t{0}; };
    appendAll(spill, {QStringLiteral(u"déjà vu € 😀 ").repeated(30), QString(300, u'b')}, whole);
    ASSERT_TRUE(spill.overflowing());
    spill.keepFileWhenGone();
    QString failure;
    ASSERT_TRUE(spill.writeAllToFile(&failure)) << failure.toStdString();
    EXPECT_EQ(spill.inMemory(), 0);
    EXPECT_TRUE(spill.text() == whole);
    spill.clear();
  }
  EXPECT_EQ(testFiles::readFile(file), whole.toUtf8());

  const QString other = dir.filePath(QStringLiteral("other"));
  textSpill spill(other);
  spill.memoryLimit = 1000;
  whole.clear();
  appendAll(spill, {QString(300, u'a'), QString(300, u'b'), QString(300, u'c')}, whole);
  {
    const testFiles::fileSizeLimit full(400);
    QString failure;
    EXPECT_FALSE(spill.writeAllToFile(&failure));
    EXPECT_TRUE(failure.contains(other)) << failure.toStdString();
  }
  EXPECT_EQ(testFiles::readFile(other), QByteArray(300, 'a'));
  EXPECT_TRUE(spill.text() == whole);

  textSpill inMemory;
  inMemory.append(QStringLiteral("kept"));
  EXPECT_FALSE(inMemory.writeAllToFile());
}

// A file that cannot be read back whole (cut short by something else) says so: what is given is
// never taken for all of the text.
TEST_F(textSpillTest, aFileThatCannotBeReadBackWholeSaysSo) {
  textSpill spill(file);
  spill.memoryLimit = 100;
  spill.trouble = tell;
  QString whole;
  appendAll(spill, {QString(300, u'a'), QString(300, u'b'), QString(50, u'c')}, whole);
  QString failure;
  EXPECT_TRUE(spill.text(0, &failure) == whole);
  EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
  ASSERT_EQ(::truncate(QFile::encodeName(file).constData(), 400), 0);
  const QString read = spill.text(0, &failure);
  EXPECT_TRUE(failure.contains(file)) << failure.toStdString();
  EXPECT_LT(read.size(), whole.size());
  EXPECT_EQ(told.size(), 1);
}

// Reads every piece of `source`, each of at most `most` characters.
QString readAll(textSource& source, qsizetype most, int* pieces = nullptr) {
  QString all;
  for (QString piece = source.next(most); !piece.isEmpty(); piece = source.next(most)) {
    EXPECT_LE(piece.size(), std::max<qsizetype>(most, 8));
    // Never between a CR and its LF, nor between the halves of a character.
    EXPECT_FALSE(piece.back().isHighSurrogate());
    EXPECT_FALSE(all.endsWith(u'\r') && piece.front() == u'\n');
    if (pieces) ++*pieces;
    all += piece;
  }
  return all;
}

// A reader gives the text held when it was made, a piece at a time, whole and in order (a
// character of two halves, CR LF and characters of several bytes at the pieces' edges included),
// whatever is appended, cleared or removed afterwards.
TEST_F(textSpillTest, aReaderGivesTheTextHeldWhenMadeWhateverHappensAfter) {
  const QStringList pieces{QStringLiteral(u"déjà\r\nvu € 😀").repeated(37),
                           QStringLiteral("\r\n").repeated(90), QString(301, u'x') + QChar(0xd83d),
                           QString(QChar(0xde00)) + QStringLiteral(u"ü\r").repeated(80)};
  for (const qsizetype most : {2, 7, 64, 100000}) {
    SCOPED_TRACE(most);
    textSpill spill(file);
    spill.memoryLimit = 250;
    QString whole;
    appendAll(spill, pieces, whole);
    auto reader = spill.reader();
    EXPECT_EQ(reader->size(), whole.size());
    auto second = spill.reader();
    spill.append(QString(500, u'L'));
    EXPECT_TRUE(readAll(*reader, most) == whole);
    EXPECT_TRUE(reader->failure().isEmpty());
    spill.clear();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(readAll(*second, most) == whole);
  }
}

// A reader of a file cut short gives what it could and says what it lost.
TEST_F(textSpillTest, aReaderOfAFileCutShortSaysSo) {
  textSpill spill(file);
  spill.memoryLimit = 100;
  QString whole;
  appendAll(spill, {QString(300, u'a'), QString(300, u'b'), QString(50, u'c')}, whole);
  ASSERT_EQ(::truncate(QFile::encodeName(file).constData(), 400), 0);
  auto reader = spill.reader();
  const QString read = readAll(*reader, 64);
  EXPECT_TRUE(reader->failure().contains(file)) << reader->failure().toStdString();
  EXPECT_LT(read.size(), whole.size());
  EXPECT_TRUE(read.endsWith(QString(50, u'c')));
}

// Joined sources keep a CR with the LF of the next source, and a failing one does not stop the
// rest.
TEST(joinedSourceTest, joinsPiecesWithoutPartingACRLF) {
  joinedSource joined;
  joined.add(QStringLiteral("ab\r"));
  joined.add(QStringLiteral("\ncd\r"));
  joined.add(QStringLiteral("\r"));
  joined.add(QStringLiteral("\n"));
  int pieces = 0;
  const QString all = readAll(joined, 2, &pieces);
  EXPECT_EQ(all, QStringLiteral("ab\r\ncd\r\r\n"));
  EXPECT_EQ(joined.size(), all.size());
}

}  // namespace
}  // namespace quillet
