#pragma once
// The main window's saved layout (type tag "zqWinState"): its place, size and visibility, the
// positions of its two dividers and whether the quick-reply bar shows. Stored in the window-states
// store under "main".
//
// Text: divH, divV, ZBvisible, two reserved strings ("extra1", "extra2"; skipped when read), then
// the five lines of windowState. Each line one typed value with CR LF.
#include <cstdint>

#include "widgets/windowState.h"

namespace quillet {

class pellomWinState : public windowState {
 public:
  pellomWinState() = default;  // every field 0 or false

  int32_t divH = 0;                // top edge of the horizontal divider, window coordinates
  int32_t divV = 0;                // left edge of the vertical divider, window coordinates
  bool initializingState = false;  // while the record is put on the window; never stored
  bool ZBvisible = false;

  QString serialize() override;
  // Reads the lines in order; a missing or wrong-kind line leaves its field. Always true.
  bool unserialize(const QString& text) override;
  QString type() override;
};

}  // namespace quillet
