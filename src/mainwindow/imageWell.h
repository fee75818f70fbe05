#pragma once
// A small sunken well that shows one picture centred in it, and reports the left button's
// press, moves and release to its client. It has no text, so it asks for no room of its own.
#include <QImage>
#include <QWidget>

namespace quillet {

class imageWellClient;

class imageWell : public QWidget {
 public:
  explicit imageWell(QWidget* parent = nullptr);

  // A null image shows the empty well.
  void setImage(const QImage& picture);
  QImage image() const { return picture; }

  imageWellClient* client = nullptr;  // not owned; may be null

  QSize minimumSizeHint() const override { return {0, 0}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QImage picture;
};

}  // namespace quillet
