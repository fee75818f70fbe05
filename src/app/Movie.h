#pragma once
#include <QString>

namespace quillet {

// A sound file that only the shared movie player can play (anything but WAV).
class Movie {
 public:
  explicit Movie(const QString& file) : file(file) {}
  const QString file;
};

}  // namespace quillet
