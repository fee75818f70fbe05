#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <ranges>

#include "core/fakeProgressViews.h"
#include "core/sendProgress.h"
#include "core/testApplication.h"
#include "messages/XJattacher.h"
#include "messages/attachmentsTestFiles.h"

namespace quillet {
namespace {

using attachmentsTest::alertRecorder;
using attachmentsTest::readFile;
using attachmentsTest::snapshot;
using attachmentsTest::writeFile;

class testAttacher : public XJattacher {
 public:
  using XJattacher::shouldCompress;
  using XJattacher::XJattacher;
};

class XJattacherTest : public testing::Test {
 protected:
  QTemporaryDir dir;
  QString path(const QString& relative) { return dir.filePath(relative); }
  void file(const QString& relative, const QByteArray& bytes = "x") {
    QDir().mkpath(QFileInfo(path(relative)).path());
    writeFile(path(relative), bytes);
  }
  void folder(const QString& relative) { QDir().mkpath(path(relative)); }
  // A file of `size` bytes that takes no room on disk.
  void sparse(const QString& relative, qint64 size) {
    QFile f(path(relative));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(size));
  }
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
  EXPECT_EQ(relative(attacher), (std::vector<QString>{"F", "F/.hidden", "F/E", "F/a", "F/b"}));
  EXPECT_EQ(attacher.folderIDs(), (std::vector<int32_t>{-1, 0, 0, 0, 0}));
  EXPECT_EQ(attacher.getCount(), 3);  // a, b and the empty folder E; links and pipes stay out

  EXPECT_TRUE(attacher.add(path("F")));    // the same item twice stays one
  EXPECT_TRUE(attacher.add(path("F/a")));  // a file inside an attached folder counts again
  EXPECT_TRUE(attacher.add(path("Empty")));
  EXPECT_TRUE(attacher.add(path("G")));
  EXPECT_TRUE(attacher.add(path(".invisible")));
  EXPECT_EQ(attacher.attachments.size(), 10u);
  EXPECT_EQ(attacher.getCount(), 3 + 1 + 1 + 1 + 0);
  EXPECT_FALSE(attacher.add(path("F/pipe")));
  EXPECT_FALSE(attacher.add(path("missing")));

  XJattacher onlyInvisible;
  onlyInvisible.add(path(".invisible"));
  EXPECT_EQ(onlyInvisible.getCount(), 0);
  EXPECT_FALSE(onlyInvisible.bundleAttachments(path("attachments"), true, "none"));
  EXPECT_FALSE(QFileInfo::exists(path("attachments")));
}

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
  EXPECT_TRUE(menu.items.isEmpty());
  attacher.add(path("one"));
  attacher.add(path("F"));
  attacher.add(path("two"));
  EXPECT_EQ(attacher.getText(", "), "one, F, two");
  EXPECT_EQ(attacher.getMissingAttachmentPaths(), "");

  QFile::remove(path("two"));
  QFile::remove(path("F/inner"));
  EXPECT_EQ(attacher.getText(", "), "one, F");
  EXPECT_EQ(attacher.getMissingAttachmentPaths(), path("F/inner") + "\r" + path("two"));
  EXPECT_EQ(attacher.buildString(), path("one") + "\r" + path("F") + "\r" + path("two"));
  attacher.buildMenu(false);
  EXPECT_EQ(menu.items, (QStringList{"-", "one", "F", "two (off)"}));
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
  EXPECT_EQ(attacher.attachments.size(), 1u);

  // A folder holding a file too large is refused whole.
  QDir().mkdir(path("D"));
  QFile::rename(path("huge"), path("D/huge"));
  XJattacher other;
  EXPECT_FALSE(other.add(path("D")));
  EXPECT_TRUE(other.attachments.empty());
  EXPECT_EQ(other.getCount(), 0);
}

TEST_F(XJattacherTest, compressesOnlyWhenItPays) {
  struct files {
    qint64 plain;
    qint64 zipped;
    const char* zipName;
    bool expected;
  };
  const files cases[] = {{300000, 0, "a.zip", true},         {250000, 0, "a.zip", false},
                         {300000, 600000, "a.zip", false},   {300001, 600000, "a.zip", true},
                         {300000, 600000, "A.ZIP", false},   {300000, 600000, "azip", true},
                         {300000, 600000, "a.tar.gz", false}};
  for (const files& c : cases) {
    QTemporaryDir here;
    testAttacher attacher;
    {
      QFile plain(here.filePath("plain.txt"));
      plain.open(QIODevice::WriteOnly);
      plain.resize(c.plain);
    }
    attacher.add(here.filePath("plain.txt"));
    if (c.zipped > 0) {
      QFile zipped(here.filePath(c.zipName));
      zipped.open(QIODevice::WriteOnly);
      zipped.resize(c.zipped);
      attacher.add(here.filePath(c.zipName));
    }
    EXPECT_EQ(attacher.shouldCompress(), c.expected) << c.plain << " " << c.zipName;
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
  for (qsizetype i = 0; i < big.size(); ++i) big[i] = static_cast<char>("quillet "[i % 8]);
  file("src/Ordner/sub/big.txt", big);
  file("src/top.txt", "top");
  file("src/.dot", "hidden");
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
    received.unserialize(packed->catalog->serialize());
    const QString target = packed->bundle->path + "f";
    const auto result = attachmentsStuff::unpackBundle(received, packed->bundle->path, target);
    EXPECT_FALSE(result.error);
    EXPECT_EQ(snapshot(target, true), snapshot(path("src"), true));
  }
}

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
  EXPECT_EQ(client.calls, (QStringList{"Attaching Files", "Attaching: a sent=0", "size 1000",
                                       "Attaching: b sent=1000", "size 10", "end"}));
  EXPECT_EQ(transfers.itemCount(), 0u);
  EXPECT_EQ(transfers.getCaption(), "before");

  client.calls.clear();
  QFile::remove(path("b"));
  alertRecorder alerts;
  const auto before = snapshot(path("attachments"));
  EXPECT_FALSE(attacher.bundleAttachments(path("attachments"), false, "none"));
  EXPECT_EQ(alerts.alerts,
            QStringList{"A file was unable to be found during the attachment process!"});
  EXPECT_EQ(client.calls, (QStringList{"Attaching Files", "end"}));
  EXPECT_EQ(snapshot(path("attachments")), before);
}

}  // namespace
}  // namespace quillet
