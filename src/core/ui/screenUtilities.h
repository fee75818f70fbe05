#pragma once
// Where windows may go: whether a saved window position still lies on a screen, and the colour
// depth of the screen under a position. Screens are the ones Qt reports, in its order, in global
// logical coordinates.
#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <cstdint>

namespace quillet::screenUtilities {

// One screen's place and depth, as the functions below see it.
struct screenInfo {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t depth = 0;  // bits per pixel
};

// The screens of the running application, in the platform's order.
QList<screenInfo> currentScreens();

// True when the point (left, top) lies on some screen, its edges included (a point on the bottom
// or right edge counts). Only the top-left corner is tested: height and width are not used.
bool RectInSomeScreen(int32_t top, int32_t left, int32_t height, int32_t width);
bool RectInSomeScreen(const QList<screenInfo>& screens, int32_t top, int32_t left);

// The depth of the first screen holding the point (left, top), counting its top and left edges
// but not its bottom and right ones; 0 when no screen holds it. Height and width are not used.
int32_t RectScreenDepth(int32_t top, int32_t left, int32_t height, int32_t width);
int32_t RectScreenDepth(const QList<screenInfo>& screens, int32_t top, int32_t left);

// Where a window whose content area is `content` and whose frame adds `frame` around it goes
// so that the whole of it, frame included, lies inside `available` (a screen's room for
// windows): the content area to give it. A window larger than the room shrinks, never below
// `minimum`; one that still cannot fit keeps its title bar and left edge in the room.
QRect placeInside(const QRect& content, const QMargins& frame, const QSize& minimum,
                  const QRect& available);

}  // namespace quillet::screenUtilities
