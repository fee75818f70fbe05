#pragma once
// How much room a control needs so that its text shows whole in its own font and style: the
// windows are drawn to pixel sizes made for smaller fonts than this platform's, and a caption
// cut short ("Don't ask again, always q") is never acceptable. Main thread only.
#include <QSize>

class QWidget;

namespace quillet::textRoom {

// Whether `control` is one whose text this module measures: a label showing text (not a picture)
// or a push button, check box or radio button with a caption.
bool showsText(const QWidget& control);

// The least size at which `control` shows its whole text, when it is `at` now: each side is at
// least the one of `at`. A word-wrapped label keeps its width and needs the height its text takes
// at that width (or is widened to its longest word). A control that shows no text needs `at`.
QSize needed(const QWidget& control, QSize at);

}  // namespace quillet::textRoom
