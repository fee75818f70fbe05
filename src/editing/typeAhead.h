#pragma once
// Shows the typed part of a guessed name and, in grey after it, the rest of the name.
#include <QWidget>

namespace quillet {

class typeAhead : public QWidget {
  Q_OBJECT
 public:
  explicit typeAhead(QWidget* parent = nullptr) : QWidget(parent) {}
  void clear();

  QString knownText;
  QString guessText;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace quillet
