/*
 * Checks the attacher against real files in temporary directories: which items it takes or
 * refuses, when compression pays, how a bundle is laid out and what gets reported on the way.
 * Files must exist before they are added, since adding looks at the disk; the tests then ask for
 * the lists, the compression decision or a bundle. Recording versions of the menu and the progress
 * client turn calls into strings, so one list comparison checks both content and order. The round
 * trip also runs the unpacking code, which holds both directions to the same format.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <random>
#include <ranges>

#include "core/fakeProgressViews.h"
#include "core/sendProgress.h"
#include "core/testApplication.h"
#include "messages/XJattacher.h"
#include "messages/attachmentsTestFiles.h"
#include "messages/compressionProbe.h"

namespace quillet {
namespace {

using attachmentsTest::alertRecorder;
using attachmentsTest::readFile;
using attachmentsTest::snapshot;
using attachmentsTest::writeFile;

// Makes the protected shouldCompress public, so that the decision can be tested without writing a
// bundle.
class testAttacher : public XJattacher {
 public:
  using XJattacher::shouldCompress;
  using XJattacher::XJattacher;
};

// GoogleTest builds a new fixture for every test, so each starts with its own empty directory,
// removed again with the fixture. The helpers take paths relative to it.
class XJattacherTest : public testing::Test {
 protected:
  QTemporaryDir dir;
  QString path(const QString& relative) { return dir.filePath(relative); }
  // Missing parent folders are made first, so file("F/a") alone is enough to create F.
  void file(const QString& relative, const QByteArray& bytes = "x") {
    QDir().mkpath(QFileInfo(path(relative)).path());
    writeFile(path(relative), bytes);
  }
  void folder(const QString& relative) { QDir().mkpath(path(relative)); }
  // A file of `size` bytes that takes no room on disk.
  void sparse(const QString& relative, qint64 size) {
    // Growing an empty file with resize sets its length without writing data. The ASSERT macros
    // need a function returning void, so this helper reports failure through them and not by a
    // result.
    QFile f(path(relative));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(size));
  }
  // Strips the directory's random name but keeps the attacher's order, so expectations can be
  // written as short literal lists.
  std::vector<QString> relative(const XJattacher& attacher) {
    std::vector<QString> names;
    for (const QString& p : attacher.attachments)
      names.push_back(QDir(dir.path()).relativeFilePath(p));
    return names;
  }
};

TEST_F(XJattacherTest, listsFoldersDepthFirstAndCountsWhatTheUserSees) {
  file("F/a");
  file("F/b");
  file("F/.hidden");
  folder("F/E");
  folder("Empty");
  file("G/.only");
  file("solo");
  file(".invisible");
  ::symlink("a", QFile::encodeName(path("F/link")).constData());
  ::mkfifo(QFile::encodeName(path("F/pipe")).constData(), 0600);

  XJattacher attacher;
  EXPECT_TRUE(attacher.add(path("F")));
  // F takes index 0 and its contents follow, so the four zeros in folderIDs point back to it while
  // its own -1 marks the top level.
  EXPECT_EQ(relative(attacher), (std::vector<QString>{"F", "F/.hidden", "F/E", "F/a", "F/b"}));
  EXPECT_EQ(attacher.folderIDs(), (std::vector<int32_t>{-1, 0, 0, 0, 0}));
  EXPECT_EQ(attacher.getCount(), 3);  // a, b and the empty folder E; links and pipes stay out

  EXPECT_TRUE(attacher.add(path("F")));    // the same item twice stays one
  EXPECT_TRUE(attacher.add(path("F/a")));  // a file inside an attached folder counts again
  EXPECT_TRUE(attacher.add(path("Empty")));
  EXPECT_TRUE(attacher.add(path("G")));
  EXPECT_TRUE(attacher.add(path(".invisible")));
  // Five items from F, one for F/a on its own, one for Empty, two for G with G/.only and one for
  // .invisible make ten. The count is lower: F adds only its 3 visible contents and not itself,
  // whereas Empty and G, with nothing visible inside, add 1 each.
  EXPECT_EQ(attacher.attachments.size(), 10u);
  EXPECT_EQ(attacher.getCount(), 3 + 1 + 1 + 1 + 0);
  EXPECT_FALSE(attacher.add(path("F/pipe")));
  EXPECT_FALSE(attacher.add(path("missing")));

  XJattacher onlyInvisible;
  onlyInvisible.add(path(".invisible"));
  EXPECT_EQ(onlyInvisible.getCount(), 0);
  // With a count of zero nothing is packed even though an item is in the list, and the target
  // folder is not created either.
  EXPECT_FALSE(onlyInvisible.bundleAttachments(path("attachments"), true, "none"));
  EXPECT_FALSE(QFileInfo::exists(path("attachments")));
}

// Marks a disabled item in its text, so that comparing one string list covers wording, order and
// enabled state.
class fakeMenu : public attacherMenu {
 public:
  QStringList items;
  void appendMenuItem(const QString& text, bool enabled) override {
    items << text + (enabled ? "" : " (off)");
  }
};

TEST_F(XJattacherTest, describesItsTopLevelItemsAndFindsMissingOnes) {
  file("one");
  file("F/inner");
  file("two");
  fakeMenu menu;
  XJattacher attacher(nullptr, &menu);
  attacher.buildMenu(false);
  // An empty attacher must not leave even the separator behind.
  EXPECT_TRUE(menu.items.isEmpty());
  attacher.add(path("one"));
  attacher.add(path("F"));
  attacher.add(path("two"));
  EXPECT_EQ(attacher.getText(", "), "one, F, two");
  EXPECT_EQ(attacher.getMissingAttachmentPaths(), "");

  // One loss at the top level and one inside a folder show the difference: getText drops "two" but
  // keeps F, which still exists, while the missing paths include the nested file. buildString
  // names all three because it does not depend on what is still on disk.
  QFile::remove(path("two"));
  QFile::remove(path("F/inner"));
  EXPECT_EQ(attacher.getText(", "), "one, F");
  EXPECT_EQ(attacher.getMissingAttachmentPaths(), path("F/inner") + "\r" + path("two"));
  EXPECT_EQ(attacher.buildString(), path("one") + "\r" + path("F") + "\r" + path("two"));
  attacher.buildMenu(false);
  EXPECT_EQ(menu.items, (QStringList{"-", "one", "F", "two (off)"}));
  // buildMenu only appends, so the first run's items have to go before the second is compared.
  menu.items.clear();
  attacher.buildMenu(true);
  EXPECT_EQ(menu.items, (QStringList{"-", path("one"), path("F"), path("two") + " (off)"}));

  attacher.clear();
  EXPECT_EQ(attacher.getCount(), 0);
  EXPECT_EQ(attacher.getText(", "), "");
  EXPECT_EQ(attacher.buildString(), "");
  EXPECT_TRUE(attacher.add(path("one")));  // cleared paths may be added again
}

TEST_F(XJattacherTest, refusesWhatTheBundleCannotCarry) {
  // 2^31 bytes is the first size refused and one byte less is the largest accepted. After
  // "largest" the total stands at 2,147,483,647, so the single byte of "small" is enough to pass
  // the limit.
  sparse("huge", qint64(1) << 31);
  sparse("largest", (qint64(1) << 31) - 1);
  file("small");
  alertRecorder alerts;
  XJattacher attacher;
  EXPECT_FALSE(attacher.add(path("huge")));
  EXPECT_TRUE(attacher.add(path("largest")));
  EXPECT_FALSE(attacher.add(path("small")));
  EXPECT_EQ(alerts.alerts,
            (QStringList{"\"huge\" is 2 GB or larger and cannot be attached.",
                         "The attachments would come to 2 GB or more, so \"small\" was not "
                         "attached."}));
  // The two refused files must leave no entry behind.
  EXPECT_EQ(attacher.attachments.size(), 1u);

  // A folder holding a file too large is refused whole.
  QDir().mkdir(path("D"));
  // D itself is acceptable and the refusal comes from its content, so the folder's own entry and
  // count must not remain either.
  QFile::rename(path("huge"), path("D/huge"));
  XJattacher other;
  EXPECT_FALSE(other.add(path("D")));
  EXPECT_TRUE(other.attachments.empty());
  EXPECT_EQ(other.getCount(), 0);
}

// Bytes of the kinds an attachment holds: zeros (a file grown with resize), log lines, and
// random bytes standing for anything compressed or enciphered.
enum class bytes { zeros, text, random };

// A given seed yields the same bytes on each run, which keeps the sampled compression decisions
// repeatable.
QByteArray contentOf(bytes kind, qint64 size, uint32_t seed) {
  QByteArray content;
  if (kind == bytes::zeros) return QByteArray(static_cast<qsizetype>(size), '\0');
  std::mt19937 rng(seed);
  if (kind == bytes::random) {
    content.resize(static_cast<qsizetype>(size));
    for (char& c : content) c = static_cast<char>(rng());
    return content;
  }
  static const char* levels[] = {"INFO", "WARN", "DEBUG", "ERROR"};
  // Whole lines are added until the size is reached or passed, then truncate cuts the last one.
  // The length must be exact because the cases below sit right at the thresholds.
  while (content.size() < size)
    content += QStringLiteral("2026-12-14 09:%1:%2 %3 request %4 from 10.0.%5.%6 took %7 ms\n")
                   .arg(rng() % 60)
                   .arg(rng() % 60)
                   .arg(levels[rng() % 4])
                   .arg(rng() % 100000)
                   .arg(rng() % 256)
                   .arg(rng() % 256)
                   .arg(rng() % 2000)
                   .toLatin1();
  content.truncate(static_cast<qsizetype>(size));
  return content;
}

TEST_F(XJattacherTest, namesOfCompressedFormatsAreKnownInAnyCase) {
  for (const char* name : {"a.zip", "A.ZIP", "a.tar.gz", "a.sit", "a.tgz", "photo.JPG", "p.png",
                           "song.mp3", "talk.opus", "film.mkv", "clip.MP4", "report.docx",
                           "sheet.xlsx", "slides.odp", "scan.pdf", "backup.tar.zst", "x.7z"})
    EXPECT_TRUE(compressionProbe::hasCompressedExtension(name)) << name;
  // Only a real final extension counts: "azip" and "zip" have no dot before the letters, "a.zip."
  // ends in an empty extension and ".zip.txt" ends in txt.
  for (const char* name : {"notes.txt", "azip", "zip", "a.zip.", ".zip.txt", "app.log", "table.csv",
                           "picture.bmp", "disk.img", "sound.wav", "old.doc"})
    EXPECT_FALSE(compressionProbe::hasCompressedExtension(name)) << name;
}

TEST_F(XJattacherTest, compressesOnlyWhenItPays) {
  struct attached {
    const char* name;
    qint64 size;
    bytes kind;
  };
  struct decision {
    std::vector<attached> files;
    bool expected;
  };
  using enum bytes;
  // Both comparisons are strict. 250,000 plain bytes do not pass the floor; 300,000 against
  // 600,000 compressed is exactly half and fails, while 300,001 passes, as does 300,000 against
  // 599,998, whose half is 299,999. In the last two cases 246,000 bytes are under the floor alone,
  // so the 5,000-byte file decides: 251,000 passes only if its bytes count as not compressed.
  const decision cases[] = {
      // the floor and the half-and-half test, with names telling what is compressed
      {{{"plain.txt", 300000, zeros}}, true},
      {{{"plain.txt", 250000, zeros}}, false},
      {{{"plain.txt", 300000, zeros}, {"a.zip", 600000, zeros}}, false},
      {{{"plain.txt", 300001, zeros}, {"a.zip", 600000, zeros}}, true},
      {{{"plain.txt", 300000, zeros}, {"A.ZIP", 600000, zeros}}, false},
      {{{"plain.txt", 300000, zeros}, {"azip", 600000, zeros}}, true},
      {{{"plain.txt", 300000, zeros}, {"a.tar.gz", 600000, zeros}}, false},
      // the name wins over the bytes: a picture of zeros is still a picture
      {{{"server.log", 500000, text}, {"IMG_0001.JPG", 1000000, zeros}}, false},
      // bytes that deflate too little count as compressed, whatever the name
      {{{"data.bin", 2000000, random}}, false},
      {{{"server.log", 2000000, text}}, true},
      {{{"server.log", 300000, text}, {"backup", 599998, random}}, true},
      {{{"server.log", 300000, text}, {"backup", 600000, random}}, false},
      {{{"server.log", 246000, text}, {"small.bin", 5000, random}}, false},
      {{{"server.log", 246000, text}, {"notes", 5000, text}}, true},
  };
  for (const decision& c : cases) {
    // A new directory for each case keeps files of the same name, such as plain.txt, apart.
    QTemporaryDir here;
    testAttacher attacher;
    std::string names;
    uint32_t seed = 1;
    for (const attached& f : c.files) {
      writeFile(here.filePath(f.name), contentOf(f.kind, f.size, seed++));
      attacher.add(here.filePath(f.name));
      names += std::string(f.name) + " ";
    }
    EXPECT_EQ(attacher.shouldCompress(), c.expected) << names;
  }
}

TEST_F(XJattacherTest, judgesAFolderOfManyFilesByASpreadOfSamples) {
  // More files than are sampled one by one: 1,000-byte files, text and random bytes taking
  // turns by name. Half random: 300,000 bytes of text pass the floor. Three random of four:
  // 100,000 bytes of text do not, though the names alone would let all 400,000 count.
  struct folder {
    int files;
    int randomOfFour;
    bool expected;
  };
  for (const folder& c :
       {folder{600, 2, true}, folder{400, 3, false}, folder{400, 0, true}, folder{600, 4, false}}) {
    QTemporaryDir here;
    QDir().mkdir(here.filePath("F"));
    // The remainder of i by 4 spreads the kinds evenly: with randomOfFour at 3, files 0, 1 and 2
    // of each four are random and file 3 is text, so 400 files hold 100,000 bytes of text. Padding
    // the number to four digits makes name order equal to number order.
    for (int i = 0; i < c.files; ++i)
      writeFile(here.filePath(QStringLiteral("F/f%1").arg(i, 4, 10, QLatin1Char('0'))),
                contentOf(i % 4 < c.randomOfFour ? bytes::random : bytes::text, 1000,
                          static_cast<uint32_t>(i)));
    testAttacher attacher;
    attacher.add(here.filePath("F"));
    // If the sampling limit were raised past these file counts, the cases would no longer reach
    // the spread of samples; this stops the test instead of letting it pass for the wrong reason.
    ASSERT_GT(c.files, XJattacher::maxSampledFiles);
    EXPECT_EQ(attacher.shouldCompress(), c.expected) << c.files << " " << c.randomOfFour;
  }
}

TEST_F(XJattacherTest, laysFilesOneAfterAnotherAndFoldersTakeNoBytes) {
  file("F/a", QByteArray(100, 'a'));
  folder("F/b-empty");
  file("F/c", QByteArray(50, 'c'));
  file("F/d-zero", "");
  XJattacher attacher;
  attacher.add(path("F"));
  const auto packed = attacher.bundleAttachments(path("attachments"), false, "macbin");
  ASSERT_TRUE(packed);
  const attachmentsCatalog& c = *packed->catalog;
  // Folders have catalog numbers too: F is 0, a is 1, b-empty is 2, c is 3 and d-zero is 4.
  // Offsets advance by file lengths alone, hence 0, 100 and 150, and the empty file still gets an
  // offset with length 0.
  EXPECT_EQ(c.value("count"), "5");
  EXPECT_FALSE(c.has("compressed"));
  for (const char* key : {"encoding0", "offset0", "bundle_len0", "encoding2", "offset2"})
    EXPECT_FALSE(c.has(key)) << key;
  EXPECT_EQ(c.value("size2"), "");
  EXPECT_EQ(c.value("encoding1"), "none");  // this system always sends files as they are
  EXPECT_EQ(c.value("offset1"), "0");
  EXPECT_EQ(c.value("bundle_len1"), "100");
  EXPECT_EQ(c.value("offset3"), "100");
  EXPECT_EQ(c.value("bundle_len3"), "50");
  EXPECT_EQ(c.value("offset4"), "150");
  EXPECT_EQ(c.value("bundle_len4"), "0");
  EXPECT_EQ(c.value("size4"), "0");
  EXPECT_EQ(readFile(packed->bundle->path), QByteArray(100, 'a') + QByteArray(50, 'c'));
  EXPECT_EQ(QFileInfo(packed->bundle->path).path(), path("attachments"));
}

TEST_F(XJattacherTest, roundTripsATreeThroughPackAndUnpack) {
  file("src/Ordner/empty.txt", "");
  folder("src/Ordner/leer");
  file("src/Ordner/Ünïcødé 文件.txt", "grüße");
  QByteArray big(300000, '\0');
  // An eight-byte pattern repeated over 300,000 bytes deflates very well, which the size check on
  // the compressed bundle below relies on.
  for (qsizetype i = 0; i < big.size(); ++i) big[i] = static_cast<char>("quillet "[i % 8]);
  file("src/Ordner/sub/big.txt", big);
  file("src/top.txt", "top");
  file("src/.dot", "hidden");
  // Fixed modes and times keep the comparison independent of the umask and the moment of the run.
  // This comes after all files are made, because creating an entry changes its folder's
  // modification time.
  for (const QString& p : snapshot(path("src")) | std::views::keys) {
    const QString full = path("src/" + p);
    ::chmod(QFile::encodeName(full).constData(), QFileInfo(full).isDir() ? 0755 : 0644);
    attachmentsTest::setModified(full, 1600000000);
  }
  for (const bool compressed : {false, true}) {
    XJattacher attacher;
    attacher.add(path("src/Ordner"));
    attacher.add(path("src/top.txt"));
    attacher.add(path("src/.dot"));
    const auto packed = attacher.bundleAttachments(path("attachments"), compressed, "none");
    ASSERT_TRUE(packed);
    EXPECT_EQ(packed->catalog->has("compressed"), compressed);
    if (compressed) {
      EXPECT_LT(QFileInfo(packed->bundle->path).size(), 10000);
    }
    attachmentsCatalog received;
    // Passing the catalog through its text form checks that unpacking needs nothing beyond what is
    // serialized.
    received.unserialize(packed->catalog->serialize());
    const QString target = packed->bundle->path + "f";
    const auto result = attachmentsStuff::unpackBundle(received, packed->bundle->path, target);
    EXPECT_FALSE(result.error);
    EXPECT_EQ(snapshot(target, true), snapshot(path("src"), true));
  }
}

// Notes the bytes sent so far with each caption, or -1 without a transfer object, which shows
// whether one file's bytes were credited before the next file was announced.
class recordingClient : public attacherProgressClient {
 public:
  QStringList calls;
  XJtransferProgress* transfers = nullptr;
  void attacherProgressClientSetCaption(const QString& caption) override {
    calls << caption + " sent=" + QString::number(transfers ? transfers->sent : -1);
  }
  void attacherProgressClientSetLength(int64_t bytes) override {
    calls << "size " + QString::number(bytes);
  }
  void attacherProgressClientStart(const QString& caption) override { calls << caption; }
  void attacherProgressClientDone() override { calls << "end"; }
};

TEST_F(XJattacherTest, reportsProgressAndRefusesWhenAFileHasGone) {
  testApplication();
  fakeProgressBar bar;
  fakeCaption caption;
  sendProgress display{&bar, &caption};
  XJtransferProgress transfers{&display, &caption};
  // A caption set beforehand shows that bundling puts the old one back when it ends.
  transfers.setCaption("before");
  file("a", QByteArray(1000, 'a'));
  file("b", QByteArray(10, 'b'));
  recordingClient client;
  client.transfers = &transfers;
  XJattacher attacher(&client);
  attacher.transferProgress = &transfers;
  attacher.add(path("a"));
  attacher.add(path("b"));
  ASSERT_TRUE(attacher.bundleAttachments(path("attachments"), false, "none"));
  // The 1,000 bytes of a are already counted when b is announced, and "end" comes once, after the
  // last file.
  EXPECT_EQ(client.calls, (QStringList{"Attaching Files", "Attaching: a sent=0", "size 1000",
                                       "Attaching: b sent=1000", "size 10", "end"}));
  EXPECT_EQ(transfers.itemCount(), 0u);
  EXPECT_EQ(transfers.getCaption(), "before");

  client.calls.clear();
  QFile::remove(path("b"));
  alertRecorder alerts;
  // The file disappears after it was added, so the failure belongs to bundling. No file is
  // announced, yet the client still gets its start and end, and the folder must look exactly as it
  // did before.
  const auto before = snapshot(path("attachments"));
  EXPECT_FALSE(attacher.bundleAttachments(path("attachments"), false, "none"));
  EXPECT_EQ(alerts.alerts,
            QStringList{"A file was unable to be found during the attachment process!"});
  EXPECT_EQ(client.calls, (QStringList{"Attaching Files", "end"}));
  EXPECT_EQ(snapshot(path("attachments")), before);
}

}  // namespace
}  // namespace quillet
