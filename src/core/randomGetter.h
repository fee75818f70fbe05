#pragma once
// The application's one source of random integers (not for secrets: libsodium makes those).
#include <QRandomGenerator>
#include <cstdint>

namespace quillet {

class randomGetter {
 public:
  // Seeded from the system's entropy, like a new generator of old.
  randomGetter();

  // A random integer from `low` to `high`, both included. Note the order: the upper bound comes
  // first. Bounds given the other way round are swapped.
  int32_t getRandom(int32_t high, int32_t low);

 private:
  QRandomGenerator theRandom;
};

}  // namespace quillet
