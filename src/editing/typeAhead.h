#pragma once
// Shows the typed part of a guessed name and, in grey after it, the rest of the name.
#include <QWidget>

namespace quillet {

class typeAhead : public QWidget {
  Q_OBJECT
 public:
  explicit typeAhead(QWidget* parent = nullptr) : QWidget(parent) {}
  void clear();
  // The font of the text in a strip `height` pixels high: 10 points, or smaller where the strip
  // is lower than that, so that no capital or descender is cut off.
  static QFont fontFor(QFont base, int height);

  QString knownText;
  QString guessText;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace quillet
