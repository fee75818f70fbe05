#pragma once
// The icon text: the one textual form of a 16 by 16 picture, as peers send it (message key
// "Micon") and records store it. 256 groups of six hexadecimal digits, RRGGBB per pixel, row by
// row from the top and left to right within a row, with nothing before, between or after them.
// Upper-case digits are written; lower-case ones are read as well.
//
// This is the pixel half, free of any picture class; core/ui/fileIconUtilities.h turns pictures
// into these pixels and back.
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>

namespace quillet::iconText {

inline constexpr int kSide = 16;
inline constexpr int kPixels = kSide * kSide;
inline constexpr int kTextLength = kPixels * 6;

struct rgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  friend bool operator==(const rgb&, const rgb&) = default;
};

// The pixel in column x and row y is at index kSide * y + x.
using pixels = std::array<rgb, kPixels>;

// Always kTextLength upper-case hexadecimal characters.
QString encode(const pixels& picture);

// Reads any text without failing, since it may come from a peer: a colour component whose two
// characters are not both hexadecimal digits reads as 0; one cut short by the end of the text
// reads as the one digit that is there; pixels past the end of the text are black; characters
// after the kTextLength-th are ignored.
pixels decode(QStringView text);

}  // namespace quillet::iconText
