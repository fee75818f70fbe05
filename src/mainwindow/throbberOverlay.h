#pragma once
// A see-through layer over one control on which a rounded outline is drawn just inside the
// control's edge. It takes no mouse press and no focus, and follows the control's size. Qt draws
// only in paint events, so whoever changes the colour asks for a repaint of this layer alone.
#include <QColor>
#include <QWidget>

namespace quillet {

class throbberOverlay : public QWidget {
 public:
  // Made a child of `control`, over all of it.
  explicit throbberOverlay(QWidget* control);

  void setOutlineColor(const QColor& color);
  QColor outlineColor() const { return color; }
  // The outline's rectangle in the control's coordinates: one pixel inside its edge.
  QRect outlineRect() const;

  static constexpr int cornerArc = 12;  // the corners' arcs, wide and high

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor color;
};

}  // namespace quillet
