#pragma once
// Links in a read-only text field: which character the pointer is over, which recorded link
// holds that character, and whether a press and its release were one click. A field records its
// links as pairs (start, start + length + 1), as textStyling::setEditFieldURLstyle writes them.
//
// A click opens a link only when the pointer moved less than clickSlop pixels each way between
// press and release: a drag that starts on a link selects text instead.
#include <QList>
#include <QPoint>
#include <cstdint>

class QTextEdit;

namespace quillet::fieldLinks {

inline constexpr int clickSlop = 3;

// The character (a 0-based text position) whose box holds `viewportPoint`, a point of the
// field's viewport, by the text layout's hit test; -1 between lines, past a line's end or
// outside the text.
int characterAt(const QTextEdit& field, QPoint viewportPoint);

// The index in `positions` of the first number of the pair whose link holds `character`; -1
// when none does. A trailing odd number is never read.
int linkAt(const QList<int32_t>& positions, int character);

// True when press and release lie less than clickSlop pixels apart in each direction.
bool isClick(QPoint press, QPoint release);

}  // namespace quillet::fieldLinks
