/*
 * Forwards each call to the QProgressBar after testing the QPointer, which Qt clears when the bar
 * is destroyed.
 */
#include "core/ui/qtProgressBarView.h"

namespace quillet {

qtProgressBarView::qtProgressBarView(QProgressBar* bar) : bar(bar) {
  // The view exposes no minimum, so callers can take value() as counting from 0 up to maximum().
  if (bar) bar->setMinimum(0);
}

int qtProgressBarView::width() const { return bar ? bar->width() : 0; }

int qtProgressBarView::maximum() const { return bar ? bar->maximum() : 0; }

void qtProgressBarView::setMaximum(int maximum) {
  if (bar) bar->setMaximum(maximum);
}

int qtProgressBarView::value() const { return bar ? bar->value() : 0; }

void qtProgressBarView::setValue(int value) {
  if (bar) bar->setValue(value);
}

// QWidget::isVisible() would stay false until the window is shown.
bool qtProgressBarView::isVisible() const { return bar && !bar->isHidden(); }

void qtProgressBarView::setVisible(bool visible) {
  if (bar) bar->setVisible(visible);
}

}  // namespace quillet
