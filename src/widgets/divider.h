#pragma once
// A splitter bar between two controls of a window. The user drags it to give one control more
// room and the other less; the bar moves itself within limits that keep a least size for each
// control, and tells the window of every move (doMove) so that the window resizes the two
// controls. The bar stands upright (moves sideways) when it is narrower than it is high.
//
// The bar's position is its top (a lying bar) or its left (an upright one). In a window laid
// out by anchorLayout the new place is told to the layout, so the next resize keeps it.
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <optional>

namespace quillet {

class divider : public QWidget {
  Q_OBJECT

 public:
  explicit divider(QWidget* parent = nullptr);

  // Set by the window, as a rule when it hears `open`.
  QPointer<QWidget> smallC;  // above a lying bar, left of an upright one
  QPointer<QWidget> bigC;    // below a lying bar, right of an upright one
  int32_t smallMin = 0;      // least distance from smallC's top (left) to the bar's top (left)
  int32_t bigMin = 0;        // least distance from the bar's top (left) to bigC's bottom (right)

  // Moves the bar by `delta` pixels (positive: down or right), corrected to the limits unless
  // `ignoreLimits`, and with `notify` raises doMove with the distance moved. Nothing happens
  // without both controls, nor when the limits leave no move at all.
  void moveDivider(int32_t delta, bool notify, bool ignoreLimits);

  // Decides the bar's direction and grip from its shape, then raises `open`. Runs by itself
  // when the bar is first shown; a window may run it earlier.
  void Open();
  bool isVertical() const { return vertical; }
  int32_t position() const;

  // The move the limits allow: the bar at `position` asked to move by `delta`, the small
  // control starting at `smallStart`, the big one ending at `bigEnd`. Nothing when the
  // corrections leave no move.
  static std::optional<int32_t> allowedDelta(int32_t position, int32_t delta, int32_t smallStart,
                                             int32_t smallMin, int32_t bigEnd, int32_t bigMin);

 signals:
  void doMove(int32_t delta);
  void dragFinished();
  void open();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

  bool vertical = false;
  QPixmap pic;
  int32_t initialOffset = 0;

 private:
  bool opened = false;
  bool pressed = false;
};

}  // namespace quillet
