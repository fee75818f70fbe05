#pragma once
// The archive window's transcript view, made where the editing controls' headers do not meet the
// pop-up menu's (both name a menu presenter of their own).
class QTextEdit;

namespace quillet::archiveViews {

// A read-only, multi-line undoable field with a vertical scroll bar; Tab moves the focus on.
QTextEdit* makeTranscriptView();

}  // namespace quillet::archiveViews
