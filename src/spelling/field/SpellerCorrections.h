#pragma once
// What one background pass found: the stretch of the field's text it checked, as it stood when
// the pass began, where that stretch lay, and the misspelled words in it.
#include <QString>
#include <cstdint>
#include <vector>

namespace quillet {

struct SpellerCorrections {
  QString text;
  int32_t offset = 0;
  // Pairs of offset (relative to text) and length, in text order.
  std::vector<int32_t> markRanges;
};

}  // namespace quillet
