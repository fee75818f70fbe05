#pragma once
// The main window's saved layout (type tag "zqWinState"): its place, size and visibility, the
// positions of its two dividers and whether the quick-reply bar shows. Stored in the window-states
// store under "main".
//
// Text: divH, divV, ZBvisible, two reserved strings ("extra1", "extra2"; skipped when read), then
// the five lines of windowState. Each line one typed value with CR LF.
#include <QRect>
#include <cstdint>

#include "widgets/windowState.h"

namespace quillet {

// What the record reads and changes of the main window beyond a window's place and size. Places
// are in the content area's coordinates (below the menu bar).
class pellomWindow {
 public:
  virtual ~pellomWindow() = default;
  // The top of the lying divider and the left of the upright one.
  virtual int32_t dividerH() = 0;
  virtual int32_t dividerV() = 0;
  // The transcript, the composition field and the recipient list, which bound the dividers.
  virtual QRect transcriptPlace() = 0;
  virtual QRect compositionPlace() = 0;
  virtual QRect recipientsPlace() = 0;
  // Moves the dividers by these amounts, without their limits; their neighbours follow.
  virtual void moveDividers(int32_t deltaH, int32_t deltaV) = 0;
  // The quick-reply bar: whether it shows, the top of its separator, the height of its rows.
  virtual bool quickRepliesShown() = 0;
  virtual int32_t quickRepliesTop() = 0;
  virtual int32_t quickRepliesHeight() = 0;
  // Shows or hides the bar, the window's height following.
  virtual void showQuickReplies(bool shown) = 0;
  // Places the controls for the window's present size now, without waiting for events.
  virtual void layoutNow() = 0;
};

class pellomWinState : public windowState {
 public:
  pellomWinState() = default;  // every field 0 or false

  int32_t divH = 0;                // top edge of the horizontal divider, window coordinates
  int32_t divV = 0;                // left edge of the vertical divider, window coordinates
  bool initializingState = false;  // while the record is put on the window; never stored
  bool ZBvisible = false;

  // Applies the record to a pellomWindow: place and size (repaired as windowState does; the
  // visibility is left to the window), then the dividers when both lie well inside their
  // neighbours, then the quick-reply bar. Nothing of the window is recorded meanwhile.
  void setWindowState(stateWindow& w, bool ignoreSize, bool ignoreVisible,
                      const screenLayout& screens) override;
  // Takes the window's layout; the height always has room for the bar, shown or not.
  void setStateFromWindow(stateWindow& w) override;

  QString serialize() override;
  // Reads the lines in order; a missing or wrong-kind line leaves its field. Always true.
  bool unserialize(const QString& text) override;
  QString type() override;
};

}  // namespace quillet
