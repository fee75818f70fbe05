#pragma once
// How the arrival of one kind of message is announced: the main settings keep one for new
// messages ("notifyAlert") and one for messages that continue an exchange ("notifyMail").
// Stored as the typed record "notifyParams".
#include <QString>
#include <cstdint>

#include "core/Serializable.h"

namespace quillet {

class notifyParams : public Serializable {
 public:
  bool icon = false;         // ask the desktop to draw the user's attention to the program
  bool soundActive = false;  // play `sound`
  QString sound;             // a name in the program's sound table
  bool alert = false;        // show the message in the program's own alert window
  bool open = false;         // bring the program to the front
  int32_t volume = 0;        // of the sound, at most 100

  notifyParams() = default;
  notifyParams(bool alert, bool icon, bool open, bool soundActive, const QString& sound,
               int32_t volume);
  notifyParams(const notifyParams&) = default;
  notifyParams& operator=(const notifyParams&) = default;

  // Six typed lines, each with CR LF: alert, icon, open, soundActive (booleans), sound (string),
  // volume (integer).
  QString serialize() override;
  // Reads those six lines in order. A missing line, or one of another kind, leaves its field at
  // the empty value (false, empty text, 0); always true.
  bool unserialize(const QString& text) override;
  QString type() override { return QStringLiteral("notifyParams"); }

  bool operator==(const notifyParams& o) const {
    return icon == o.icon && soundActive == o.soundActive && sound == o.sound && alert == o.alert &&
           open == o.open && volume == o.volume;
  }
};

}  // namespace quillet
