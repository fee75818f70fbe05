#pragma once
// The pulsing outline around the attachment well while received attachments wait there: a
// rounded outline just inside the well's edge whose colour swings between almost white and full
// red, 40 steps a second. It is drawn on a see-through layer over the well, which each step
// repaints, and nothing else. Made stopped. Event-loop thread only.
#include <QColor>
#include <QPointer>

#include "mainwindow/ThrobTimer.h"
#include "mainwindow/throbberOverlay.h"

class QWidget;

namespace quillet {

class AttachmentThrobber : public ThrobTimer {
 public:
  // `control` (not owned) is the well; the layer becomes its child.
  explicit AttachmentThrobber(QWidget* control);
  ~AttachmentThrobber() override;

  double colorValue = 0.0;  // the hue, 0 to 1
  QPointer<QWidget> well;

  void draw() override;
  // The outline's colour at the present level: the hue at saturation pulseLevel / max, full
  // brightness.
  QColor outlineColor() const;
  // The layer the outline is drawn on; null once the well is gone.
  throbberOverlay* overlay() const { return layer; }

 private:
  QPointer<throbberOverlay> layer;
};

}  // namespace quillet
