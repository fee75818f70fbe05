#pragma once
// Lays a window out the way its design says: every control has a place and size in pixels at
// the window's designed size, and locks to some of the window's edges. A control locked to the
// left and the right grows with the window's width; one locked to the right only moves with the
// right edge; one locked to neither stays put (the same for top and bottom). Fonts may make a
// control larger than designed, never smaller, so no text is clipped.
//
// A control moved by the program (a divider, a control a window resizes) is told to the layout
// with setItemGeometry, which takes the new place as its design from then on.
#include <QLayout>
#include <QRect>
#include <vector>

namespace quillet {

class anchorLayout : public QLayout {
 public:
  enum lock { lockLeft = 1, lockTop = 2, lockRight = 4, lockBottom = 8, lockAll = 15 };

  // `designSize`: the window's content size at which the places given to add hold.
  explicit anchorLayout(QWidget* window, QSize designSize);
  ~anchorLayout() override;

  // Adds `control` (made a child of the window) at `place` with the OR of its locks.
  void add(QWidget* control, QRect place, int locks = lockLeft | lockTop);
  // Makes `place` the control's place at the window's present size, and puts it there.
  void setItemGeometry(QWidget* control, QRect place);
  // The layout of `control`'s window when it is an anchorLayout that holds the control.
  static anchorLayout* of(QWidget* control);
  // Where `control` goes when the window's content is `size`; a null rect for a stranger.
  QRect placeFor(QWidget* control, QSize size) const;

  // QLayout
  void addItem(QLayoutItem* item) override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  int count() const override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;

 private:
  struct entry {
    QLayoutItem* item;  // owned
    QRect place;        // at `reference`
    QSize reference;
    int locks;
  };
  QRect placeOf(const entry& e, QSize size) const;
  std::vector<entry> entries;
  QSize design;
};

}  // namespace quillet
