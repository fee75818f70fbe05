/*
 * Builds and configures the transcript field.
 */
#include "archive/archiveViews.h"

#include "editing/editFieldUndoable.h"

namespace quillet::archiveViews {

QTextEdit* makeTranscriptView() {
  // Made without a parent, so the caller must place or delete it.
  auto* view = new editFieldUndoable;
  view->setMultiLine(true);
  view->setReadOnlyField(true);
  view->setTabChangesFocus(true);
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  return view;
}

}  // namespace quillet::archiveViews
