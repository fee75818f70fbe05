#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/appContext.h"
#include "core/betaStuff.h"
#include "core/fHash.h"
#include "core/logger.h"
#include "core/testFiles.h"
#include "core/testRecord.h"

namespace quillet {

// Shared by the store tests: a temporary folder and a logger whose lines can be read back.
class storeFixture : public ::testing::Test {
 protected:
  class captureView : public logView {
   public:
    QString content;
    QString text() const override { return content; }
    void setText(const QString& t) override { content = t; }
  };

  void SetUp() override {
    ASSERT_TRUE(temp.isValid());
    log.myEditField = &view;
    log.logLevel = 3;  // what reaches the view was logged at level 3 or below
    theApp().theLog = &log;
  }
  void TearDown() override { theApp().theLog = nullptr; }

  QString path(const QString& name) const { return temp.filePath(name); }
  QString storePath() const { return path(QStringLiteral("store")); }

  static QByteArray readBytes(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  static void writeBytes(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  static unsigned mode(const QString& file) {
    struct stat st {};
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
  }
  static QStringList keysOf(hash& h) {
    QStringList keys;
    h.keysAsStringList(keys);
    return keys;
  }
  QStringList filesIn(const QString& folder) const {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
  }
  // The level-3 lines logged so far under the store's category.
  QStringList storeErrors() const {
    QStringList lines;
    for (const QString& line : view.content.split(QLatin1Char('\r'), Qt::SkipEmptyParts))
      if (line.contains(QLatin1String("\tfHash\t"))) lines << line;
    return lines;
  }

  QTemporaryDir temp;
  logger log;
  captureView view;
};

using fHashTest = storeFixture;

TEST_F(fHashTest, eachValueIsOneFileHoldingItsTypedLine) {
  testRecordFactory factory;
  fHash store(storePath());
  EXPECT_EQ(mode(storePath()), 0700);

  auto record = std::make_shared<testRecord>();
  record->text = QStringLiteral("r\r\nx");
  struct row {
    const char* key;
    variant value;
    QByteArray bytes;
  } rows[] = {
      {"m1", QStringLiteral("a\r\nb\\c \u00e9"), "sa\\nb\\\\c \xc3\xa9\r\n"},
      {"m2", int32_t(-7), "i-7\r\n"},
      {"m3", true, "bt\r\n"},
      {"m4", 3300000000.0, "f3300000000\r\n"},
      {"m5", color{255, 128, 0}, "c255.128.0\r\n"},
      {"m6", record, "otestRec.sr\\\\nx\\n\\n\r\n"},
      {"m7", variant(), "\r\n"},  // nil has no line; the key is still stored
  };
  for (const row& r : rows) {
    ASSERT_EQ(store.trySet(r.key, r.value), QString()) << r.key;
    EXPECT_EQ(readBytes(path(QStringLiteral("store/")) + r.key), r.bytes) << r.key;
    EXPECT_EQ(mode(path(QStringLiteral("store/")) + r.key), 0600) << r.key;
  }
  EXPECT_EQ(store.get("m1"), variant(QStringLiteral("a\r\nb\\c \u00e9")));
  EXPECT_EQ(store.get("m2"), variant(int32_t(-7)));
  EXPECT_EQ(store.get("m5"), variant(color{255, 128, 0}));
  auto back = store.get("m6").as<testRecord>();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->text, record->text);
  EXPECT_TRUE(store.get("m7").isNil());
  EXPECT_TRUE(store.defined("m7"));
  EXPECT_EQ(store.len(), 7);

  // A shorter value leaves no tail of the longer one.
  store.set("m1", QStringLiteral("z"));
  EXPECT_EQ(readBytes(path(QStringLiteral("store/m1"))), QByteArray("sz\r\n"));
  // Only the first line of a file counts, and a file that is no typed line reads as nil.
  writeBytes(path(QStringLiteral("store/m2")), "i5\r\ni6\r\n");
  EXPECT_EQ(store.get("m2"), variant(int32_t(5)));
  writeBytes(path(QStringLiteral("store/m3")), "i5");
  EXPECT_TRUE(store.get("m3").isNil());
  EXPECT_TRUE(storeErrors().isEmpty());
}

TEST_F(fHashTest, reopeningFindsEveryEntrySortedAndValuesIntact) {
  {
    fHash store(storePath());
    store.set("b2", QStringLiteral("two"));
    store.set("A1", QStringLiteral("one"));
    store.set("c3", int32_t(3));
  }
  // Whatever else sits in the folder is a key too.
  writeBytes(path(QStringLiteral("store/.DS_Store")), "junk");
  ASSERT_TRUE(QDir(storePath()).mkdir(QStringLiteral("sub")));
  // but for a temporary of a write that a power cut interrupted, which goes.
  writeBytes(path(QStringLiteral("store/.~wr77-3.tmp")), "snew\r\n");

  fHash store(storePath());
  EXPECT_EQ(keysOf(store), QStringList({".DS_Store", "A1", "b2", "c3", "sub"}));
  EXPECT_EQ(store.len(), 5);
  EXPECT_EQ(store.get("a1"), variant(QStringLiteral("one")));
  EXPECT_EQ(store.nthValue(3), variant(int32_t(3)));
  QString key;
  variant value;
  store.nthPair(2, key, value);
  EXPECT_EQ(key, QStringLiteral("b2"));
  EXPECT_EQ(value, variant(QStringLiteral("two")));
  EXPECT_TRUE(store.get(".DS_Store").isNil());
  EXPECT_TRUE(store.get("sub").isNil());
  EXPECT_EQ(store.nthKey(5), QString());
  EXPECT_EQ(store.nthKey(-1), QString());
  EXPECT_EQ(filesIn(storePath()), QStringList({".DS_Store", "A1", "b2", "c3", "sub"}));
}

TEST_F(fHashTest, indexFollowsSetAndDeleteWithoutListingTheFolderAgain) {
  fHash store(storePath());
  store.set("x", int32_t(1));
  store.set("y", int32_t(2));
  store.set("z", int32_t(3));
  // Files made behind the store's back are not seen: the folder is read once, at opening.
  writeBytes(path(QStringLiteral("store/intruder")), "i9\r\n");
  EXPECT_EQ(store.len(), 3);
  EXPECT_FALSE(store.defined("intruder"));
  EXPECT_TRUE(store.get("intruder").isNil());

  store.delete_("y");
  store.delete_("never-set");  // no error
  EXPECT_EQ(keysOf(store), QStringList({"x", "z"}));
  EXPECT_FALSE(store.defined("y"));
  EXPECT_TRUE(store.get("y").isNil());
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("store/y"))));
  store.set("w", int32_t(4));
  store.set("x", int32_t(5));  // replacing keeps the place
  EXPECT_EQ(keysOf(store), QStringList({"x", "z", "w"}));
  // get of a missing key makes no file.
  EXPECT_TRUE(store.get("v").isNil());
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("store/v"))));

  // Sub-folders go when empty; one that is not empty stays, logged, and clear still ends.
  ASSERT_TRUE(QDir(storePath()).mkpath(QStringLiteral("full/inner")));
  ASSERT_TRUE(QDir(storePath()).mkdir(QStringLiteral("empty")));
  fHash reopened(storePath());
  EXPECT_EQ(reopened.len(), 6);
  reopened.clear();
  EXPECT_EQ(keysOf(reopened), QStringList({"full"}));
  EXPECT_EQ(filesIn(storePath()), QStringList({"full"}));
  EXPECT_EQ(storeErrors().size(), 1);
}

// Files read ahead (on several threads) give what get reads itself, once, and never a value
// that a later set or delete has changed.
TEST_F(fHashTest, readAheadGivesWhatGetWouldReadAndNothingStale) {
  fHash store(storePath());
  QStringList keys;
  for (int32_t i = 0; i < 300; ++i) {
    keys << QStringLiteral("k%1").arg(i);
    store.set(keys.last(), i);
  }
  store.set("Mixed", QStringLiteral("spelled"));
  ASSERT_TRUE(QDir(storePath()).mkdir(QStringLiteral("sub")));
  fHash reopened(storePath());
  reopened.readAhead(keys + QStringList{"MIXED", "sub", "missing"});

  reopened.set("k5", int32_t(-5));
  reopened.delete_("k6");
  EXPECT_EQ(reopened.get("k5").toInt(), -5);
  EXPECT_TRUE(reopened.get("k6").isNil());
  EXPECT_EQ(reopened.get("mixed").toString(), QStringLiteral("spelled"));
  EXPECT_TRUE(reopened.get("sub").isNil());
  EXPECT_TRUE(reopened.get("missing").isNil());
  for (int32_t i = 0; i < 300; ++i) {
    if (i == 5 || i == 6) continue;
    ASSERT_EQ(reopened.get(keys[i]).toInt(), i) << i;
    ASSERT_EQ(reopened.get(keys[i]).toInt(), i) << i;  // the second time from the file
  }
  // A new read-ahead drops what the last one left.
  reopened.readAhead({"k7"});
  writeBytes(path(QStringLiteral("store/k7")), "i70\r\n");
  reopened.readAhead({"k8"});
  EXPECT_EQ(reopened.get("k7").toInt(), 70);
}

TEST_F(fHashTest, aKeyInAnyCaseReachesTheFileOfItsFirstSpelling) {
  fHash store(storePath());
  store.set("Abc", QStringLiteral("first"));
  store.set("aBC", QStringLiteral("second"));
  EXPECT_EQ(filesIn(storePath()), QStringList({"Abc"}));
  EXPECT_EQ(readBytes(path(QStringLiteral("store/Abc"))), QByteArray("ssecond\r\n"));
  EXPECT_EQ(store.get("ABC"), variant(QStringLiteral("second")));
  EXPECT_EQ(keysOf(store), QStringList({"Abc"}));
  store.delete_("abc");
  EXPECT_TRUE(filesIn(storePath()).isEmpty());
  store.set("abC", QStringLiteral("third"));
  EXPECT_EQ(filesIn(storePath()), QStringList({"abC"}));

  // Unicode case folding, not only ASCII.
  store.set(QStringLiteral("\u00c9t\u00e9"), int32_t(1));
  EXPECT_EQ(store.get(QStringLiteral("\u00e9T\u00c9")), variant(int32_t(1)));

  // Two spellings already on disk are one key; deleting it takes both files.
  writeBytes(path(QStringLiteral("store/Dup")), "s1\r\n");
  writeBytes(path(QStringLiteral("store/dup")), "s2\r\n");
  fHash reopened(storePath());
  EXPECT_EQ(reopened.len(), 3);
  EXPECT_EQ(reopened.get("DUP"), variant(QStringLiteral("1")));
  EXPECT_EQ(storeErrors().size(), 1);
  reopened.delete_("dup");
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("store/Dup"))));
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("store/dup"))));
}

TEST_F(fHashTest, keysThatAreNotSafeFileNamesAreRefused) {
  writeBytes(path(QStringLiteral("outside")), "sout\r\n");
  fHash store(storePath());
  const QString unsafe[] = {
      QString(),
      ".",
      "..",
      "../outside",
      "a/b",
      "/tmp/x",
      QStringLiteral("a\nb"),
      QString(QChar(0)),
      QString(300, QLatin1Char('k')),
  };
  for (const QString& key : unsafe) {
    EXPECT_FALSE(store.trySet(key, QStringLiteral("v")).isEmpty()) << key.toStdString();
    EXPECT_FALSE(store.defined(key));
    EXPECT_TRUE(store.get(key).isNil());
    store.delete_(key);
  }
  EXPECT_EQ(store.len(), 0);
  EXPECT_TRUE(filesIn(storePath()).isEmpty());
  EXPECT_EQ(filesIn(temp.path()), QStringList({"outside", "store"}));
  EXPECT_EQ(readBytes(path(QStringLiteral("outside"))), QByteArray("sout\r\n"));
  EXPECT_EQ(storeErrors().size(), std::size(unsafe));
  // The key in the log is made fit for a log line.
  EXPECT_TRUE(view.content.contains(QLatin1String("a\\nb")));
}

TEST_F(fHashTest, aFailedWriteIsLoggedAndLeavesTheOldValue) {
  fHash store(storePath());
  ASSERT_EQ(store.trySet("m1", QStringLiteral("old")), QString());

  {
    // As on a full disk: no file can take more than three bytes.
    testFiles::fileSizeLimit limit(3);
    EXPECT_FALSE(store.trySet("m1", QStringLiteral("new")).isEmpty());
    EXPECT_FALSE(store.trySet("m2", QStringLiteral("new")).isEmpty());
  }
  EXPECT_EQ(keysOf(store), QStringList({"m1"}));
  ASSERT_EQ(storeErrors().size(), 2);
  EXPECT_TRUE(storeErrors()[0].contains(QLatin1String("Could not store \"m1\"")));
  EXPECT_EQ(store.get("m1"), variant(QStringLiteral("old")));
  EXPECT_EQ(filesIn(storePath()), QStringList({"m1"}));

  // A store whose folder cannot be made at all: logged, empty, and every write fails.
  writeBytes(path(QStringLiteral("outside-file")), "x");
  fHash blocked(path(QStringLiteral("outside-file/store")));
  EXPECT_EQ(blocked.len(), 0);
  EXPECT_FALSE(blocked.trySet("k", int32_t(1)).isEmpty());
  EXPECT_FALSE(blocked.defined("k"));
  EXPECT_TRUE(storeErrors().last().contains(QLatin1String("Could not store \"k\"")));
  // Once the folder can be had, the same store writes and reads it.
  ASSERT_TRUE(QFile::remove(path(QStringLiteral("outside-file"))));
  ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("outside-file/store"))));
  EXPECT_EQ(blocked.trySet("k", int32_t(1)), QString());
  EXPECT_EQ(blocked.get("K"), variant(int32_t(1)));
}

// A read that fails is not an absent key: a walk that took it for one would drop what the file
// may still hold. A folder in place of a record's file makes the read fail.
TEST_F(fHashTest, aFileThatDoesNotReadIsAFailureNotAnAbsentKey) {
  fHash store(storePath());
  ASSERT_EQ(store.trySet("m1", QStringLiteral("kept")), QString());
  ASSERT_EQ(store.trySet("gone", QStringLiteral("x")), QString());
  ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("store/m2/inner"))));
  fHash reopened(storePath());
  ASSERT_TRUE(QFile::remove(path(QStringLiteral("store/gone"))));  // behind the store's back

  struct row {
    const char* key;
    bool read;
    variant value;
  } rows[] = {{"m1", true, QStringLiteral("kept")},
              {"m2", false, variant()},
              {"absent", true, variant()},
              {"gone", true, variant()}};
  for (const bool ahead : {false, true}) {
    if (ahead) reopened.readAhead({"m1", "m2", "absent", "gone"});
    for (const row& r : rows) {
      SCOPED_TRACE(QStringLiteral("%1 %2").arg(r.key).arg(ahead).toStdString());
      variant value = QStringLiteral("left over");
      EXPECT_EQ(reopened.tryGet(r.key, value), r.read);
      EXPECT_EQ(value, r.value);
      EXPECT_EQ(reopened.get(r.key), r.value);
    }
  }
  ASSERT_FALSE(storeErrors().isEmpty());
  EXPECT_TRUE(storeErrors().last().contains(QLatin1String("Could not read \"m2\"")));
  for (const QString& line : storeErrors()) EXPECT_FALSE(line.contains(QLatin1String("\"gone\"")));
}

// A record that cannot write itself is not stored: the key keeps its file, and the caller hears.
TEST_F(fHashTest, aRecordWhoseTextCannotBeMadeLeavesTheOldOne) {
  testRecordFactory factory;
  fHash store(storePath());
  auto good = std::make_shared<testRecord>();
  good->text = QStringLiteral("first");
  ASSERT_EQ(store.trySet("r", variant(good)), QString());
  const QByteArray before = readBytes(path(QStringLiteral("store/r")));

  auto broken = std::make_shared<testRecord>();
  broken->failText = true;
  auto holder = std::make_shared<testRecord>();  // a record that holds one that fails
  holder->child = variant(broken);
  for (const variant& value : {variant(broken), variant(holder)}) {
    EXPECT_FALSE(store.trySet("r", value).isEmpty());
    EXPECT_FALSE(store.trySet("new", value).isEmpty());
  }
  EXPECT_EQ(readBytes(path(QStringLiteral("store/r"))), before);
  EXPECT_EQ(keysOf(store), QStringList({"r"}));
  auto back = store.get("r").as<testRecord>();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->text, QStringLiteral("first"));
  EXPECT_TRUE(storeErrors().last().contains(QLatin1String("Could not store \"new\"")));
}

TEST_F(fHashTest, aStoreWithoutAFolderIsReportedAndWritesNothing) {
  QStringList reports;
  betaStuff::hooks().showMessage = [&](const QString& text) { reports << text; };
  betaStuff::hooks().quit = [] {};
  fHash store{QString()};
  betaStuff::hooks() = betaStuff::defaultHooks();
  ASSERT_EQ(reports.size(), 1);
  EXPECT_TRUE(
      reports[0].startsWith(QLatin1String("NilObjectException in fHash::fHash (core/fHash.cpp:")));
  EXPECT_EQ(store.len(), 0);
  EXPECT_FALSE(store.trySet("quillet-fhash-probe", int32_t(1)).isEmpty());
  EXPECT_FALSE(QFile::exists(QStringLiteral("/quillet-fhash-probe")));
}

TEST_F(fHashTest, dumpListsFoldersWithIndentedSubFolders) {
  fHash store(storePath());
  store.set("a", QStringLiteral("x"));
  ASSERT_TRUE(QDir(storePath()).mkpath(QStringLiteral("s/t")));
  writeBytes(path(QStringLiteral("store/s/b")), "y");
  writeBytes(path(QStringLiteral("store/s/t/c")), "z");
  EXPECT_EQ(store.dump(), QStringLiteral("\ra=sx\r\n\rs\r    b=y\r    t\r        c=z"));
  EXPECT_EQ(store.dumpDir(path(QStringLiteral("store/s/t"))), QStringLiteral("\rc=z"));
}

}  // namespace quillet
