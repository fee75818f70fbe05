#pragma once
// Told of the mouse on an image well: the press, the moves while the button is down, and the
// release. Points are in the well's own coordinates.
#include <QPoint>

namespace quillet {

class imageWellClient {
 public:
  virtual ~imageWellClient() = default;

  virtual void imageWellPressed(QPoint at) = 0;
  virtual void imageWellMoved(QPoint at) = 0;
  virtual void imageWellReleased(QPoint at) = 0;
};

}  // namespace quillet
