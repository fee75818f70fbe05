/*
 * Blinks the label from a repeating timer: each tick flips state and sets or clears the picture,
 * while start and stop show and hide the label.
 */
#include "widgets/flasher.h"

#include "core/betaStuff.h"

namespace quillet {

flasher::flasher(QLabel* canvas, const QPixmap& picture) : pic(canvas), theGraphic(picture) {
  if (pic) pic->setVisible(false);
  setInterval(1000);
  connect(this, &QTimer::timeout, this, betaStuff::guardedSlot([this] { Action(); }));
}

void flasher::start() {
  QTimer::start();
  if (pic) pic->setVisible(true);
}

void flasher::stop() {
  state = 0;
  if (pic) pic->setVisible(false);
  QTimer::stop();
}

void flasher::Action() {
  // The QPointer turns null once the label is destroyed.
  if (!pic) return;
  if (state == 0) {
    state = 1;
    pic->setPixmap(theGraphic);
  } else if (state == 1) {
    state = 0;
    pic->setPixmap(QPixmap());
  }
}

}  // namespace quillet
