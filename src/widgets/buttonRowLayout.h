#pragma once
// How a band of buttons wraps into centred rows for a width, and how many new rows a window can
// make room for; free of any widget so that tables of widths test it.
#include <cstdint>
#include <vector>

namespace quillet::buttonRowLayout {

struct rows {
  int32_t breaks = 0;            // rows closed before the last one: the rows beyond the first
  std::vector<int32_t> offsets;  // per row: the centring offset from the band's left edge
  std::vector<int32_t> row;      // per button: its row
  std::vector<int32_t> x;        // per button: its place within its row
};

// Walks the buttons in order, each taking its width plus one `gap`; a button that would pass
// `width` starts a new row (one ending exactly at `width` stays). Each row is centred without
// its trailing gap. A first button wider than the band leaves an empty first row before it.
rows wrap(const std::vector<int32_t>& widths, int32_t width, int32_t gap);

// How many of `rows` new rows a window grants when its main text area, `height` high, must keep
// at least `minimum` after giving up `pitch` per row. Rows given back (negative) are granted.
int32_t rowsGranted(int32_t rows, int32_t pitch, int32_t height, int32_t minimum);

}  // namespace quillet::buttonRowLayout
