#include "core/ui/screenUtilities.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace quillet::screenUtilities {

QList<screenInfo> currentScreens() {
  QList<screenInfo> result;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect g = screen->geometry();
    result.append({g.left(), g.top(), g.width(), g.height(), screen->depth()});
  }
  return result;
}

// Widened to 64 bits: a saved position near the int32 limits must not overflow the sums.
bool RectInSomeScreen(const QList<screenInfo>& screens, int32_t top, int32_t left) {
  for (const screenInfo& s : screens) {
    if (int64_t{s.top} <= top && top <= int64_t{s.top} + s.height && int64_t{s.left} <= left &&
        left <= int64_t{s.left} + s.width) {
      return true;
    }
  }
  return false;
}

int32_t RectScreenDepth(const QList<screenInfo>& screens, int32_t top, int32_t left) {
  for (const screenInfo& s : screens) {
    if (int64_t{s.top} <= top && top < int64_t{s.top} + s.height && int64_t{s.left} <= left &&
        left < int64_t{s.left} + s.width) {
      return s.depth;
    }
  }
  return 0;
}

bool RectInSomeScreen(int32_t top, int32_t left, int32_t, int32_t) {
  return RectInSomeScreen(currentScreens(), top, left);
}

int32_t RectScreenDepth(int32_t top, int32_t left, int32_t, int32_t) {
  return RectScreenDepth(currentScreens(), top, left);
}

QRect placeInside(const QRect& content, const QMargins& frame, const QSize& minimum,
                  const QRect& available) {
  QRect placed = content;
  const int roomWidth = available.width() - frame.left() - frame.right();
  const int roomHeight = available.height() - frame.top() - frame.bottom();
  if (placed.width() > roomWidth) placed.setWidth(std::max(minimum.width(), roomWidth));
  if (placed.height() > roomHeight) placed.setHeight(std::max(minimum.height(), roomHeight));
  QRect outer = placed.marginsAdded(frame);
  // Right and bottom first, then left and top: what cannot fit hangs off the right and the
  // bottom, and the title bar stays where the person can take hold of it.
  if (outer.right() > available.right()) outer.moveRight(available.right());
  if (outer.bottom() > available.bottom()) outer.moveBottom(available.bottom());
  if (outer.left() < available.left()) outer.moveLeft(available.left());
  if (outer.top() < available.top()) outer.moveTop(available.top());
  return outer.marginsRemoved(frame);
}

}  // namespace quillet::screenUtilities
