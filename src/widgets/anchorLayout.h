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
// Hidden controls are placed as well, so a control shown later appears at its place.
//
// A control moved by the program (a divider, a control a window resizes) is told to the layout:
// moveBy shifts and sizes it relative to the layout's own place for it (never to what the
// widget's geometry happens to be), so it keeps growing to its text; setItemGeometry gives it a
// new place outright at the present size. setLocks changes a control's locks where it stands.
// keepPlacesThrough readies the program's own change of the window's size: the controls named
// keep their present places at the new size, as if their locks were released for that one
// resize and restored after it, whenever the resize arrives.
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
  // Makes `place` (in the window's coordinates) the control's place at the window's present
  // size, and puts it there.
  void setItemGeometry(QWidget* control, QRect place);
  // Shifts the control by (dx, dy) and sizes it by (dw, dh), relative to its place here.
  void moveBy(QWidget* control, int dx, int dy, int dw, int dh);
  // Locks the control to `locks` from now on, leaving it where it is at the present size.
  void setLocks(QWidget* control, int locks);
  int locksOf(QWidget* control) const;
  // The controls stay where they are now when the content area becomes `newSize`; their locks
  // hold for every resize after that one.
  void keepPlacesThrough(const std::vector<QWidget*>& controls, QSize newSize);
  // The content size the places are reckoned at now.
  QSize presentSize() const;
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
    QSize shift{0, 0};  // a resize the control was kept in place through
    int locks;
    bool designed;             // `place` is the design's, to be grown to fit
    mutable QRect grownPlace;  // at the grown design
  };
  void fit() const;
  QRect placeOf(const entry& e, QSize size) const;
  // The place the locks give, before a text's least size is applied.
  QRect anchoredPlace(const entry& e, QSize size) const;
  entry* find(QWidget* control);
  // Puts the control at `where`, in the layout's coordinates (below a menu bar).
  void put(const entry& e, QRect where) const;
  QPoint origin() const;
  std::vector<entry> entries;
  QSize design;
  mutable QSize grownDesign;
  mutable bool stale = true;
};

}  // namespace quillet
