/*
 * Runs the unpacking and sharing code against real files in temporary folders. The fixture writes
 * a bundle and the matching catalog with make(); a test may then change catalog, files or control
 * before unpack() runs the unpacker. Snapshots of the folders, maps from relative path to content,
 * are compared with what should be there, inside the target and outside it. The hostile cases run
 * one shared test body on that fixture. The remaining tests call the copying, naming, length and
 * sharing functions directly.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "messages/attachmentsStuff.h"
#include "messages/attachmentsTestFiles.h"
#include "messages/macBinaryHeader.h"

namespace quillet {
namespace {

using attachmentsTest::readFile;
using attachmentsTest::snapshot;
using attachmentsTest::writeFile;

// A catalog entry to be made: folderID is the index of an earlier folder entry, or -1 for the top
// level, and bytes are ignored for a folder.
struct entry {
  QString name;
  QByteArray bytes;
  bool folder = false;
  int folderID = -1;
};

// A bundle in an attachments folder, written the way a sender writes one, with a sibling
// folder "outside" that nothing may ever reach.
class detachTest : public testing::Test {
 public:
  // First member, because the paths below are built from it in declaration order; it is also
  // destroyed after them, taking the files with it.
  QTemporaryDir dir;
  QString attachments = dir.filePath("attachments");
  QString outside = dir.filePath("outside");
  QString bundle = attachments + "/1234567";
  QString target = bundle + "f";
  attachmentsCatalog catalog;
  attachmentsStuff::detachControl control;

  void SetUp() override {
    // Plenty of room, whatever the machine's disk holds.
    control.freeBytes = [](const QString&) { return int64_t{1} << 40; };
    QDir().mkdir(attachments);
    QDir().mkdir(outside);
  }

  void set(const QString& key, const QString& value) { catalog.catalog.set(key, value); }

  // Items lie one behind the other: "fine" gets offset 0 and length 4, a following item of ten
  // bytes offset 4. A failed ASSERT in here leaves this function but not the test that called it.
  void make(const std::vector<entry>& entries, bool compressed = false) {
    attachmentStream out(bundle, compressed, true);
    set("count", QString::number(entries.size()));
    if (compressed) set("compressed", "1");
    for (size_t i = 0; i < entries.size(); ++i) {
      const QString t = QString::number(i);
      const entry& e = entries[i];
      set("name" + t, e.name.toUtf8().toBase64());
      set("nameEncoding" + t, "134217984");
      set("modified" + t, "3082844800");  // 2001-09-09 01:46:40 UTC
      if (e.folderID >= 0) set("folderID" + t, QString::number(e.folderID));
      if (e.folder) {
        set("size" + t, "");
        continue;
      }
      set("size" + t, QString::number(e.bytes.size()));
      set("encoding" + t, "none");
      set("offset" + t, QString::number(out.getPosition()));
      set("bundle_len" + t, QString::number(e.bytes.size()));
      out.write(e.bytes);
    }
    ASSERT_TRUE(out.close());
  }

  attachmentsStuff::detachResult unpack() {
    return attachmentsStuff::unpackBundle(catalog, bundle, target, control);
  }

  // Everything in the test's folder that is not the bundle or inside its target folder.
  std::map<QString, QByteArray> outsideTarget() {
    auto items = snapshot(dir.path());
    std::erase_if(items,
                  [](const auto& item) { return item.first.startsWith("attachments/1234567f/"); });
    return items;
  }

  // What outsideTarget() gives when a run has kept to its target. The bundle is read at the time
  // of the call, since a case may have cut it short or removed it.
  std::map<QString, QByteArray> untouched() {
    std::map<QString, QByteArray> items = {
        {"attachments", "d"}, {"attachments/1234567f", "d"}, {"outside", "d"}};
    if (QFileInfo::exists(bundle)) items["attachments/1234567"] = readFile(bundle);
    return items;
  }
};

TEST_F(detachTest, rebuildsFoldersFilesModesAndDates) {
  // With this mask a plain 0755 or 0644 creation would come out as 0700 or 0600, so the modes
  // expected below prove the explicit fchmod. The mask belongs to the process and is put back
  // before the first check.
  const mode_t mask = ::umask(077);
  const QString longName = QString(40, QChar('n'));
  // Entry 2 lies in 0 and entry 3 in 2, so a folder is looked up two levels down, and the last
  // entry goes back to the top. That one is empty: a segment of length 0 still makes a file.
  make({{"Ordner", {}, true},
        {"inner.txt", "inside", false, 0},
        {"leer", {}, true, 0},
        {longName, "long", false, 2},
        {"top", "", false}});
  const auto result = unpack();
  ::umask(mask);
  EXPECT_FALSE(result.error);
  EXPECT_EQ(result.itemsMade, 5);
  // The catalog counts seconds from 1904: 3082844800 less 2082844800, the seconds up to 1970, is
  // 1000000000. The folders must show it too, which fails if they are dated before their contents
  // are made.
  const QByteArray dated = " mtime=1000000000";
  EXPECT_EQ(snapshot(target, true),
            (std::map<QString, QByteArray>{{"Ordner", "d mode=755" + dated},
                                           {"Ordner/inner.txt", "inside mode=644" + dated},
                                           {"Ordner/leer", "d mode=755" + dated},
                                           {"Ordner/leer/" + longName, "long mode=644" + dated},
                                           {"top", " mode=644" + dated}}));
}

TEST_F(detachTest, macBinaryEntriesKeepTheirDataForkOnly) {
  // A MacBinary header has 128 bytes, with the name's length at 1 and the low bytes of the two
  // fork lengths at 86 and 90; each fork is padded to a multiple of 128. The segment built here is
  // 128 + 128 + 128 = 384 bytes for 9 bytes of data.
  QByteArray header(128, '\0');
  header[1] = 4;
  header.replace(2, 4, "name");
  const QByteArray data = "data fork";
  header[86] = static_cast<char>(data.size());
  header[90] = 3;  // a resource fork of 3 bytes
  header[122] = static_cast<char>(129);
  const uint16_t crc = macBinaryHeader::crc(header.constData(), 124);
  header[124] = static_cast<char>(crc >> 8);
  header[125] = static_cast<char>(crc & 0xff);
  QByteArray segment =
      header + data + QByteArray(128 - data.size(), '\0') + "rsc" + QByteArray(125, '\0');
  QByteArray broken = segment;
  broken[0] = 1;
  // make() records sizes of 384; they are then set to 9, which shows that the allowance is held
  // against the data fork and not the segment. The mixed-case "MacBin" must still reach the
  // decoder.
  make({{"mac", segment}, {"broken", broken}});
  set("encoding0", "macbin");
  set("encoding1", "MacBin");
  set("size0", QString::number(data.size()));
  set("size1", QString::number(data.size()));

  const auto result = unpack();
  EXPECT_EQ(readFile(target + "/mac"), data);
  EXPECT_FALSE(QFileInfo::exists(target + "/broken"));
  EXPECT_TRUE(result.error);
  ASSERT_EQ(result.log.size(), 1u);
  EXPECT_EQ(result.log[0].category, "decodeMacBinaryFile");
  EXPECT_EQ(result.log[0].text, "Unable to decode to broken (err=1)");
}

TEST_F(detachTest, passesOverATakenNameAndAlertsOnceAtTheEnd) {
  make({{"a", "1"}, {"b", "2"}, {"c", "3"}});
  // A target that is already there is accepted; just the name "b" collides, and the entry after it
  // is still made.
  QDir().mkdir(target);
  writeFile(target + "/b", "mine");
  attachmentsTest::alertRecorder alerts;
  // Runs with the default control, so the machine's own disk must have room above minFreeBytes
  // here.
  attachmentsStuff::detachFilesFromBundle(catalog, bundle, target);
  EXPECT_EQ(snapshot(target),
            (std::map<QString, QByteArray>{{"a", "1"}, {"b", "mine"}, {"c", "3"}}));
  EXPECT_EQ(alerts.alerts,
            QStringList{"There may have been an error extracting one or more attachments."});

  attachmentsTest::alertRecorder none;
  catalog.unserialize("count.0");
  attachmentsStuff::detachFilesFromBundle(catalog, bundle, dir.filePath("attachments/7f"));
  EXPECT_TRUE(none.alerts.isEmpty());
}

// Folders nested past the limit are refused like any broken entry, and finding a deep folder
// stays cheap: two thousand levels with a file in each take a moment, not minutes.
TEST_F(detachTest, refusesFoldersNestedTooDeepAndStaysQuick) {
  std::vector<entry> entries;
  for (int level = 0; level < 2000; ++level) {
    // Folders take the even indexes and files the odd ones: level 2 is entry 4 inside entry 2, and
    // its file is entry 5 inside entry 4. The 4000 entries stay below maxEntries, so the nesting
    // limit is what refuses.
    entries.push_back({"d", {}, true, level == 0 ? -1 : 2 * (level - 1)});
    entries.push_back({"f", "x", false, 2 * level});
  }
  make(entries);
  QElapsedTimer clock;
  clock.start();
  const auto result = unpack();
  EXPECT_LT(clock.elapsed(), 3000);
  EXPECT_TRUE(result.error);
  // Depths 1 to 64 give a folder and a file each, 128 items; the file inside the deepest folder
  // passes because the limit is for folders.
  EXPECT_EQ(result.itemsMade, 2 * attachmentsStuff::maxNesting);
  QString deepest = target;
  for (int level = 0; level < attachmentsStuff::maxNesting; ++level) deepest += "/d";
  EXPECT_EQ(readFile(deepest + "/f"), "x");
  EXPECT_FALSE(QFileInfo::exists(deepest + "/d"));
}

// A small compressed bundle may unpack to gigabytes: no file is written that would leave the
// disk with less than its reserve, and unpacking ends there.
TEST_F(detachTest, stopsWhereTheDiskWouldKeepTooLittleFree) {
  make({{"small", QByteArray(100, 's')}, {"large", QByteArray(1000, 'l')}, {"after", "a"}});
  QStringList asked;
  control.freeBytes = [&asked](const QString& folder) {
    asked << folder;
    // The answer stays the same on each call: 100 bytes leave the reserve plus 400 and pass, 1000
    // would leave it 500 short.
    return attachmentsStuff::minFreeBytes + 500;
  };
  const auto result = unpack();
  EXPECT_TRUE(result.error);
  EXPECT_EQ(snapshot(target), (std::map<QString, QByteArray>{{"small", QByteArray(100, 's')}}));
  EXPECT_EQ(asked, QStringList({target, target}));
  ASSERT_FALSE(result.log.empty());
  EXPECT_TRUE(result.log.back().text.contains("not enough disk space"))
      << result.log.back().text.toStdString();
}

// Each case spoils a good bundle in one way; whatever it does, nothing may appear outside the
// target folder and the run must report the failure.
struct hostileCase {
  // Becomes part of the test's name, where GoogleTest takes letters, digits and underscores.
  const char* what;
  std::function<void(detachTest&)> spoil;
  friend void PrintTo(const hostileCase& c, std::ostream* os) { *os << c.what; }
};

class hostileBundles : public detachTest, public testing::WithParamInterface<hostileCase> {};

TEST_P(hostileBundles, leaveNothingOutsideTheTargetAndRaiseTheErrorFlag) {
  make({{"good", "fine"}, {"second", "0123456789"}});
  GetParam().spoil(*this);
  const auto result = unpack();
  EXPECT_TRUE(result.error);
  // The expected map takes over whatever lies in "outside" and at the target's own path, so the
  // comparison is about the rest; the loop after it checks that no outside item got the second
  // entry's bytes.
  auto expected = untouched();
  // Cases that planted something outside on purpose list it themselves.
  for (const auto& [path, value] : outsideTarget())
    if (path.startsWith("outside/") || path == "attachments/1234567f") expected[path] = value;
  EXPECT_EQ(outsideTarget(), expected);
  for (const auto& [path, value] : snapshot(dir.filePath("outside")))
    EXPECT_NE(value, "0123456789") << path.toStdString();
  // Folders and links appear in the snapshot as "d" and "link", which are markers and not content.
  int64_t written = 0;
  for (const auto& [path, value] : snapshot(target))
    if (value != "d" && value != "link") written += value.size();
  EXPECT_LE(written, 14);  // never more than the catalog's sizes
}

QString base64(const QString& name) { return name.toUtf8().toBase64(); }

// A case changes the catalog or the files after make() and before unpack(), often at entry 1, so
// that a normal item comes ahead of the spoiled one. segmentPastTheSizes leaves an allowance of 4
// + 3 = 7; "good" takes 4, and the 10 bytes of "second" are more than the 3 left.
INSTANTIATE_TEST_SUITE_P(
    attachmentsStuff, hostileBundles,
    testing::Values(
        hostileCase{"dotDotName", [](detachTest& t) { t.set("name1", base64("../second")); }},
        hostileCase{"slashName", [](detachTest& t) { t.set("name1", base64("x/../../second")); }},
        hostileCase{"absoluteName",
                    [](detachTest& t) { t.set("name1", base64(t.outside + "/second")); }},
        hostileCase{"dotDot", [](detachTest& t) { t.set("name1", base64("..")); }},
        hostileCase{"controlCharacter", [](detachTest& t) { t.set("name1", base64("a\nb")); }},
        hostileCase{"emptyName", [](detachTest& t) { t.set("name1", ""); }},
        hostileCase{"countFarAboveTheNames", [](detachTest& t) { t.set("count", "100000000"); }},
        hostileCase{"overlappingSegments", [](detachTest& t) { t.set("offset1", "2"); }},
        hostileCase{"segmentPastTheSizes", [](detachTest& t) { t.set("size1", "3"); }},
        hostileCase{"negativeOffset", [](detachTest& t) { t.set("offset1", "-4"); }},
        hostileCase{"segmentPastTheFormat",
                    [](detachTest& t) {
                      // The segment would end at 2147483640 + 10 = 2147483650. The size is raised
                      // as well, so that the allowance is not what refuses it.
                      t.set("offset1", "2147483640");
                      t.set("size1", "2147483647");
                    }},
        hostileCase{"truncatedStream",
                    [](detachTest& t) { ::truncate(QFile::encodeName(t.bundle).constData(), 9); }},
        hostileCase{"truncatedCompressedStream",
                    [](detachTest& t) {
                      QFile::remove(t.bundle);
                      t.catalog.catalog.Clear();
                      t.make({{"good", "fine"}, {"second", QByteArray(300000, 'x')}}, true);
                      ::truncate(QFile::encodeName(t.bundle).constData(), 100);
                    }},
        hostileCase{"compressionBomb",
                    [](detachTest& t) {
                      // 64 MiB of zeros where the catalog promises 10 bytes.
                      QFile::remove(t.bundle);
                      t.catalog.catalog.Clear();
                      {
                        attachmentStream out(t.bundle, true, true);
                        const QByteArray zeros(1 << 20, '\0');
                        // 64 writes of 1 MiB make the 67108864 bytes named in bundle_len; against
                        // an allowance of 10 the entry is refused before the stream is read.
                        for (int i = 0; i < 64; ++i) out.write(zeros);
                        out.close();
                      }
                      t.catalog.unserialize(
                          "count.1:compressed.1:name0.Ym9tYg==:size0.10:encoding0.none:offset0.0"
                          ":bundle_len0.67108864");
                    }},
        hostileCase{"linkPlantedAtAnItem",
                    [](detachTest& t) {
                      // The link planted in here points at nothing yet: a file opened through it
                      // would be created in "outside".
                      QDir().mkdir(t.target);
                      ::symlink(QFile::encodeName(t.outside + "/victim").constData(),
                                QFile::encodeName(t.target + "/second").constData());
                    }},
        hostileCase{"linkPlantedAsTheTarget",
                    [](detachTest& t) {
                      ::symlink(QFile::encodeName(t.outside).constData(),
                                QFile::encodeName(t.target).constData());
                    }},
        hostileCase{"folderIDOfAFile", [](detachTest& t) { t.set("folderID1", "0"); }},
        hostileCase{"folderIDOfALaterEntry", [](detachTest& t) { t.set("folderID0", "1"); }},
        hostileCase{"folderIDNotANumber", [](detachTest& t) { t.set("folderID1", "-1"); }},
        hostileCase{"unknownEncoding", [](detachTest& t) { t.set("encoding1", "gzip"); }},
        hostileCase{"missingBundle", [](detachTest& t) { QFile::remove(t.bundle); }}),
    [](const testing::TestParamInfo<hostileCase>& info) { return info.param.what; });

TEST(attachmentsStuff, copyStreamDataReportsTheBytesActuallyCopied) {
  QTemporaryDir dir;
  QByteArray bytes(70000, Qt::Uninitialized);
  // The period of 251 bytes makes a copy from a wrong position show up: 50000 is 51 past a
  // multiple of it.
  for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  writeFile(dir.filePath("source"), bytes);
  fileDescriptor source(::open(QFile::encodeName(dir.filePath("source")).constData(), O_RDONLY));
  attachmentStream out(dir.filePath("bundle"), false, true);
  int64_t reported = 0;
  EXPECT_EQ(
      attachmentsStuff::copyStreamData(source, out, 100000, [&](int64_t n) { reported += n; }),
      70000);
  EXPECT_EQ(reported, 70000);
  EXPECT_EQ(attachmentsStuff::copyStreamData(source, out, 0), 0);
  out.close();

  attachmentStream in(dir.filePath("bundle"), false, false);
  fileDescriptor copy(::open(QFile::encodeName(dir.filePath("copy")).constData(),
                             O_WRONLY | O_CREAT | O_EXCL, 0600));
  EXPECT_EQ(attachmentsStuff::copyStreamData(in, copy, 50000), 50000);
  EXPECT_EQ(in.getPosition(), 50000);
  EXPECT_EQ(readFile(dir.filePath("copy")), bytes.left(50000));
  // Into a pipe the kernel does not copy from a file: the rest goes through the buffer, from
  // where the file copy stopped, up to the bundle's end.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  fileDescriptor pipeIn(ends[0]), pipeOut(ends[1]);
  // 20000 of the 70000 bytes are left. The pipe is read afterwards, so they must fit its buffer,
  // 65536 bytes by default on Linux, or the copy would block.
  EXPECT_EQ(attachmentsStuff::copyStreamData(in, pipeOut, 30000), 20000);
  EXPECT_TRUE(in.atEnd());
  QByteArray piped(20000, Qt::Uninitialized);
  EXPECT_EQ(pipeIn.readFull(piped.data(), piped.size()), 20000);
  EXPECT_EQ(piped, bytes.mid(50000));
}

TEST(attachmentsStuff, namesBundlesAndTheirFolders) {
  EXPECT_EQ(attachmentsStuff::getAttachmentFolderFromBundle("/data/attachments/1234567"),
            "/data/attachments/1234567f");
  EXPECT_EQ(attachmentsStuff::XJNmakeAttachmentsFile(""), "");

  QTemporaryDir dir;
  const QString folder = dir.filePath("attachments");
  const QString first = attachmentsStuff::XJNmakeAttachmentsFile(folder);
  EXPECT_TRUE(QFileInfo(folder).isDir());
  EXPECT_EQ(QFileInfo(folder).permissions() & QFileDevice::ReadOther, 0);
  EXPECT_EQ(QFileInfo(first).path(), folder);
  const QString name = QFileInfo(first).fileName();
  EXPECT_TRUE(!name.isEmpty() && name.toLongLong() > 0 &&
              name == QString::number(name.toLongLong()));
  EXPECT_FALSE(QFileInfo::exists(first));
  // A name taken by a bundle or by an unpacked folder is never given again.
  const qint64 next = name.toLongLong() + 1;
  writeFile(folder + "/" + QString::number(next), "");
  QDir().mkdir(folder + "/" + QString::number(next + 1) + "f");
  const QString second = attachmentsStuff::XJNmakeAttachmentsFile(folder);
  EXPECT_GE(QFileInfo(second).fileName().toLongLong(), next + 2);
}

TEST(attachmentsStuff, tellsTheFewestBytesABundleHoldsForItsCatalog) {
  struct testCase {
    const char* what;
    const char* catalog;
    int64_t least;
  } cases[] = {
      {"two plain files",
       "count.2:encoding0.none:offset0.0:bundle_len0.300:encoding1.none:offset1.300:bundle_len1.5",
       305},
      {"a mac file after a folder", "count.2:size0.:encoding1.macbin:offset1.0:bundle_len1.40", 40},
      {"compressed", "compressed.1:count.1:encoding0.none:offset0.0:bundle_len0.307200", 150},
      {"compressed, one byte of content",
       "compressed.1:count.1:encoding0.none:offset0.0:bundle_len0.1", 1},
      {"folders and items missing when it was made", "count.2:size0.:size1.12", 0},
      {"entries past the count",
       "count.1:encoding0.none:offset0.0:bundle_len0.3:encoding1.none:offset1.3:bundle_len1.9", 3},
      {"no catalog at all", "", 0},
  };
  // Where a bundle is compressed, 307200 bytes of content need 307200 / 2048 = 150, and a single
  // byte is rounded up to 1. An entry past the count, or one without an encoding, adds nothing.
  for (const testCase& c : cases) {
    SCOPED_TRACE(c.what);
    attachmentsCatalog catalog;
    catalog.unserialize(QString::fromLatin1(c.catalog));
    EXPECT_EQ(attachmentsStuff::leastBundleLength(catalog), c.least);
  }
}

// Each holder of a bundle gets a name of its own: deleting one leaves the other whole.
TEST(attachmentsStuff, sharesABundleUnderANameOfItsOwnByLinkOrCopy) {
  QTemporaryDir dir;
  const QString folder = dir.filePath("attachments");
  const QString bundle = attachmentsStuff::XJNmakeAttachmentsFile(folder);
  // 320000 bytes are more than one copyChunk of 262144, so a copy needs at least two rounds.
  const QByteArray bytes = QByteArray("0123456789abcdef").repeated(20000);
  writeFile(bundle, bytes);
  const auto inode = [](const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t{0};
  };
  const auto plenty = [](const QString&) { return int64_t{1} << 40; };
  for (const bool mayLink : {true, false}) {
    SCOPED_TRACE(mayLink ? "linked" : "copied");
    QString why;
    const QString own = attachmentsStuff::shareBundle(bundle, folder, why, {mayLink, plenty});
    ASSERT_FALSE(own.isEmpty()) << why.toStdString();
    EXPECT_NE(own, bundle);
    EXPECT_EQ(QFileInfo(own).path(), folder);
    // A hard link shares the inode; a copy has its own.
    EXPECT_EQ(inode(own) == inode(bundle), mayLink);
    EXPECT_EQ(readFile(own), bytes);
    QFile::remove(own);
    EXPECT_EQ(readFile(bundle), bytes);
  }
  const auto entries = [&] {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  };
  // A copy the disk has no room for is not made, and nothing is left of it.
  QString why;
  // Exactly the reserve is free, so a copy of one byte or more is refused. Links are switched off
  // in the call below because they need no room.
  const auto full = [](const QString&) { return attachmentsStuff::minFreeBytes; };
  EXPECT_EQ(attachmentsStuff::shareBundle(bundle, folder, why, {false, full}), "");
  EXPECT_EQ(why, "not enough disk space for attachments");
  EXPECT_EQ(entries().size(), 1);
  // Only a bundle file is shared, never what a link points at.
  const QString link = folder + "/1";
  ASSERT_EQ(::symlink(QFile::encodeName(bundle).constData(), QFile::encodeName(link).constData()),
            0);
  // A symbolic link and a missing file are both refused before a name is chosen, so the folder
  // keeps its two items, the bundle and the link.
  EXPECT_EQ(attachmentsStuff::shareBundle(link, folder, why), "");
  EXPECT_EQ(attachmentsStuff::shareBundle(folder + "/2", folder, why), "");
  EXPECT_EQ(entries().size(), 2);
}

}  // namespace
}  // namespace quillet
