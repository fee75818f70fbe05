/*
 * Shows an alert request as a blocking message box and turns the click into a button number;
 * useMessageBoxes makes it the presenter.
 */
#include "core/ui/SystemAlertsBox.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "core/ui/ProcessDeclares.h"

namespace quillet::SystemAlerts {

int showMessageBox(const alertRequest& request) {
  ProcessDeclares::ProcessBringAppToFront(nullptr);
  QMessageBox box;
  box.setWindowModality(Qt::ApplicationModal);
  box.setIcon(request.type == cautionAlert ? QMessageBox::Warning : QMessageBox::Information);
  // Alerts quote names and texts that come from peers: never read them as markup.
  box.setTextFormat(Qt::PlainText);
  box.setText(request.message);
  if (!request.explanation.isEmpty()) {
    box.setInformativeText(request.explanation);
    // setTextFormat on the box covers the main text alone. The label looked up here exists once
    // setInformativeText has made it.
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
      label->setTextFormat(Qt::PlainText);
  }
  const QStringList captions =
      request.buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : request.buttons;
  QList<QPushButton*> buttons;
  // With two captions the second is the one reject button, which is what lets Escape choose it.
  for (qsizetype i = 0; i < captions.size(); ++i)
    buttons << box.addButton(captions[i],
                             i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
  box.setDefaultButton(buttons.front());
  box.exec();
  // indexOf gives -1 when no button was clicked, hence 0.
  return int(buttons.indexOf(box.clickedButton()) + 1);
}

void useMessageBoxes() { setAlertPresenter(showMessageBox); }

}  // namespace quillet::SystemAlerts
