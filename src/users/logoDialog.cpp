/*
 * Prepares a dialog before its caller adds the other widgets: the window's properties and font
 * first, then an anchor layout on the dialog, returned so that more can be placed beside the logo.
 */
#include "users/logoDialog.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>

#include "widgets/anchorLayout.h"

namespace quillet::logoDialog {

anchorLayout* lay(QDialog& dialog, const QString& title, QSize design, const QPixmap& logo,
                  QRect logoPlace, QLabel*& canvas) {
  dialog.setWindowTitle(title);
  dialog.setModal(true);
  QFont font = QGuiApplication::font();
  font.setPointSize(12);
  dialog.setFont(font);
  auto* layout = new anchorLayout(&dialog, design);
  canvas = new QLabel;
  canvas->setPixmap(logo);
  layout->add(canvas, logoPlace);
  return layout;
}

}  // namespace quillet::logoDialog
