/*
 * Works out the room a button leaves its caption, then cuts the text from its end until the
 * caller's measure says it fits.
 */
#include "widgets/bevelCaption.h"

namespace quillet::bevelCaption {

room captionRoom(int32_t buttonWidth, bool hasIcon, int32_t iconWidth) {
  room r{buttonWidth - 15, 3};
  if (hasIcon) {
    r.available -= iconWidth + 3;
    r.delta = 3 + iconWidth + 3;
  }
  return r;
}

QString fitCaption(const QString& text, int32_t available,
                   const std::function<int32_t(const QString&)>& measure) {
  const QString ellipsis(QChar(0x2026));
  if (measure(text) <= available || measure(ellipsis) >= available) return text;
  QString shown = text + ellipsis;
  while (measure(shown) > available) {
    // Two characters go, the old "…" and the one before it, so each pass ends one shorter.
    shown = shown.left(shown.size() - 2) + ellipsis;
    if (shown == ellipsis) return text.left(2);
  }
  return shown;
}

}  // namespace quillet::bevelCaption
