/*
 * Answers a request to load the dictionaries within the call itself, with false; an empty callback
 * is skipped.
 */
#include "mainwindow/plainSpellingField.h"

#include "editing/editFieldUndoable.h"

namespace quillet {

plainSpellingField::plainSpellingField(QWidget* window) : edit(new editFieldUndoable(window)) {}

void plainSpellingField::startSpellInitialize(std::function<void(bool hasWords)> done) {
  if (done) done(false);
}

}  // namespace quillet
