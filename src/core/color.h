#pragma once
#include <cstdint>

namespace quillet {

// An RGB colour as the stored formats carry it: three components from 0 to 255.
struct color {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;

  bool operator==(const color&) const = default;
};

}  // namespace quillet
