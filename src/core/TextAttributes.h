#pragma once
// The one text style of the system: a font, a size, a colour and bold, italic and underline,
// each with a flag that says what putting the style on text does to that attribute:
//   0 (applyFlag)       the text takes the style's value; a comparison checks it;
//   2 (toggleFlag)      bold, italic and underline flip; font, size and colour stay;
//   any other (1 is stored)  the text keeps its own value.
// A flag other than 0 leaves its attribute out of comparisons.
//
// Stored as the typed record "TextAttributes". This half is headless: it decides what a style
// does to text of a given look; core/ui/textStyling puts that on Qt's widgets and painters.
#include <QString>
#include <cstdint>
#include <optional>

#include "core/Serializable.h"
#include "core/color.h"

namespace quillet {

class TextAttributes : public Serializable {
 public:
  static constexpr int32_t applyFlag = 0;
  static constexpr int32_t toggleFlag = 2;

  int32_t size = 11;  // points
  QString font = QStringLiteral("Geneva");
  color theColor;  // black
  bool italic = false;
  bool bold = false;
  bool underlined = false;
  int32_t boldFlags = applyFlag;
  int32_t fontFlags = applyFlag;
  int32_t italicFlags = applyFlag;
  int32_t sizeFlags = applyFlag;
  int32_t colorFlags = applyFlag;
  int32_t underlinedFlags = applyFlag;

  TextAttributes() = default;
  // The defaults, then `font` unless it is empty and `size` unless it is 0.
  TextAttributes(const QString& font, int32_t size);
  // Like TextAttributes(other.font, other.size), then the colour, the three attributes and the
  // six flags of `other`: a copy of a style without a font or size gets "Geneva" or 11.
  TextAttributes(const TextAttributes& other);
  TextAttributes& operator=(const TextAttributes&) = default;

  // Fourteen typed lines, each with CR LF: font, size, red, green, blue, bold, italic,
  // underlined, then the flags of bold, font, italic, size, colour and underlined.
  QString serialize() override;
  // Reads those lines in order and returns true. A line that is missing or not of its field's
  // kind gives that field the value of a new style; colour components are held to 0..255.
  bool unserialize(const QString& text) override;
  QString type() override { return QStringLiteral("TextAttributes"); }

  // Sets all six flags to `value`, except that 2 leaves the font, size and colour flags as they
  // are: a style cannot toggle a font, a size or a colour.
  void setAllFlags(int32_t value);

  // How a stretch of text looks. For a stretch whose characters differ, the ui takes the font,
  // size and colour of its first character, and bold, italic and underline only when every
  // character has them.
  struct look {
    QString font;
    double size = 0;
    color theColor;
    bool bold = false;
    bool italic = false;
    bool underlined = false;
  };
  // What putting this style on text that looks like `current` sets; an empty member is left
  // alone. `current` matters only for the attributes that toggle.
  struct change {
    std::optional<QString> font;
    std::optional<double> size;
    std::optional<color> theColor;
    std::optional<bool> underlined;
    std::optional<bool> bold;
    std::optional<bool> italic;
  };
  change changeFor(const look& current) const;

  // True when every attribute whose flag is 0 matches `text`: the font name ignoring letter
  // case, the size numerically, the colour component by component, and the three attributes.
  bool matches(const look& text) const;

  // Field for field, flags included.
  bool operator==(const TextAttributes& o) const;
};

}  // namespace quillet
