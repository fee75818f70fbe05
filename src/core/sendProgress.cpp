/*
 * Shows and hides the caption in step with the bar, and tolerates a missing caption.
 */
#include "core/sendProgress.h"

namespace quillet {

sendProgress::sendProgress(progressBarView* bar, staticTextView* caption)
    : progress(nullptr, period, bar), caption(caption) {}

void sendProgress::setVisible(bool visible) {
  progress::setVisible(visible);
  if (caption) caption->setVisible(visible);
}

}  // namespace quillet
