#pragma once
// The program's standard alerts: a note or caution with a message, an optional explanation and
// either the one default button or a question of two buttons. Headless code calls these too;
// what the user sees comes from the presenter installed by the window layer (a message box), and
// a process without one (tests, headless tools) logs the alert and gets the safe answer.
// Main thread only; every form returns once the alert has been answered.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace quillet::SystemAlerts {

inline constexpr int32_t noteAlert = 1;
inline constexpr int32_t cautionAlert = 2;

// One alert as the presenter is asked to show it. `buttons` lists the captions from the first
// (default) button on; empty means the single default button of the platform ("OK"). An empty
// `explanation` shows no second text at all.
struct alertRequest {
  int32_t type = noteAlert;
  QString message;
  QString explanation;
  QStringList buttons;
};

// Shows a request modally and returns the number of the button chosen, counting from 1 (the
// default button), or 0 when the alert was closed without a choice.
using alertPresenter = std::function<int(const alertRequest&)>;

// Installs the presenter that every later alert goes to and returns the one it replaces. An
// empty presenter brings back the headless behaviour.
alertPresenter setAlertPresenter(alertPresenter presenter);

// The captions of a question, default first: "OK" and "Cancel", or "Yes" and "No".
QStringList questionButtons(bool okCancel);

// The answer of a question whose button `chosen` was pressed: true for the default button only.
bool questionAnswer(int chosen);

// A note alert with the message alone.
void SystemAlert(const QString& message);
// An alert of `type` (noteAlert or cautionAlert) with the message alone.
void SystemAlert(int32_t type, const QString& message);
// An alert of `type` with the message and the explanation under it.
void SystemAlert(int32_t type, const QString& message, const QString& explanation);
// A question of `type`: true when the user chose "OK" (okCancel) or "Yes" (otherwise). False for
// the other button, when nothing can show it, and after an unexpected error, which goes to the
// exception reporter.
bool SystemAlert(int32_t type, const QString& message, const QString& explanation, bool okCancel);

}  // namespace quillet::SystemAlerts
