/*
 * Turns the two flags into typed lines and back; the lines carry no names, so both methods must
 * keep the same order.
 */
#include "core/startupItemsState.h"

#include "core/SerializableStuff.h"
#include "core/typedLineReader.h"

namespace quillet {

QString startupItemsState::serialize() {
  return SerializableStuff::serializeToString(launch) +
         SerializableStuff::serializeToString(inBackground);
}

bool startupItemsState::unserialize(const QString& text) {
  typedLineReader lines(text);
  launch = lines.nextBool(false);
  inBackground = lines.nextBool(false);
  return true;
}

}  // namespace quillet
