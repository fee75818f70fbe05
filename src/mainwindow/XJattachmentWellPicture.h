#pragma once
// The see-through control that lies over the attachment well: it draws nothing and takes no
// press (the well under it gets them), and its bounds are the rectangle a drag out of the well
// starts from. Its width follows the well's, 12 pixels less.
#include <QWidget>

namespace quillet {

class XJattachmentWellHandler;

class XJattachmentWellPicture : public QWidget {
 public:
  explicit XJattachmentWellPicture(QWidget* parent = nullptr);

  // Keeps the handler and takes the width of the handler's well less 12.
  void initialize(XJattachmentWellHandler* handler);

  XJattachmentWellHandler* wellHandler = nullptr;  // not owned

  QSize minimumSizeHint() const override { return {0, 0}; }
};

}  // namespace quillet
