/*
 * Animates an outline from one rectangle to another with a repeating timer, then deletes itself,
 * so it must be created with new and not touched after its last step.
 */
#include "widgets/zoomThread.h"

#include <algorithm>

#include "core/betaStuff.h"

namespace quillet {

zoomThread::zoomThread(QRect from, QRect to, int32_t countIn, int32_t typeIn)
    : fromRect(from), toRect(to), count(std::max(1, countIn)), type(typeIn) {
  timer.setInterval(stepMs);
  connect(&timer, &QTimer::timeout, this, betaStuff::guardedSlot([this] { tick(); }));
}

QRect zoomThread::stepRect(int32_t n) const {
  // With a count of 4, going from left 0 to left 100, step 1 gives 25 and step 4 exactly 100.
  const double f = double(std::clamp(n, 1, count)) / count;
  auto mix = [f](int a, int b) { return int(a + (b - a) * f); };
  return QRect(
      QPoint(mix(fromRect.left(), toRect.left()), mix(fromRect.top(), toRect.top())),
      QPoint(mix(fromRect.right(), toRect.right()), mix(fromRect.bottom(), toRect.bottom())));
}

void zoomThread::Run() {
  band = std::make_unique<QRubberBand>(QRubberBand::Rectangle);
  band->setGeometry(fromRect);
  band->show();
  timer.start();
}

void zoomThread::tick() {
  // The final rectangle stays up for one more interval before this tick removes it.
  if (++step > count) {
    timer.stop();
    band.reset();
    deleteLater();
    return;
  }
  band->setGeometry(stepRect(step));
}

}  // namespace quillet
