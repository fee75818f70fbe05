#pragma once

namespace quillet {

class sounds;

// What the sound table needs of the application: its four built-in sounds.
class soundsHost {
 public:
  virtual ~soundsHost() = default;
  // Sets "Quillet New", "Quillet Continue", "Quillet Send" and "Quillet Hang Up", in that order.
  virtual void fillDefaultSoundList(sounds& table) = 0;
};

}  // namespace quillet
