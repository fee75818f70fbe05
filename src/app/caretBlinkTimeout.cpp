/*
 * Sets the application-wide cursor flash time to 0 after a spell without input and back to the
 * desktop's value at the next input. An application event filter notes the input, and a
 * single-shot timer checks how long ago the last one was. With a desktop value of 0 or less
 * neither is started.
 */
#include "app/caretBlinkTimeout.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

#include "core/betaStuff.h"

namespace quillet {

caretBlinkTimeout::caretBlinkTimeout(std::chrono::milliseconds timeout)
    : timeout(timeout), flashTime(QGuiApplication::styleHints()->cursorFlashTime()) {
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, this, betaStuff::guardedSlot([this] { timedOut(); }));
  if (flashTime <= 0) return;
  QCoreApplication::instance()->installEventFilter(this);
  sinceInput.start();
  timer.start(timeout);
}

caretBlinkTimeout::~caretBlinkTimeout() {
  if (flashTime <= 0) return;
  QCoreApplication::instance()->removeEventFilter(this);
  if (!blinking) QGuiApplication::styleHints()->setCursorFlashTime(flashTime);
}

bool caretBlinkTimeout::eventFilter(QObject*, QEvent* event) {
  return betaStuff::guarded(betaStuff::failWith(false), [&]() -> bool {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::InputMethod:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::FocusIn:
        userActed();
        break;
      default:
        break;
    }
    // False lets the event go on to its receiver: the filter only watches.
    return false;
  });
}

void caretBlinkTimeout::userActed() {
  sinceInput.restart();
  if (!blinking) {
    blinking = true;
    QGuiApplication::styleHints()->setCursorFlashTime(flashTime);
  }
  // A running timer is left alone: while the user types it fires once a timeout, not once a key.
  if (!timer.isActive()) timer.start(timeout);
}

void caretBlinkTimeout::timedOut() {
  const auto idle = std::chrono::milliseconds(sinceInput.elapsed());
  if (idle < timeout) {
    // Input came while the timer ran, so only the rest is waited for: 4000 ms idle of 10000 gives
    // 6000 more.
    timer.start(timeout - idle);
    return;
  }
  blinking = false;
  QGuiApplication::styleHints()->setCursorFlashTime(0);
}

}  // namespace quillet
