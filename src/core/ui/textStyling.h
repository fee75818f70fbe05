#pragma once
// Putting a TextAttributes style on Qt's text: a whole edit field, its selection, a list (any
// widget's font), a painter; comparing a selection with a style; finding and restyling the runs
// of a style; styling the links of a text.
//
// An edit field is a QTextEdit. Positions are QTextEdit's cursor positions (UTF-16 units of
// toPlainText(), one for each paragraph break), counted from 0. A character's look is its format
// resolved against the document's default font and the field's text colour. None of these
// functions moves the field's own cursor or selection.
//
// Sizes of 0 or less are not given to Qt (the text keeps its size) and larger ones are held to
// maxPointSize: a damaged stored style must not bring the display down.
#include <QFont>
#include <QList>
#include <cstdint>

#include "core/TextAttributes.h"

class QPainter;
class QTextEdit;
class QWidget;

namespace quillet::textStyling {

inline constexpr double maxPointSize = 1000;

// The font of `style` with all its attributes, whatever its flags (a printed page header).
QFont styleFont(const TextAttributes& style);

// The whole field: its font and text colour (so new text follows), and all of its text.
// Bold, italic and underline toggle from what all of the text has.
void setEditFieldStyle(const TextAttributes& style, QTextEdit& field);
// The field's selection, or the format of what is typed next when nothing is selected.
void setEditFieldSelectionStyle(const TextAttributes& style, QTextEdit& field);
// A list's font: font, size, underline, bold, italic; never its colour.
void setListBoxStyle(const TextAttributes& style, QWidget& list);
// A painter's font and pen colour.
void setGraphicsStyle(const TextAttributes& style, QPainter& g);

// True when every character of the selection matches `style` (TextAttributes::matches); with
// nothing selected, the format of what is typed next.
bool isSelectionThisStyle(const TextAttributes& style, const QTextEdit& field);

// The first run of `style` that starts at `from` or later: `start` its first position and
// `length` its number of characters. With no such run (`from` at or past the end, an empty
// text), `start` becomes the text's length and `length` is left as it was.
void findStyle(const TextAttributes& style, const QTextEdit& field, int32_t& start, int32_t& length,
               int32_t from);

// Puts `style` (by its flags) on every run of `oldStyle` in the field, as one undo step. Each
// search starts after the run just restyled, so the walk ends even when `style` still matches
// `oldStyle`.
void setEditFieldStyleReplace(const TextAttributes& style, QTextEdit& field,
                              const TextAttributes& oldStyle);

// Puts `style` on every link that stringUtilities::findURL finds in the field's text, shifted by
// `offset`, and appends two entries to `positions` for each: its start and start + length + 1.
// The windows keep them to tell whether the mouse is over a link.
void setEditFieldURLstyle(const TextAttributes& style, QTextEdit& field, int32_t offset,
                          QList<int32_t>& positions);
// The same for `text`, a part of the field's text that starts at position `offset` (an entry just
// appended): only its own links are found and styled, so the cost does not grow with the field.
// Its lines must end in single paragraph breaks ("\n"), one position each.
void setEditFieldURLstyle(const TextAttributes& style, QTextEdit& field, const QString& text,
                          int32_t offset, QList<int32_t>& positions);

}  // namespace quillet::textStyling
