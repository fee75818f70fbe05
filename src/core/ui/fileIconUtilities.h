#pragma once
// Pictures to icon text and back (the text itself is core/iconText.h), and the operating
// system's icon of a file or folder as a picture.
//
// Pictures made here are Format_ARGB32 with pure white pixels transparent (alpha 0): white is
// where an icon has nothing to show. Encoding draws a picture over white first, so transparent
// pixels encode as white and a decoded picture encodes back to its text.
//
// encodeIcon(QImage) and decodeIcon run on any thread; the QIcon and file forms use pixmaps and
// belong to the main thread.
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QString>
#include <QStringView>
#include <cstdint>

namespace quillet::fileIconUtilities {

// The icon text of the picture's top-left 16 by 16 pixels; pixels that a smaller picture lacks
// encode as white. A null picture is a caller's bug: reported, and the text is empty.
QString encodeIcon(const QImage& picture);

// The icon text of the icon drawn at 16 by 16 pixels; a null icon is reported like a null picture.
QString encodeIcon(const QIcon& picture);

// A new 16 by 16 picture of the icon text. Never fails on the text, which may come from a peer:
// missing or damaged groups read as described in core/iconText.h.
QImage decodeIcon(QStringView text);

// The file's small icon (size 1: a 16 by 16 picture) or large icon (size 2: 32 by 32), drawn at
// the top-left corner of an all-white picture; a null image for any other size.
QImage getFileIconAsPicture(const QFileInfo& file, int32_t size);

}  // namespace quillet::fileIconUtilities
