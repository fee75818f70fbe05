#pragma once
// One window's saved place, size and visibility, as stored in the window-states store under the
// window's state name (type tag "windowState"), and the rules that put it back on a screen.
//
// Positions and sizes are the content area's (QWidget::geometry()), in global logical pixels.
// The stored text is five typed lines, in this order: top, left, height, width (each "i" and
// the number) and visible ("bt" or "bf"), each ended by CR LF. Records of other windows extend
// the text (they write their own lines first); this is the one definition of the five lines.
//
// The window is reached through stateWindow, so the repair rules are tested against fake
// windows and fake screens.
#include <QList>
#include <QString>
#include <cstdint>

#include "core/Serializable.h"
#include "core/ui/screenUtilities.h"

namespace quillet {

// What a window state reads and changes of a window.
class stateWindow {
 public:
  virtual ~stateWindow() = default;
  virtual int32_t Top() = 0;
  virtual int32_t Left() = 0;
  virtual int32_t Height() = 0;
  virtual int32_t Width() = 0;
  virtual bool Visible() = 0;
  virtual int32_t MinHeight() = 0;
  virtual int32_t MinWidth() = 0;
  virtual void setTop(int32_t top) = 0;
  virtual void setLeft(int32_t left) = 0;
  virtual void setHeight(int32_t height) = 0;
  virtual void setWidth(int32_t width) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
};

// The screens as the repair rules see them: every screen's bounds, and where the first screen
// (the primary one) leaves room for windows.
struct screenLayout {
  QList<screenUtilities::screenInfo> screens;
  int32_t availableTop = 0;   // of the first screen
  int32_t availableLeft = 0;  // of the first screen
  // The running application's screens.
  static screenLayout current();
};

class windowState : public Serializable {
 public:
  windowState() = default;  // all 0 and hidden; the factory makes it so for "windowState"

  int32_t left = 0;
  int32_t top = 0;
  int32_t height = 0;
  int32_t width = 0;
  bool visible = false;

  // The five lines.
  QString serialize() override;
  // Reads the five lines from the start of `text`; a line that is missing or not a value of
  // the right kind leaves its field as it was. Always true: the repair rules deal with
  // whatever it gives.
  bool unserialize(const QString& text) override;
  QString type() override;

  // Puts the state on the window. The size is raised to the window's minimum and a top-left
  // corner on no screen moves to the first screen's available top + 27 and left + 5; both
  // repairs change this record too. Then top, left, the size unless `ignoreSize`, and the
  // visibility unless `ignoreVisible` (Show or Hide only when the window's differs).
  virtual void setWindowState(stateWindow& w, bool ignoreSize, bool ignoreVisible,
                              const screenLayout& screens);
  // Takes the window's top, left, height, width and visibility.
  virtual void setStateFromWindow(stateWindow& w);

 protected:
  // Reads the five lines off the front of `text` (consuming them), for extended records that
  // write their own lines before these.
  void readLines(QString& text);
};

}  // namespace quillet
