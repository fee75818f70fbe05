/*
 * Draws random integers between two included bounds from one generator.
 */
#include "core/randomGetter.h"

#include <utility>

namespace quillet {

randomGetter::randomGetter() : theRandom(QRandomGenerator::securelySeeded()) {}

int32_t randomGetter::getRandom(int32_t high, int32_t low) {
  if (low > high) std::swap(low, high);
  // bounded leaves out its upper end, hence the + 1; 64 bits keep that from overflowing at
  // INT32_MAX.
  return static_cast<int32_t>(
      theRandom.bounded(static_cast<qint64>(low), static_cast<qint64>(high) + 1));
}

}  // namespace quillet
