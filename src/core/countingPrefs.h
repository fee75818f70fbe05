#pragma once
// For tests only: a plain settings store that counts the writes of its file.
#include "core/preferences.h"

namespace quillet {

class countingPrefs : public preferences {
 public:
  using preferences::preferences;
  void save() override {
    ++saves;
    preferences::save();
  }
  int saves = 0;
};

}  // namespace quillet
