/*
 * Reads values in order from the one shared text `rest_`: the typed reads all go through `next`
 * and return the fallback when the value is of another kind, nil included.
 */
#include "core/typedLineReader.h"

#include "core/SerializableStuff.h"

namespace quillet {

variant typedLineReader::next() {
  variant value;
  SerializableStuff::unserializeFromString(rest_, value, true);
  return value;
}

bool typedLineReader::nextBool(bool fallback) {
  const variant v = next();
  return v.isBool() ? v.toBool() : fallback;
}

int32_t typedLineReader::nextInt(int32_t fallback) {
  const variant v = next();
  return v.isInt() ? v.toInt() : fallback;
}

QString typedLineReader::nextString(const QString& fallback) {
  const variant v = next();
  return v.isString() ? v.toString() : fallback;
}

}  // namespace quillet
