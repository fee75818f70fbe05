#include "core/progress.h"

#include <QStringLiteral>
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/betaStuff.h"

namespace quillet {

progress::progress(progressClient* client, int32_t period, progressBarView* bar)
    : client(client), bar(bar) {
  timer.setInterval(period);
  QObject::connect(&timer, &QTimer::timeout, &timer,
                   betaStuff::guardedSlot([this] { Event_Action(); }));
}

void progress::setMaximum(double maximum) {
  // A bar not laid out yet may report no width; one pixel keeps the scale finite.
  const double width = std::max(1, bar->width());
  valueDivisor = width < maximum ? maximum / width : 1;
  bar->setMaximum(static_cast<int>(maximum / valueDivisor));
}

void progress::setValue(double value) {
  // Before the first `setMaximum` there is no scale; showing the value unscaled beats dividing
  // by zero. Out-of-range values are clamped rather than converted with undefined results.
  const double divisor = valueDivisor > 0 ? valueDivisor : 1;
  const double scaled = value / divisor;
  int steps = 0;
  if (scaled >= std::numeric_limits<int>::max()) {
    steps = std::numeric_limits<int>::max();
  } else if (scaled > 0) {
    steps = static_cast<int>(scaled);
  }
  if (steps != bar->value()) bar->setValue(steps);
}

void progress::getValue() {
  if (client) setValue(client->ProgressClientGetValue());
}

void progress::start() {
  getValue();
  timer.start();
}

void progress::stop() { timer.stop(); }

void progress::Event_Action() { getValue(); }

void progress::setVisible(bool visible) { bar->setVisible(visible); }

bool progress::getVisible() const { return bar->isVisible(); }

}  // namespace quillet
