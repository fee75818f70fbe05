#include "mainwindow/XJattachmentWellPicture.h"

#include "mainwindow/XJattachmentWellHandler.h"

namespace quillet {

XJattachmentWellPicture::XJattachmentWellPicture(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  // Its size is the program's to set, never bounded by a hint; and the window's layout places
  // it while hidden too, so that it shows at its place.
  QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  policy.setRetainSizeWhenHidden(true);
  setSizePolicy(policy);
}

void XJattachmentWellPicture::initialize(XJattachmentWellHandler* handler) {
  wellHandler = handler;
  if (handler && handler->well)
    XJattachmentWellHandler::setControlWidth(this, std::max(0, handler->well->width() - 12));
}

}  // namespace quillet
