#include "mainwindow/XJattachmentWellPicture.h"

#include "mainwindow/XJattachmentWellHandler.h"

namespace quillet {

XJattachmentWellPicture::XJattachmentWellPicture(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void XJattachmentWellPicture::initialize(XJattachmentWellHandler* handler) {
  wellHandler = handler;
  if (handler && handler->well)
    XJattachmentWellHandler::setControlWidth(this, std::max(0, handler->well->width() - 12));
}

}  // namespace quillet
