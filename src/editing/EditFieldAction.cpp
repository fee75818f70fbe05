/*
 * Records the field's selection so that a step can restore it later.
 */
#include "editing/EditFieldAction.h"

namespace quillet {

void EditFieldAction::capture() {
  selStart = e->selStart();
  selLength = e->selLength();
  if (selLength != 0) replacedText = e->selText();
}

}  // namespace quillet
