/*
 * Converts between pictures and icon text by way of a 16 by 16 array of colours, and draws file
 * icons. White stands for "nothing here" throughout: encoding blends pixels over it, while
 * decoding and file icons end by making pure white transparent. Failures go to the exception
 * reporter and yield an empty text or a null image, so callers see no standard exception from the
 * conversions.
 */
#include "core/ui/fileIconUtilities.h"

#include <QFileIconProvider>
#include <QPainter>

#include "core/betaStuff.h"
#include "core/exceptions.h"
#include "core/iconText.h"

namespace quillet::fileIconUtilities {

namespace {

constexpr QRgb kClear = 0x00FFFFFF;  // white, not drawn

constexpr char kEncodePlace[] = "fileIconUtilities.endodeIcon";

// One colour component drawn over white with the given opacity, both 0 to 255.
uint8_t overWhite(int component, int alpha) {
  // Adding 127 rounds to the nearest value: black at alpha 128 gives (0 + 32385 + 127) / 255 =
  // 127.
  return uint8_t((component * alpha + 255 * (255 - alpha) + 127) / 255);
}

// Needs a 32-bit picture, since lines are read as QRgb. The test ignores alpha and takes exact
// white alone: 0xFFFFFE stays as it is.
void makeWhiteTransparent(QImage& picture) {
  for (int y = 0; y < picture.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < picture.width(); ++x) {
      if ((line[x] & 0x00FFFFFF) == 0x00FFFFFF) line[x] = kClear;
    }
  }
}

QString reportNilPicture() {
  betaStuff::betaException(NilObjectException("nil picture"), QString(kEncodePlace) + ".picture");
  return {};
}

}  // namespace

QString encodeIcon(const QImage& picture) {
  if (picture.isNull()) return reportNilPicture();
  try {
    // This format holds colours not multiplied by alpha, as overWhite expects.
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    iconText::pixels pixels;
    // White from the start, so places beyond the edge of a smaller picture need no further step.
    pixels.fill({255, 255, 255});
    const int width = std::min(argb.width(), iconText::kSide);
    const int height = std::min(argb.height(), iconText::kSide);
    for (int y = 0; y < height; ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
      for (int x = 0; x < width; ++x) {
        const QRgb c = line[x];
        const int a = qAlpha(c);
        pixels[iconText::kSide * y + x] = {overWhite(qRed(c), a), overWhite(qGreen(c), a),
                                           overWhite(qBlue(c), a)};
      }
    }
    return iconText::encode(pixels);
  } catch (const std::exception& e) {
    betaStuff::betaException(e, kEncodePlace);
    return {};
  }
}

QString encodeIcon(const QIcon& picture) {
  if (picture.isNull()) return reportNilPicture();
  const QSize size(iconText::kSide, iconText::kSide);
  // The ratio 1.0 asks for 16 real pixels a side even on a high-density screen.
  return encodeIcon(picture.pixmap(size, 1.0).toImage());
}

QImage decodeIcon(QStringView text) {
  try {
    const iconText::pixels pixels = iconText::decode(text);
    QImage picture(iconText::kSide, iconText::kSide, QImage::Format_ARGB32);
    for (int y = 0; y < iconText::kSide; ++y) {
      auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
      for (int x = 0; x < iconText::kSide; ++x) {
        const iconText::rgb& p = pixels[iconText::kSide * y + x];
        // qRgb makes each pixel opaque, so white can be cleared only after the loop.
        line[x] = qRgb(p.red, p.green, p.blue);
      }
    }
    makeWhiteTransparent(picture);
    return picture;
  } catch (const std::exception& e) {
    betaStuff::betaException(e, "fileIconUtilities.decodeIcon");
    return {};
  }
}

QImage getFileIconAsPicture(const QFileInfo& file, int32_t size) {
  int side = 0;
  if (size == 1) side = 16;
  if (size == 2) side = 32;
  if (side == 0) return {};

  QImage picture(side, side, QImage::Format_ARGB32);
  // The white ground shows through the icon's transparent parts and blends with its soft edges;
  // the last step then clears what stayed white. Without an icon the whole picture ends up
  // transparent.
  picture.fill(Qt::white);
  const QIcon icon = QFileIconProvider().icon(file);
  if (!icon.isNull()) {
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, icon.pixmap(QSize(side, side), 1.0));
  }
  makeWhiteTransparent(picture);
  return picture;
}

}  // namespace quillet::fileIconUtilities
