/*
 * Passes alerts and questions to one replaceable presenter, held for the whole process. Each form
 * builds an alertRequest and ends in present, which returns a button number; the plain forms drop
 * it and the question turns it into a bool. Without a presenter the number is 0, so a question is
 * answered with false.
 */
#include "core/SystemAlerts.h"

#include "core/appContext.h"
#include "core/betaStuff.h"
#include "core/exceptions.h"
#include "core/logger.h"

namespace quillet::SystemAlerts {

namespace {

// Built on the first call, so it exists even when a presenter is installed during static
// initialisation.
alertPresenter& presenter() {
  static alertPresenter current;
  return current;
}

// Shows the request, or logs it when no presenter can; 0 (no button) in that case.
int present(const alertRequest& request) {
  // A copy, so that a presenter may replace itself while it shows.
  if (const alertPresenter show = presenter()) return show(request);
  if (auto* l = theApp().theLog) {
    QString text = request.message;
    if (!request.explanation.isEmpty()) text += QStringLiteral("  ") + request.explanation;
    l->log(2, QStringLiteral("alert"), text);
  }
  return 0;
}

}  // namespace

alertPresenter setAlertPresenter(alertPresenter replacement) {
  // After the swap the parameter holds the former presenter, ready to be returned.
  std::swap(presenter(), replacement);
  return replacement;
}

QStringList questionButtons(bool okCancel) {
  return okCancel ? QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")}
                  : QStringList{QStringLiteral("Yes"), QStringLiteral("No")};
}

// Both 0 (closed or not shown) and 2 give false.
bool questionAnswer(int chosen) { return chosen == 1; }

void SystemAlert(const QString& message) { SystemAlert(noteAlert, message, QString()); }

void SystemAlert(int32_t type, const QString& message) { SystemAlert(type, message, QString()); }

void SystemAlert(int32_t type, const QString& message, const QString& explanation) {
  present({type, message, explanation, {}});
}

bool SystemAlert(int32_t type, const QString& message, const QString& explanation, bool okCancel) {
  try {
    return questionAnswer(present({type, message, explanation, questionButtons(okCancel)}));
  } catch (const EndException&) {
    // Handlers are tried in order, so the two end exceptions must stand before the general one to
    // reach the caller instead of becoming a false answer.
    throw;
  } catch (const ThreadEndException&) {
    throw;
  } catch (const std::exception& e) {
    betaStuff::betaException(e, QStringLiteral("systemAlert"));
    return false;
  }
}

}  // namespace quillet::SystemAlerts
