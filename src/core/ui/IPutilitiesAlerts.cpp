/*
 * Joins the entry checks to a modal box. Each entry point runs its check and hands the verdict to
 * `report`, which opens the verdict's alert if one is wanted and present, then returns whether the
 * entry is valid.
 */
#include "core/ui/IPutilitiesAlerts.h"

#include <QMessageBox>

#include "core/IPutilities.h"
#include "core/betaStuff.h"

namespace quillet::IPutilities {

namespace {

// A movable, application-modal caution alert with one default button.
void showAlert(const IPalert& alert) {
  QMessageBox box(alert.type == kCautionAlert ? QMessageBox::Warning : QMessageBox::Information,
                  QString(), alert.message, QMessageBox::Ok);
  // Otherwise Qt guesses the format, and a message that looks like markup would lose its tags.
  box.setTextFormat(Qt::PlainText);
  if (!alert.explanation.isEmpty()) box.setInformativeText(alert.explanation);
  box.setDefaultButton(QMessageBox::Ok);
  box.exec();
}

// In the callers the parameter `showAlert` hides the function of that name, so the box is opened
// from here.
bool report(const IPverdict& verdict, bool wanted) {
  if (wanted && verdict.alert) showAlert(*verdict.alert);
  return verdict.valid;
}

}  // namespace

bool IPutilsValidatePort(int32_t port, bool showAlert) {
  try {
    return report(checkPort(port), showAlert);
  } catch (const std::exception& e) {
    // An entry whose check could not finish counts as refused.
    betaStuff::betaException(e, "IPutilsValidatePort");
    return false;
  }
}

bool IPutilsValidateIPAddress(const QString& address, bool showAlert) {
  try {
    return report(checkIPAddress(address), showAlert);
  } catch (const std::exception& e) {
    betaStuff::betaException(e, "IPutilsValidateIPaddress");
    return false;
  }
}

bool IPutilsValidateIPrange(const QString& address, const QString& rangeEnd, bool showAlert,
                            QString& prefix, int32_t& start) {
  return report(checkIPrange(address, rangeEnd, prefix, start), showAlert);
}

}  // namespace quillet::IPutilities
