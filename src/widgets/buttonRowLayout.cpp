/*
 * Packs button widths into centred rows, and cuts a request for new rows to what the window's
 * height allows.
 */
#include "widgets/buttonRowLayout.h"

namespace quillet::buttonRowLayout {

rows wrap(const std::vector<int32_t>& widths, int32_t width, int32_t gap) {
  rows out;
  int32_t used = 0;
  // `used` includes a trailing gap, added back here: widths 30 and 20 with gap 10 in 100 give (100
  // - 70 + 10) / 2 = 20.
  auto closeRow = [&] { out.offsets.push_back((width - used + gap) / 2); };
  for (int32_t w : widths) {
    if (width < used + w) {
      closeRow();
      used = 0;
      ++out.breaks;
    }
    out.row.push_back(out.breaks);
    out.x.push_back(used);
    used += w + gap;
  }
  closeRow();
  return out;
}

int32_t rowsGranted(int32_t rows, int32_t pitch, int32_t height, int32_t minimum) {
  int32_t r = rows;
  while (r > 0 && height - r * pitch < minimum) --r;
  return r;
}

}  // namespace quillet::buttonRowLayout
