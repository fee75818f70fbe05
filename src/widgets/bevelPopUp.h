#pragma once
// A bevel button that opens its hierarchical menu as soon as the mouse goes down on it. Its face
// is composed here: the owner's icon at the left, a small arrow at the bottom right with an
// optional small number above it, and beside the icon a caption shortened with "…" to fit. The
// face shows darkened and pressed while the menu is open. The owner fills Menu (also when the
// mouse goes down) and learns the choice through Change.
#include <QImage>
#include <QPixmap>
#include <QToolButton>
#include <cstdint>
#include <memory>

#include "widgets/HCMenu.h"

namespace quillet {

class bevelPopUp : public QToolButton {
  Q_OBJECT

 public:
  explicit bevelPopUp(QWidget* parent = nullptr);

  void setIcon(const QPixmap& icon);
  QPixmap getIcon() const { return theIcon; }
  void setCaption(const QString& text);
  QString getCaption() const { return captionReal; }
  // The caption as it shows, shortened or not.
  QString shownCaption() const { return shown; }
  int32_t captionDelta() const { return CaptionDelta; }
  void refreshIcon();
  void setSmallNum(int32_t n);
  int32_t getSmallNum() const { return smallNum; }
  // Makes the face and the caption anew for the button's size; the button does it itself
  // whenever it is resized, whoever resizes it (a window's layout, say).
  void resized();
  // The face is drawn here to any size, the caption shortened to fit: the style's least size
  // for a tool button does not apply.
  QSize minimumSizeHint() const override { return {}; }

  // The press: raises MouseDown, opens Menu below the button, raises Change with the menu that
  // holds the choice (null for none), and returns to rest. Always true.
  bool Event_MouseDown(int32_t x, int32_t y);

  // The two faces; null until an icon is given.
  QImage face() const {
    drawPictures();
    return myIcon;
  }
  QImage dimmedFace() const {
    drawPictures();
    return myIconDimmed;
  }

  std::shared_ptr<HCMenu> Menu;
  // Shows the menu; null uses the program's own (QMenu). Tests give a fake.
  menuPresenter* presenter = nullptr;

 signals:
  void Change(quillet::HCMenu* chosen);
  void Open();
  void MouseDown(int x, int y);

 protected:
  // The faces are out of date: they are drawn again when next shown or asked for, so that a
  // button resized several times before it shows (as windows are built) draws them once, at
  // its final size.
  void makePictures();
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  mutable QImage myIcon;
  mutable QImage myIconDimmed;
  QString captionReal;
  int32_t smallNum = 0;
  QPixmap theIcon;

 private:
  void drawPictures() const;

  mutable bool picturesStale = false;
  QString shown;
  int32_t CaptionDelta = 3;
  bool pressed = false;
  bool opened = false;
};

}  // namespace quillet
