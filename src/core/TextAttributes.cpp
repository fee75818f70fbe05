/*
 * Stores a text style as typed lines and works out, flag by flag, what the style changes on a text
 * or whether the text already has it. The lines carry no field names, so serialize and unserialize
 * must keep the same order. changeFor and matches just compute from the style and a look; neither
 * alters anything.
 */
#include "core/TextAttributes.h"

#include <algorithm>

#include "core/SerializableStuff.h"
#include "core/betaStuff.h"
#include "core/typedLineReader.h"

namespace quillet {

using SerializableStuff::serializeToString;

namespace {

// Clamping comes before the narrowing cast, which alone would wrap: 300 would become 44 and -4
// would become 252, instead of 255 and 0.
uint8_t component(int32_t value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

// A toggle looks at the text and not at the style's own value: a bold style with toggleFlag on
// bold text gives false. The empty result means "leave alone".
std::optional<bool> flagged(int32_t flag, bool value, bool current) {
  if (flag == TextAttributes::applyFlag) return value;
  if (flag == TextAttributes::toggleFlag) return !current;
  return std::nullopt;
}

// For attributes without an opposite; toggleFlag therefore falls under "leave alone" here.
template <class T>
std::optional<T> appliedOnly(int32_t flag, const T& value) {
  if (flag == TextAttributes::applyFlag) return value;
  return std::nullopt;
}

}  // namespace

// The parameters hide the fields of the same name, hence this->.
TextAttributes::TextAttributes(const QString& font, int32_t size) {
  if (!font.isEmpty()) this->font = font;
  if (size != 0) this->size = size;
}

// Delegating fills in a missing font or size, which the defaulted assignment does not do:
// assigning a style with an empty font keeps it empty. A new field has to be added to this list by
// hand, as well as to operator== and both serialize methods.
TextAttributes::TextAttributes(const TextAttributes& other)
    : TextAttributes(other.font, other.size) {
  theColor = other.theColor;
  italic = other.italic;
  bold = other.bold;
  underlined = other.underlined;
  boldFlags = other.boldFlags;
  fontFlags = other.fontFlags;
  italicFlags = other.italicFlags;
  sizeFlags = other.sizeFlags;
  colorFlags = other.colorFlags;
  underlinedFlags = other.underlinedFlags;
}

// The colour components are widened to int32_t so that they are written as integer lines. On an
// error the result is the empty text, which unserialize reads as a new style.
QString TextAttributes::serialize() {
  try {
    return serializeToString(font) + serializeToString(size) +
           serializeToString(int32_t{theColor.r}) + serializeToString(int32_t{theColor.g}) +
           serializeToString(int32_t{theColor.b}) + serializeToString(bold) +
           serializeToString(italic) + serializeToString(underlined) +
           serializeToString(boldFlags) + serializeToString(fontFlags) +
           serializeToString(italicFlags) + serializeToString(sizeFlags) +
           serializeToString(colorFlags) + serializeToString(underlinedFlags);
  } catch (const std::exception& e) {
    betaStuff::betaException(e, QStringLiteral("serialize"));
    return QString();
  }
}

bool TextAttributes::unserialize(const QString& text) {
  try {
    // Fallbacks come from a new style and not from this object, so a damaged text leaves no
    // remains of the earlier values.
    const TextAttributes fresh;
    typedLineReader lines(text);
    font = lines.nextString(fresh.font);
    size = lines.nextInt(fresh.size);
    theColor.r = component(lines.nextInt(fresh.theColor.r));
    theColor.g = component(lines.nextInt(fresh.theColor.g));
    theColor.b = component(lines.nextInt(fresh.theColor.b));
    bold = lines.nextBool(fresh.bold);
    italic = lines.nextBool(fresh.italic);
    underlined = lines.nextBool(fresh.underlined);
    boldFlags = lines.nextInt(fresh.boldFlags);
    fontFlags = lines.nextInt(fresh.fontFlags);
    italicFlags = lines.nextInt(fresh.italicFlags);
    sizeFlags = lines.nextInt(fresh.sizeFlags);
    colorFlags = lines.nextInt(fresh.colorFlags);
    underlinedFlags = lines.nextInt(fresh.underlinedFlags);
    return true;
  } catch (const std::exception& e) {
    betaStuff::betaException(e, QStringLiteral("unserialize"));
    return false;
  }
}

// With toggleFlag the font, size and colour flags keep what they had, so a style that applied its
// font goes on applying it.
void TextAttributes::setAllFlags(int32_t value) {
  boldFlags = italicFlags = underlinedFlags = value;
  if (value != toggleFlag) fontFlags = sizeFlags = colorFlags = value;
}

TextAttributes::change TextAttributes::changeFor(const look& current) const {
  change c;
  c.font = appliedOnly(fontFlags, font);
  c.size = appliedOnly(sizeFlags, static_cast<double>(size));
  c.theColor = appliedOnly(colorFlags, theColor);
  c.underlined = flagged(underlinedFlags, underlined, current.underlined);
  c.bold = flagged(boldFlags, bold, current.bold);
  c.italic = flagged(italicFlags, italic, current.italic);
  return c;
}

// An attribute whose flag is not 0 passes unchecked, so a style with six such flags matches every
// text. The integer size is compared as a double: 11 equals 11.0 but not 11.5.
bool TextAttributes::matches(const look& text) const {
  return (fontFlags != applyFlag || text.font.compare(font, Qt::CaseInsensitive) == 0) &&
         (sizeFlags != applyFlag || text.size == size) &&
         (colorFlags != applyFlag || text.theColor == theColor) &&
         (underlinedFlags != applyFlag || text.underlined == underlined) &&
         (boldFlags != applyFlag || text.bold == bold) &&
         (italicFlags != applyFlag || text.italic == italic);
}

// Unlike matches, this compares font names with regard to letter case: "Geneva" and "GENEVA" are
// different styles.
bool TextAttributes::operator==(const TextAttributes& o) const {
  return size == o.size && font == o.font && theColor == o.theColor && italic == o.italic &&
         bold == o.bold && underlined == o.underlined && boldFlags == o.boldFlags &&
         fontFlags == o.fontFlags && italicFlags == o.italicFlags && sizeFlags == o.sizeFlags &&
         colorFlags == o.colorFlags && underlinedFlags == o.underlinedFlags;
}

}  // namespace quillet
