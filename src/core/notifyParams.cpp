/*
 * Writes the settings as typed lines and reads them back; no line names its field, so position
 * alone ties them together and both methods must keep one order.
 */
#include "core/notifyParams.h"

#include "core/SerializableStuff.h"
#include "core/typedLineReader.h"

namespace quillet {

using SerializableStuff::serializeToString;

notifyParams::notifyParams(bool alert, bool icon, bool open, bool soundActive, const QString& sound,
                           int32_t volume)
    : icon(icon),
      soundActive(soundActive),
      sound(sound),
      alert(alert),
      open(open),
      volume(volume) {}

QString notifyParams::serialize() {
  return serializeToString(alert) + serializeToString(icon) + serializeToString(open) +
         serializeToString(soundActive) + serializeToString(sound) + serializeToString(volume);
}

bool notifyParams::unserialize(const QString& text) {
  typedLineReader lines(text);
  // Every field is assigned, so a reused object keeps nothing old: "bt\r\nbt\r\n" sets alert and
  // icon and clears the other four.
  alert = lines.nextBool(false);
  icon = lines.nextBool(false);
  open = lines.nextBool(false);
  soundActive = lines.nextBool(false);
  sound = lines.nextString(QString());
  volume = lines.nextInt(0);
  return true;
}

}  // namespace quillet
