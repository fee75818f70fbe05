/*
 * Writes a small PNG by hand, reads it through image, pixmap and icon, and checks that none of
 * this mapped an image plug-in into the process. The result depends on what ran before in the same
 * process, so the test skips itself when a plug-in is already there.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/testFiles.h"
#include "core/ui/pictureFiles.h"
#include "core/ui/uiTestApp.h"

namespace quillet::pictureFiles {
namespace {

TEST(pictureFiles, readsAPictureAsItsNameSaysAndLoadsNoImagePlugIn) {
  if (testFiles::processMaps("/imageformats/"))
    GTEST_SKIP() << "an earlier test in this process loaded an image plug-in";
  uiTestApp();
  QTemporaryDir dir;
  // A PNG of 5 by 3 pixels of one colour, written as bytes: writing it through Qt could load the
  // plug-ins this test looks for.
  static const char png[] =
      "\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x00\x05\x00\x00\x00\x03\x08\x02"
      "\x00\x00\x00\xd4\x54\x52\xaf\x00\x00\x00\x10IDAT\x78\x9c\x63\xe0\x12\x91\x43\x46"
      "\x0c\x04\xf8\x00\x53\x64\x03\x85\xed\x76\x43\xb2\x00\x00\x00\x00IEND\xae\x42\x60\x82";
  // Both files hold the same bytes, so "p" can fail below only for its missing suffix.
  for (const char* name : {"p.png", "p"}) {
    QFile out(dir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The string literal ends with a zero byte that is not part of the picture, hence the - 1.
    ASSERT_EQ(out.write(png, sizeof png - 1), qint64(sizeof png - 1));
  }

  const QImage read = image(dir.filePath("p.png"));
  ASSERT_EQ(read.size(), QSize(5, 3));
  // This is the bottom right pixel of the 5 by 3 picture.
  EXPECT_EQ(read.pixel(4, 2), qRgb(10, 20, 30));
  EXPECT_EQ(pixmap(dir.filePath("p.png")).size(), QSize(5, 3));
  EXPECT_FALSE(icon(dir.filePath("p.png")).isNull());

  const struct {
    const char* what;
    QString file;
  } nothing[] = {
      {"no such file", dir.filePath("none.png")},
      {"no suffix", dir.filePath("p")},
  };
  for (const auto& c : nothing) {
    EXPECT_TRUE(image(c.file).isNull()) << c.what;
    EXPECT_TRUE(icon(c.file).isNull()) << c.what;
  }

  // Checked last, so that the failed reads count as well as the successful ones.
  EXPECT_FALSE(testFiles::processMaps("/imageformats/"));
}

}  // namespace
}  // namespace quillet::pictureFiles
