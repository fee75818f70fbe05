#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <functional>
#include <thread>

#include "core/exceptions.h"
#include "core/fileHash.h"
#include "core/passwordCipher.h"
#include "core/selfLoadFileHash.h"
#include "core/storeTrouble.h"
#include "core/testApplication.h"
#include "core/testFiles.h"
#include "core/testLog.h"

namespace quillet {
namespace {

using namespace testFiles;

// Watches the flushes to the disk this test program asks for (fsync, fdatasync, syncfs: see
// their stand-ins below) while it lives: one asked on the thread that made it, the event loop's,
// is counted; one asked on another thread is held, as a busy disk holds it, until the watch
// goes or lets it go.
class flushWatch {
 public:
  flushWatch() { watching = this; }
  ~flushWatch() {
    watching = nullptr;
    letGo.release(1000);
    while (inside > 0) QThread::msleep(1);
  }
  flushWatch(const flushWatch&) = delete;
  flushWatch& operator=(const flushWatch&) = delete;

  static void note() {
    flushWatch* watch = watching;
    if (!watch) return;
    if (std::this_thread::get_id() == watch->loop) {
      ++watch->onLoop;
      return;
    }
    ++watch->inside;
    ++watch->held;
    watch->letGo.tryAcquire(1, kOutcomeWaitMs);
    --watch->inside;
  }

  std::atomic<int> onLoop{0};  // flushes the loop waited for
  std::atomic<int> held{0};    // flushes held on other threads

 private:
  static inline std::atomic<flushWatch*> watching{nullptr};
  const std::thread::id loop = std::this_thread::get_id();
  std::atomic<int> inside{0};
  QSemaphore letGo;
};

// A store that runs `duringSave` each time a save opens its file, as something called back
// while the file is written would, and counts the writes.
class hookedHash : public fileHash {
 public:
  using fileHash::fileHash;
  std::function<void(hookedHash&)> duringSave;
  int writes = 0;

 protected:
  std::unique_ptr<atomicWriter::streamedReplace> openForSave(const QString& file,
                                                             const QString& type) override {
    ++writes;
    if (auto hook = std::exchange(duringSave, nullptr)) hook(*this);
    return fileHash::openForSave(file, type);
  }
};

class fileHashTest : public ::testing::Test {
 protected:
  QString path(const QString& name = QStringLiteral("settings")) const {
    return dir.filePath(name);
  }
  QTemporaryDir dir;
};

TEST_F(fileHashTest, writesTheHashTextAndReadsItBack) {
  fileHash store(path());
  store.set("name", "Jo\r\nDoe");
  store.set("port", int32_t(3484));
  store.set("on", true);
  store.set("gone", variant());  // nil has no typed line: written as an empty line, not read
  store.save();
  EXPECT_EQ(readFile(path()),
            QByteArray("name\r\nsJo\\nDoe\r\nport\r\ni3484\r\non\r\nbt\r\ngone\r\n\r\n"));
  EXPECT_EQ(modeOf(path()), 0600);

  fileHash again(path());
  again.set("kept", "mine");  // keys the file lacks keep their values
  again.set("PORT", int32_t(1));
  again.load();
  EXPECT_EQ(again.len(), 4);
  EXPECT_EQ(again.get("kept"), variant("mine"));
  EXPECT_EQ(again.get("port"), variant(int32_t(3484)));
  EXPECT_EQ(again.get("name"), variant("Jo\r\nDoe"));
  EXPECT_FALSE(again.defined("gone"));
}

TEST_F(fileHashTest, emptyAndMissingFiles) {
  fileHash empty(path());
  empty.save();
  EXPECT_TRUE(QFile::exists(path()));
  EXPECT_EQ(readFile(path()), QByteArray());

  fileHash store(path("missing"));
  store.set("a", "1");
  store.load();
  store.loadEncrypted();
  EXPECT_EQ(store.len(), 1);
  EXPECT_FALSE(QFile::exists(path("missing")));
}

TEST_F(fileHashTest, replacesTheFileWholeAndKeepsItPrivate) {
  ASSERT_TRUE(writeFile(path(), QByteArray(500, 'x')));
  ::chmod(QFile::encodeName(path()).constData(), 0644);
  fileHash store(path());
  store.set("a", "b");
  store.save();
  EXPECT_EQ(readFile(path()), QByteArray("a\r\nsb\r\n"));
  EXPECT_EQ(modeOf(path()), 0600);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);  // no leftovers
}

TEST_F(fileHashTest, aFailedSaveIsLoggedAndChangesNothing) {
  testLog log;
  ASSERT_TRUE(writeFile(path("notAFolder"), "x"));
  fileHash store(path("notAFolder/settings"));
  store.set("a", "1");
  store.save();
  store.saveEncrypted();
  ASSERT_EQ(log.lines().size(), 2);
  EXPECT_TRUE(log.lines()[0].startsWith("fileHash\tCould not save "))
      << log.lines()[0].toStdString();
  store.set("a", "2");  // not left in the saving state
  EXPECT_EQ(store.get("a"), variant("2"));
  EXPECT_EQ(readFile(path("notAFolder")), QByteArray("x"));
}

// A file that cannot be read is set aside, never under a name already taken, and the next save
// writes a new file in its place; what was read of a file cut short stays.
TEST_F(fileHashTest, aDamagedFileIsSetAsideAndNeverWrittenOver) {
  fileHash original(path());
  original.set("name", "Ann");
  original.set("password", "$argon2id$v=19$m=65536,t=2,p=1$abcdefghijklmnop");
  original.save();
  const QByteArray plain = readFile(path());
  original.saveEncrypted();
  const QByteArray sealed = readFile(path());
  struct row {
    const char* what;
    QByteArray bytes;
    bool encrypted;
    int32_t keysRead;
  } const rows[] = {
      {"enciphered, cut in half", sealed.left(sealed.size() / 2), true, 0},
      {"plain, cut inside its last pair", plain.left(plain.size() - 4), false, 1},
      {"plain, cut inside its first key", plain.left(2), false, 0},
  };
  storeTrouble::reset();
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    ASSERT_TRUE(writeFile(path(), r.bytes));
    ASSERT_TRUE(writeFile(path("settings.damaged"), "an earlier one"));
    fileHash store(path());
    r.encrypted ? store.loadEncrypted() : store.load();
    EXPECT_EQ(store.len(), r.keysRead);
    const auto events = storeTrouble::take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].what, storeTrouble::event::kind::unreadable);
    EXPECT_EQ(events[0].file, path());
    EXPECT_EQ(events[0].keptAs, path("settings.damaged-2"));
    EXPECT_EQ(readFile(path("settings.damaged-2")), r.bytes);
    EXPECT_EQ(readFile(path("settings.damaged")), QByteArray("an earlier one"));
    store.set("name", "Bob");
    r.encrypted ? store.saveEncrypted() : store.save();
    EXPECT_EQ(readFile(path("settings.damaged-2")), r.bytes);
    EXPECT_TRUE(QFile::exists(path()));
  }
  // Whole files, and no file at all, are no trouble.
  ASSERT_TRUE(writeFile(path("whole"), plain));
  fileHash whole(path("whole"));
  whole.load();
  fileHash none(path("none"));
  none.load();
  EXPECT_TRUE(storeTrouble::take().empty());
}

// The first save that fails is recorded for the person to hear of, once.
TEST_F(fileHashTest, aFailedSaveIsRecordedOnce) {
  storeTrouble::reset();
  ASSERT_TRUE(writeFile(path("notAFolder"), "x"));
  fileHash store(path("notAFolder/settings"));
  store.save();
  store.save();
  const auto events = storeTrouble::take();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].what, storeTrouble::event::kind::unwritable);
  EXPECT_EQ(events[0].file, path("notAFolder/settings"));
  storeTrouble::reset();
}

TEST_F(fileHashTest, aStoreWithoutAFileIsAProgrammingError) {
  fileHash store{QString()};
  EXPECT_THROW(store.save(), NilObjectException);
  EXPECT_THROW(store.load(), NilObjectException);
}

// What happens to changes made while the file is being written.
TEST_F(fileHashTest, changesDuringASaveAreQueuedAndReplayed) {
  struct row {
    const char* what;
    std::function<void(hookedHash&)> duringSave;
    QByteArray fileAfter;  // the hash text the running save leaves behind
    int writes;
    QStringList pairsAfter;  // key=value, in index order
  };
  const row rows[] = {
      {"set is seen only after the replay and reaches the file with the next save",
       [](hookedHash& h) {
         h.set("a", "new");
         EXPECT_EQ(h.get("a"), variant("old"));
       },
       "a\r\nsold\r\n",
       1,
       {"a=new"}},
      {"a save asked for meanwhile writes once more, after the replay",
       [](hookedHash& h) {
         h.set("a", "new");
         h.save();
         h.saveEncrypted();  // joins the same extra pass, in the running save's form
       },
       "a\r\nsnew\r\n",
       2,
       {"a=new"}},
      {"set, clear, set leaves only the last",
       [](hookedHash& h) {
         h.set("x", "1");
         h.clear();
         h.set("b", "2");
         EXPECT_EQ(h.len(), 1);
       },
       "a\r\nsold\r\n",
       1,
       {"b=2"}},
      {"a key holding a comma stays whole; deletes replay in order",
       [](hookedHash& h) {
         h.set("x,y", "1");
         h.delete_("a");
         h.set("a", "back");
       },
       "a\r\nsold\r\n",
       1,
       {"x,y=1", "a=back"}},
      {"load during a save is queued too",
       [](hookedHash& h) {
         hookedHash other(h.file() + ".other");
         other.set("from", "file");
         other.save();
         fileHash reader(h.file() + ".other");
         reader.load();
         h.set("from", reader.get("from"));
         EXPECT_FALSE(h.defined("from"));
       },
       "a\r\nsold\r\n",
       1,
       {"a=old", "from=file"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    hookedHash store(path());
    store.set("a", "old");
    store.duringSave = r.duringSave;
    store.save();
    EXPECT_EQ(store.writes, r.writes);
    if (r.writes == 1) {
      EXPECT_EQ(readFile(path()), r.fileAfter);
    }
    QStringList pairs;
    for (int32_t i = 0; i < store.len(); ++i)
      pairs << store.nthKey(i) + "=" + store.nthValue(i).toString();
    EXPECT_EQ(pairs, r.pairsAfter);
    store.set("later", "direct");  // the store is idle again: no queue
    EXPECT_TRUE(store.defined("later"));
  }
}

TEST_F(fileHashTest, anErrorEscapingASaveEndsTheSavingState) {
  hookedHash store(path());
  store.duringSave = [](hookedHash& h) {
    h.set("queued", "yes");
    throw std::runtime_error("disk on fire");
  };
  EXPECT_THROW(store.save(), std::runtime_error);
  EXPECT_EQ(store.get("queued"), variant("yes"));
  store.set("after", "1");
  EXPECT_TRUE(store.defined("after"));
}

TEST_F(fileHashTest, encipheredFormRoundTripsAndRefusesWhatItCannotOpen) {
  fileHash store(path());
  store.set("password", "hunter2");
  store.set("passTime", int32_t(5));
  store.saveEncrypted();
  const QByteArray sealed = readFile(path());
  const QByteArray plain("password\r\nshunter2\r\npassTime\r\ni5\r\n");
  EXPECT_EQ(sealed.size(), plain.size() + passwordCipher::overhead);
  EXPECT_FALSE(sealed.contains("hunter2"));
  EXPECT_EQ(modeOf(path()), 0600);

  fileHash reader(path());
  reader.loadEncrypted();
  EXPECT_EQ(reader.get("password"), variant("hunter2"));
  EXPECT_EQ(reader.get("passTime"), variant(int32_t(5)));

  testLog log;
  QByteArray altered = sealed;
  altered[altered.size() / 2] = char(altered[altered.size() / 2] ^ 0x20);
  struct row {
    const char* what;
    QByteArray bytes;
    QString password;
  } const rows[] = {
      {"another password", sealed, "outkwel"},
      {"one altered byte", altered, fileHash::defaultStorePassword},
      {"a plain settings file", plain, fileHash::defaultStorePassword},
      {"an empty file", QByteArray(), fileHash::defaultStorePassword},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(writeFile(path("copy"), r.bytes));
    fileHash copy(path("copy"));
    copy.storePassword = r.password;
    copy.set("before", "kept");
    copy.loadEncrypted();
    EXPECT_EQ(copy.len(), 1);
    EXPECT_EQ(copy.get("before"), variant("kept"));
  }
  EXPECT_EQ(log.lines().size(), 4);
  EXPECT_TRUE(log.lines()[0].startsWith("fileHash\tCould not decipher "))
      << log.lines()[0].toStdString();
}

TEST_F(fileHashTest, encipheredEmptyStoreIsStillEnciphered) {
  fileHash store(path());
  store.storePassword = "another";
  store.saveEncrypted();
  EXPECT_EQ(readFile(path()).size(), passwordCipher::overhead);
  fileHash reader(path());
  reader.storePassword = "another";
  testLog log;
  reader.loadEncrypted();
  EXPECT_TRUE(log.lines().isEmpty());
}

class countingSelfLoad : public selfLoadFileHash {
 public:
  explicit countingSelfLoad(const QString& file) : selfLoadFileHash(file, "destlist", openLater{}) {
    openOrCreate();
  }
  int defaultsMade = 0;

 protected:
  void setDefault() override {
    ++defaultsMade;
    set("first", true);
  }
};

TEST_F(fileHashTest, selfLoadingStoreWritesItsDefaultsOnceThenLoads) {
  countingSelfLoad made(path());
  EXPECT_EQ(made.defaultsMade, 1);
  EXPECT_EQ(readFile(path()), QByteArray("first\r\nbt\r\n"));

  ASSERT_TRUE(writeFile(path(), "first\r\nbf\r\n"));
  countingSelfLoad opened(path());
  EXPECT_EQ(opened.defaultsMade, 0);
  EXPECT_EQ(opened.get("first"), variant(false));

  selfLoadFileHash plain(path("plain"), "????");
  EXPECT_TRUE(QFile::exists(path("plain")));
  EXPECT_EQ(plain.len(), 0);
}

// A save waits for no flush to the disk, which a busy disk makes last a good part of a second,
// all of it the event loop's. The new file is in place when the save returns, and a flush of it
// follows on a worker, held there while the loop goes on.
TEST_F(fileHashTest, aSaveLeavesTheFlushToTheDiskToAWorker) {
  flushWatch watch;
  fileHash store(path());
  store.set("a", "b");
  store.save();
  EXPECT_EQ(readFile(path()), QByteArray("a\r\nsb\r\n"));
  store.saveEncrypted();
  fileHash again(path());
  again.loadEncrypted();
  EXPECT_EQ(again.get("a"), variant("b"));
  EXPECT_EQ(watch.onLoop, 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return watch.held > 0; }, kOutcomeWaitMs));
}

}  // namespace
}  // namespace quillet

// Stand-ins for the system's flushes, Qt's included: each is told to the watch, then made.
extern "C" {
int fsync(int fd) {
  quillet::flushWatch::note();
  return int(::syscall(SYS_fsync, fd));
}
int fdatasync(int fd) {
  quillet::flushWatch::note();
  return int(::syscall(SYS_fdatasync, fd));
}
int syncfs(int fd) noexcept {
  quillet::flushWatch::note();
  return int(::syscall(SYS_syncfs, fd));
}
}
