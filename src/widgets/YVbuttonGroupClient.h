#pragma once
// The window that hosts a band of quick-reply buttons, as its button group sees it.
#include <QFontMetrics>
#include <cstdint>

namespace quillet {

class YVbuttonGroup;

class YVbuttonGroupClient {
 public:
  virtual ~YVbuttonGroupClient() = default;
  // What captions are measured with: the window's own font.
  virtual QFontMetrics getGraphics() = 0;
  // Makes room for `rows` more rows of buttons (fewer when negative); answers the change it
  // made, of the same sign and at most as large, 0 when none.
  virtual int32_t makeRoom(int32_t rows, YVbuttonGroup& group) = 0;
};

}  // namespace quillet
