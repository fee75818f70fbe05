/*
 * Sets up a pulse from 1 to 255 in steps of 25 and, at each inherited timer step, hands the
 * level's colour to a layer over the well.
 */
#include "mainwindow/AttachmentThrobber.h"

#include <QWidget>
#include <algorithm>

#include "core/betaStuff.h"
#include "mainwindow/throbberOverlay.h"

namespace quillet {

AttachmentThrobber::AttachmentThrobber(QWidget* control) {
  betaStuff::guarded([&] {
    well = control;
    setPeriod(25);
    pulseStep = 25;
    colorValue = 0.0;
    max = 255;
    min = 1;
    sign = 1;
    if (control) {
      layer = new throbberOverlay(control);  // owned by the well
      layer->show();
    }
  });
}

AttachmentThrobber::~AttachmentThrobber() {
  // The well may outlive its throbber; its layer goes with the throbber.
  delete layer.data();
}

QColor AttachmentThrobber::outlineColor() const {
  // The clamp keeps the saturation valid for a level set from outside, and a max of 0 gives white
  // instead of a division by zero.
  const double saturation = max > 0 ? std::clamp(double(pulseLevel) / max, 0.0, 1.0) : 0.0;
  return QColor::fromHsvF(static_cast<float>(colorValue), static_cast<float>(saturation), 1.0f);
}

void AttachmentThrobber::draw() {
  if (!well || !layer) return;
  layer->raise();
  layer->setOutlineColor(outlineColor());
}

}  // namespace quillet
