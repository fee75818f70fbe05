#pragma once
// Stops the text caret blinking once the user has left the program alone for a while, as the
// Linux desktops do with their own fields (GTK's cursor blink timeout, 10 s by default): the
// caret then stays shown, and the next key, click, wheel turn or focus change makes it blink
// again. Every field of the program follows, since the blinking is an application-wide setting
// that Qt's text controls watch.
//
// A blinking caret repaints its field twice a second in every copy of the program, shown or
// not, for as long as the program runs; after the timeout an idle program wakes for nothing.
// When the desktop asks for no blinking at all (a flash time of 0) nothing changes.
//
// Main thread only; one per application.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>

namespace quillet {

class caretBlinkTimeout : public QObject {
 public:
  static constexpr std::chrono::milliseconds defaultTimeout{10000};

  // Watches the application's input from now on; the caret blinks for `timeout` first.
  explicit caretBlinkTimeout(std::chrono::milliseconds timeout = defaultTimeout);
  // Leaves the caret blinking as the desktop wants it.
  ~caretBlinkTimeout() override;

  bool isBlinking() const { return blinking; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void userActed();
  void timedOut();

  const std::chrono::milliseconds timeout;
  const int flashTime;  // the desktop's, in ms; 0 when it wants no blinking
  bool blinking = true;
  QElapsedTimer sinceInput;
  QTimer timer;
};

}  // namespace quillet
