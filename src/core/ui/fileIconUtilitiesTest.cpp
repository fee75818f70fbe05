/*
 * Checks the icon text digit by digit against pictures of known colours, then the way back from
 * text to picture, and last the system's file icons. Six hex digits stand for a pixel, row after
 * row, so pixel (x, y) starts at digit 6 * (16 * y + x). Tests that use pixmaps or icons call
 * uiTestApp first; the plain image tests do without it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>

#include "core/iconText.h"
#include "core/ui/fileIconUtilities.h"
#include "core/ui/uiTestApp.h"

namespace quillet::fileIconUtilities {
namespace {

// Every pixel a different colour, none of them white.
QImage patterned(int side, QImage::Format format = QImage::Format_RGB32) {
  QImage picture(side, side, format);
  for (int y = 0; y < side; ++y) {
    // The remainder keeps blue below 255, so no pixel is pure white and none is hidden on
    // decoding.
    for (int x = 0; x < side; ++x) picture.setPixel(x, y, qRgb(x * 8, y * 8, (x + y) % 255));
  }
  return picture;
}

TEST(fileIconUtilities, encodesTopLeftPixelsOfAnyPicture) {
  QImage picture = patterned(16);
  picture.setPixel(0, 0, qRgb(1, 2, 3));
  picture.setPixel(1, 0, qRgb(255, 0, 16));
  picture.setPixel(0, 1, qRgb(0xAB, 0xCD, 0xEF));
  const QString text = encodeIcon(picture);
  ASSERT_EQ(text.size(), iconText::kTextLength);
  EXPECT_EQ(text.first(12), "010203FF0010");
  // Digit 96 is where the second row begins, the place of pixel (0, 1).
  EXPECT_EQ(text.sliced(6 * 16, 6), "ABCDEF");

  // Of a larger picture only the top-left corner counts, whatever its format.
  QImage large = patterned(32, QImage::Format_RGB888);
  // A colour depends on x and y alone, so the corner of the large pattern equals the small one.
  EXPECT_EQ(encodeIcon(large), encodeIcon(patterned(16)));

  // Transparency reads as the white under it; what a small picture lacks is white too.
  QImage faded(16, 16, QImage::Format_ARGB32);
  faded.fill(qRgba(0, 0, 0, 0));
  faded.setPixel(0, 0, qRgba(0, 0, 0, 128));
  // Black at alpha 128 over white gives 127, or 7F, in each component; the other pixels are fully
  // transparent and read as white.
  EXPECT_EQ(encodeIcon(faded), "7F7F7F" + QString(iconText::kTextLength - 6, u'F'));
  QImage small(2, 1, QImage::Format_RGB32);
  small.fill(Qt::black);
  // Two black pixels make twelve zeros, and the rest is filled with white.
  EXPECT_EQ(encodeIcon(small), QString(12, u'0') + QString(iconText::kTextLength - 12, u'F'));
}

TEST(fileIconUtilities, decodedPictureHidesWhiteAndEncodesBack) {
  const QString text = encodeIcon(patterned(16));
  QString withWhite = text;
  // Pixel 17 is column 1 of row 1. Lower-case digits are used on purpose: decoding must accept
  // them, and encoding gives capitals back.
  withWhite.replace(6 * 17, 6, "ffffff");

  const QImage picture = decodeIcon(withWhite);
  ASSERT_EQ(picture.size(), QSize(16, 16));
  EXPECT_EQ(picture.format(), QImage::Format_ARGB32);
  EXPECT_EQ(qAlpha(picture.pixel(1, 1)), 0);
  // Column 2, row 1 of the pattern: 2 * 8, 1 * 8 and 2 + 1.
  EXPECT_EQ(picture.pixel(2, 1), qRgb(16, 8, 3));
  EXPECT_EQ(encodeIcon(picture), withWhite.toUpper());

  // A peer's broken text still makes a whole picture.
  const QImage broken = decodeIcon(u"zz");
  ASSERT_EQ(broken.size(), QSize(16, 16));
  // Groups the text lacks come out black, not white, so this last pixel stays opaque.
  EXPECT_EQ(broken.pixel(15, 15), qRgb(0, 0, 0));
}

TEST(fileIconUtilities, iconWithoutPixelsEncodesLikeItsBitmap) {
  uiTestApp();
  const QImage picture = patterned(16);
  EXPECT_EQ(encodeIcon(QIcon(QPixmap::fromImage(picture))), encodeIcon(picture));
}

TEST(fileIconUtilities, fileIconComesInTwoSizes) {
  uiTestApp();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QFileInfo folder(dir.path());
  for (int32_t size : {0, 3, -1}) EXPECT_TRUE(getFileIconAsPicture(folder, size).isNull()) << size;

  const QImage small = getFileIconAsPicture(folder, 1);
  const QImage large = getFileIconAsPicture(folder, 2);
  EXPECT_EQ(small.size(), QSize(16, 16));
  EXPECT_EQ(large.size(), QSize(32, 32));
  EXPECT_EQ(encodeIcon(small).size(), iconText::kTextLength);
  // Whatever the icon theme draws, what it leaves is white and therefore not drawn.
  for (const QImage& picture : {small, large}) {
    int drawn = 0;
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        const QRgb c = picture.pixel(x, y);
        const bool white = (c & 0xFFFFFF) == 0xFFFFFF;
        // Soft edges were blended over white, so alpha is either 0 or 255, with nothing between.
        ASSERT_EQ(qAlpha(c), white ? 0 : 255) << x << "," << y;
        drawn += white ? 0 : 1;
      }
    }
    // An all-white picture would pass the loop above, so some of the icon must have been drawn.
    EXPECT_GT(drawn, 0);
  }
}

}  // namespace
}  // namespace quillet::fileIconUtilities
