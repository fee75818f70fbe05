#pragma once
// The zoom animation between two screen rectangles: an outline that grows (type 1, opening) or
// shrinks (type 2, closing) from one rectangle to the other in `count` steps. Nobody waits for
// it; Run starts it on the event loop and it deletes itself when done.
#include <QObject>
#include <QRect>
#include <QRubberBand>
#include <QTimer>
#include <cstdint>
#include <memory>

namespace quillet {

class zoomThread : public QObject {
 public:
  // Global rectangles; a count below 1 draws one step.
  zoomThread(QRect fromRect, QRect toRect, int32_t count, int32_t type);
  // Starts the animation of a zoom made with new; it owns itself from here on.
  void Run();
  // The rectangle of step `step` (1 to count).
  QRect stepRect(int32_t step) const;

  static constexpr int stepMs = 16;

 protected:
  QRect fromRect, toRect;
  int32_t count;
  int32_t type;

 private:
  void tick();
  int32_t step = 0;
  QTimer timer;
  std::unique_ptr<QRubberBand> band;
};

}  // namespace quillet
