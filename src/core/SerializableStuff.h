#pragma once
// The typed-string format: one value a line, the first character naming the kind.
//
//   s<text escaped by CRLFstuff::CRLFencoder>   string      "sab", "s" (empty string)
//   i<integerToString>                          int32       "i42", "i-7"
//   bt / bf                                     bool
//   f<doubleToString>                           double      "f3300000000" (whole numbers only)
//   c<r>.<g>.<b>                                colour      "c255.128.0"
//   o<type()>.<serialize() escaped>             record      "oXJen.<lines>"
//
// Only lower case is written; the kind letter, the "t" of a boolean and the "." of a record are
// read in any case. Numbers are read with stringUtilities::val. Nil has no typed line.
//
// The registry of factories is one table for the process, keyed by tag without regard to
// letter case. It is filled during start-up and read afterwards; nothing is locked.
//
// An unexpected error inside these operations (one raised by a record's own serialize or
// unserialize, say) is reported to betaStuff::betaException with the operation's place text.
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/Serializable.h"
#include "core/serializableFactory.h"
#include "core/variant.h"

namespace quillet::SerializableStuff {

// Writes the typed line of `value` into `text` and returns true; for nil, and for a record whose
// text could not be made, false with `text` untouched.
bool variantToTypedString(const variant& value, QString& text);

// The typed line of `value`, the empty text for nil (which has none); nothing when it could not
// be made (a record's own failure, or an error while writing it, reported where it happened).
std::optional<QString> typedLine(const variant& value);

// Reads one typed line (without its CR LF) into `value`. False for the empty line and an unknown
// kind letter (`value` untouched) and for a record whose tag has no factory (`value` nil). A
// record line with no "." in it, or whose record refuses its text, gives nil and true. "c" with
// other than three pieces is black; components are clamped to 0..255.
bool typedStringToVariant(const QString& text, variant& value);

// The typed line of `value` and CR LF; CR LF alone for a value that has no typed line, or whose
// line could not be made.
QString serializeToString(const variant& value);
// The same, but nothing when the line could not be made: for a store, which must then keep the
// record it holds.
std::optional<QString> trySerializeToString(const variant& value);

// Reads the line before the first CR LF of `text` into `value` (as typedStringToVariant) and
// returns the line's length plus 2; with `consume` the line and its CR LF are cut off `text`.
// Returns 0 and changes nothing when `text` has no CR LF. Counts are in UTF-16 units.
int32_t unserializeFromString(QString& text, variant& value, bool consume);

// Registers `factory` (not owned) for `tag`, replacing any earlier factory of that tag; a null
// factory takes the tag out.
void RegisterSerializableFactory(const QString& tag, serializableFactory* factory);

// A new, empty record for `tag` from its factory; null when no factory has the tag or the
// factory does not know it.
std::shared_ptr<Serializable> NewSerializableObject(const QString& tag);

}  // namespace quillet::SerializableStuff
