/*
 * Connects the headless exception reporter to a critical message box, whose exec holds the
 * reporter until the user closes it.
 */
#include "core/ui/betaMessageBox.h"

#include <QApplication>
#include <QMessageBox>

#include "core/betaStuff.h"

namespace quillet::betaMessageBox {

void install() {
  betaStuff::hooks().showMessage = [](const QString& message) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), message,
                    QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
  };
}

}  // namespace quillet::betaMessageBox
