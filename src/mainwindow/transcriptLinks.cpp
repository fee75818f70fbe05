#include "mainwindow/transcriptLinks.h"

#include <cstdlib>

namespace quillet {

void transcriptLinks::addLink(int32_t start, int32_t length) {
  URLpos.append(start);
  URLpos.append(start + length + 1);
}

void transcriptLinks::clear() {
  URLpos.clear();
  clickPending = false;
}

int32_t transcriptLinks::hitTest(int32_t character) const {
  if (character < 0) return -1;
  // The table's bounds are one below the link and one past it; the character's 1-based position
  // lies strictly between them exactly when it is one of the link's characters.
  const int32_t p = character + 1;
  for (qsizetype i = 0; i + 1 < URLpos.size(); i += 2)
    if (URLpos[i] < p && p < URLpos[i + 1]) return static_cast<int32_t>(i);
  return -1;
}

bool transcriptLinks::mouseDown(int32_t character, int32_t x, int32_t y) {
  const int32_t hit = hitTest(character);
  if (hit < 0) return false;
  URLindex = hit;
  Xpos = x;
  Ypos = y;
  clickPending = true;
  return true;
}

std::optional<transcriptLinks::release> transcriptLinks::mouseUp(int32_t x, int32_t y) {
  if (!clickPending) return std::nullopt;
  clickPending = false;
  if (URLindex < 0 || URLindex + 1 >= URLpos.size()) return std::nullopt;
  release r;
  r.link.start = URLpos[URLindex];
  r.link.length = URLpos[URLindex + 1] - URLpos[URLindex] - 1;
  // A release that strayed, whichever way, is a drag that selected the link, not a click on it.
  r.open = std::abs(x - Xpos) < clickDistance && std::abs(y - Ypos) < clickDistance;
  return r;
}

}  // namespace quillet
