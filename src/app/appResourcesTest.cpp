/*
 * Checks the resource accessors against the embedded files and against a folder of copies that a
 * test may rename or delete from. The cache is shared by the whole process, so the fixture puts
 * the embedded folder back after each test, which also empties the cache for the next one. Tests
 * that need a missing file call useCopies first and then move files about before asking an
 * accessor. The manual's test stands apart: it reads the page from the resources directory set at
 * build time and uses no fixture.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "app/appResources.h"
#include "app/qtSound.h"
#include "app/sounds.h"
#include "core/testFiles.h"
#include "core/ui/uiTestApp.h"

namespace quillet {
namespace {

class appResourcesTest : public ::testing::Test {
 protected:
  appResourcesTest() { uiTestApp(); }
  // The body runs before `dir` is destroyed, so the cache never points at a folder that is already
  // gone.
  ~appResourcesTest() override { appResources::setResourcesFolder(":/quillet5"); }

  // A resources folder of copies of the built-in files.
  void useCopies() {
    // The copies are complete before the folder is switched, and the switch drops whatever was
    // loaded from the embedded files.
    for (const QString& name : QDir(":/quillet5").entryList())
      QFile::copy(":/quillet5/" + name, dir.filePath(name));
    appResources::setResourcesFolder(dir.path());
  }
  QString path(const QString& name) const { return dir.filePath(name); }

  // Each test gets its own folder, which goes with the fixture.
  QTemporaryDir dir;
};

TEST_F(appResourcesTest, everyPictureAndSoundIsBuiltIn) {
  // Kept by hand in step with the picture table: a row added there is only checked here once its
  // name is added too.
  const char* names[] = {
      "nullFile",       "destDash",    "destOff",       "destOn",        "clipdim",
      "clip",           "iconMail",    "clock",         "clockon",       "divH",
      "divV",           "folder",      "groups",        "AboutBox",      "logoBig",
      "logoSmall",      "statusBang",  "statusChecked", "statusPending", "statusQuestion",
      "statusReminder", "statusReply", "statusRRcheck", "statusStared",  "statusUnread"};
  for (const char* name : names) EXPECT_FALSE(appResources::pictureNamed(name).isNull()) << name;
  EXPECT_TRUE(appResources::pictureNamed("nothing").isNull());
  EXPECT_EQ(appResources::logoBig().size(), QSize(64, 64));
  for (const char* file :
       {"QuilletNew.wav", "QuilletContinue.wav", "QuilletSend.wav", "QuilletHangUp.wav"})
    EXPECT_TRUE(qtSound::isWave(QString(":/quillet5/") + file)) << file;
  EXPECT_TRUE(appResources::QuilletNew());
  // Compares the pointers, so it shows that the second call returns the kept sound and not a new
  // one.
  EXPECT_EQ(appResources::QuilletSend(), appResources::QuilletSend());
  EXPECT_EQ(appResources::cursorHorizontalAdjust().shape(), Qt::SplitHCursor);
  EXPECT_EQ(appResources::cursorVerticalAdjust().shape(), Qt::SplitVCursor);
}

TEST_F(appResourcesTest, aPictureIsReadOnceAndSharedByEveryCall) {
  useCopies();
  const QPixmap first = appResources::statusUnread();
  ASSERT_FALSE(first.isNull());
  // With the file gone only the cache can answer, and an equal cache key means the very same
  // pixmap data.
  ASSERT_TRUE(QFile::remove(path("statusUnread.png")));
  EXPECT_EQ(appResources::statusUnread().cacheKey(), first.cacheKey());
}

TEST_F(appResourcesTest, clipDimIsTheFileWithABlankInItsName) {
  useCopies();
  ASSERT_TRUE(QFile::rename(path("clip dim.png"), path("clipdim.png")));
  // This null is not kept, which is why the accessor finds the picture below without the cache
  // being emptied in between.
  EXPECT_TRUE(appResources::clipdim().isNull());
  ASSERT_TRUE(QFile::rename(path("clipdim.png"), path("clip dim.png")));
  EXPECT_FALSE(appResources::clipdim().isNull());
}

TEST_F(appResourcesTest, transparentPicturesLeaveOutTheirWhite) {
  QImage white(4, 4, QImage::Format_RGB32);
  white.fill(Qt::white);
  // One pixel just off white, 0xfafafa, to show that the match is exact and has no tolerance.
  white.setPixel(1, 1, qRgb(250, 250, 250));
  ASSERT_TRUE(white.save(path("w.png")));
  // loadPicture reads the file at each call and bypasses the cache, so the same file can be loaded
  // both ways.
  const QImage opaque = appResources::loadPicture(path("w.png"), false);
  EXPECT_EQ(qAlpha(opaque.pixel(0, 0)), 255);
  const QImage clear = appResources::loadPicture(path("w.png"), true);
  EXPECT_EQ(qAlpha(clear.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(clear.pixel(1, 1)), 255);  // near-white stays

  // The built-in ones follow the table: the about box keeps its white, the logo loses it.
  EXPECT_TRUE(appResources::AboutBox().toImage().pixelColor(0, 0).alpha() == 255);
  EXPECT_TRUE(appResources::logoBig().toImage().pixelColor(0, 0).alpha() == 0);
  EXPECT_TRUE(appResources::nullFile().toImage().pixelColor(0, 0).alpha() == 255);
}

// Each start reads the pictures; none of them should bring Qt's image plug-ins (and the libraries
// under them) into the process.
TEST_F(appResourcesTest, readingThePicturesLoadsNoImagePlugIn) {
  if (testFiles::processMaps("/imageformats/"))
    GTEST_SKIP() << "an earlier test in this process loaded an image plug-in";
  // The cache is empty at this point, so the icon and the pictures below are really read from
  // their files.
  EXPECT_FALSE(appResources::programIcon().isNull());
  for (const char* name : {"destOn", "clip", "statusChecked", "AboutBox"})
    EXPECT_FALSE(appResources::pictureNamed(QString::fromLatin1(name)).isNull()) << name;
  EXPECT_FALSE(testFiles::processMaps("/imageformats/"));
}

TEST_F(appResourcesTest, aMissingPictureIsLookedForAgainButAMissingSoundIsNot) {
  useCopies();
  QFile::rename(path("groups.png"), path("groups.away"));
  QFile::rename(path("QuilletNew.wav"), path("QuilletNew.away"));
  EXPECT_TRUE(appResources::groups().isNull());
  EXPECT_FALSE(appResources::QuilletNew());
  QFile::rename(path("groups.away"), path("groups.png"));
  QFile::rename(path("QuilletNew.away"), path("QuilletNew.wav"));
  EXPECT_FALSE(appResources::groups().isNull());
  // The file is back, but the slot was marked as loaded at the first call, so the answer stays
  // null until the cache is emptied.
  EXPECT_FALSE(appResources::QuilletNew());
}

// The manual's pages name only pictures that are there, and the sections link to anchors that
// exist.
TEST(manualTest, everyPictureAndSectionTheManualNamesIsThere) {
  const QDir manual(QStringLiteral(QUILLET_RESOURCES_DIR "/manual"));
  QFile page(manual.filePath(QStringLiteral("index.html")));
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  const QString html = QString::fromUtf8(page.readAll());
  // Counted so that a page in which the pattern finds nothing fails the test instead of passing
  // with no picture checked.
  int pictures = 0;
  // Matches only tags whose first attribute is src, so the manual has to keep to that form for its
  // pictures to be checked.
  for (auto it = QRegularExpression(R"re(<img src="([^"]+)")re").globalMatch(html); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    ++pictures;
    EXPECT_TRUE(manual.exists(m.captured(1))) << m.captured(1).toStdString();
  }
  EXPECT_GT(pictures, 0);
  for (auto it = QRegularExpression(R"re(href="#([^"]+)")re").globalMatch(html); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    // A link to "#setup", say, needs id="setup" somewhere in the page, in double quotes and with
    // the same case.
    EXPECT_TRUE(html.contains("id=\"" + m.captured(1) + "\"")) << m.captured(1).toStdString();
  }
}

}  // namespace
}  // namespace quillet
