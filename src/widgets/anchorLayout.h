#pragma once
// Lays a window out the way its design says: every control has a place and size in pixels at
// the window's designed size, and locks to some of the window's edges. A control locked to the
// left and the right grows with the window's width; one locked to the right only moves with the
// right edge; one locked to neither stays put (the same for top and bottom).
//
// The designs were drawn for smaller fonts than this platform's, so before anything is placed
// each control grows to what its text needs (textRoom; other controls to their least size), and
// a control that grew pushes the controls after it (to its right, below it) that would otherwise
// meet it, keeping a small gap. The window grows with them: a control locked to an edge keeps its
// designed distance to that edge, any other keeps at least a small one. The grown design is the
// layout's size hint; with QLayout::SetFixedSize the window takes it, and takes it again when a
// text changes.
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

  // A size in the design's terms (the window's least size, say) grown as the design grew.
  QSize grown(QSize designed) const;

  // QLayout
  void addItem(QLayoutItem* item) override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  int count() const override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;
  void invalidate() override;

 private:
  struct entry {
    QLayoutItem* item;  // owned
    QRect place;        // at `reference`
    QSize reference;
    int locks;
    bool designed;             // `place` is the design's, to be grown to fit
    mutable QRect grownPlace;  // at the grown design
  };
  void fit() const;
  QRect placeOf(const entry& e, QSize size) const;
  std::vector<entry> entries;
  QSize design;
  mutable QSize grownDesign;
  mutable bool stale = true;
};

}  // namespace quillet
