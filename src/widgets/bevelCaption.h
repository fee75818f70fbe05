#pragma once
// Where a bevel pop-up button's caption goes and how it is shortened to fit, apart from the
// widget so that tables of widths test it.
#include <QString>
#include <cstdint>
#include <functional>

namespace quillet::bevelCaption {

struct room {
  int32_t available = 0;  // the width the caption may take
  int32_t delta = 0;      // its offset from the button's left edge
};

// The caption's room on a button `buttonWidth` wide, beside an icon `iconWidth` wide when one has
// been given.
room captionRoom(int32_t buttonWidth, bool hasIcon, int32_t iconWidth);

// The text shortened with "…" until it fits `available` as `measure` measures it. A text that
// fits, or a room not wider than "…" alone, shows the whole text; when not even one character
// and "…" fit, the first two characters show, without "…".
QString fitCaption(const QString& text, int32_t available,
                   const std::function<int32_t(const QString&)>& measure);

}  // namespace quillet::bevelCaption
