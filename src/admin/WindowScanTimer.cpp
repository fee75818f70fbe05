/*
 * Turns the schedule the host reports into controls, and the user's edits into changes of the
 * networking store. The constructor builds and connects the controls, then loads them through
 * Event_Open, with inOpen holding back the handlers that loading sets off. Later edits of the
 * length or unit run setButtonEnabled, which decides whether Begin can be pressed. Begin and
 * unchecking the box hand their keys to applyChanges directly; nothing is staged.
 */
#include "admin/WindowScanTimer.h"

#include "admin/scanWindowsHost.h"
#include "core/aHash.h"
#include "core/betaStuff.h"
#include "core/preferences.h"
#include "core/stringUtilities.h"
#include "widgets/anchorLayout.h"

namespace quillet {

QPointer<WindowScanTimer> WindowScanTimer::theWindow;

// `host` counts just when a new window is made; an open one keeps the host it was built with.
// theWindow is a QPointer, so it turns null by itself once the window is destroyed.
WindowScanTimer& WindowScanTimer::showFor(scanWindowsHost& host) {
  if (!theWindow) {
    theWindow = new WindowScanTimer(host);  // deletes itself when closed
    theWindow->setAttribute(Qt::WA_DeleteOnClose);
  }
  theWindow->show();
  theWindow->raise();
  theWindow->activateWindow();
  return *theWindow;
}

WindowScanTimer* WindowScanTimer::instance() { return theWindow.data(); }

void WindowScanTimer::closeInstance() {
  if (theWindow) theWindow->close();
}

WindowScanTimer::WindowScanTimer(scanWindowsHost& host, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      host(host) {
  setWindowTitle(QStringLiteral("Scan Timer"));

  forceScan_chk = new QCheckBox(QStringLiteral("Scan network every"));
  timeLength_txt = new editFieldUndoableKeyChecker;
  timeLength_txt->setMultiLine(false);
  timeLength_txt->init(false, QStringLiteral("0123456789"));
  timeLength_txt->setEnabled(false);
  timeUnit_popUp = new QComboBox;
  timeUnit_popUp->addItems(
      {QStringLiteral("minutes"), QStringLiteral("hours"), QStringLiteral("days")});
  timeUnit_popUp->setEnabled(false);
  set_but = new QPushButton(QStringLiteral("Begin"));
  set_but->setEnabled(false);

  auto* layout = new anchorLayout(this, QSize(454, 84));
  layout->add(forceScan_chk, {16, 31, 150, 22});
  layout->add(timeLength_txt, {170, 30, 70, 24});
  layout->add(timeUnit_popUp, {248, 30, 100, 24});
  layout->add(set_but, {362, 30, 80, 24});
  layout->setSizeConstraint(QLayout::SetFixedSize);

  setTabOrder(forceScan_chk, timeLength_txt);
  setTabOrder(timeLength_txt, timeUnit_popUp);
  setTabOrder(timeUnit_popUp, set_but);

  // clicked, not toggled: setChecked in Event_Open must not run this handler, which can write to
  // the store.
  connect(forceScan_chk, &QCheckBox::clicked, this,
          betaStuff::guardedSlot([this] { forceScan_chk_Action(); }));
  connect(timeLength_txt, &QTextEdit::textChanged, this,
          betaStuff::guardedSlot([this] { timeLength_txt_TextChange(); }));
  connect(timeUnit_popUp, &QComboBox::currentIndexChanged, this,
          betaStuff::guardedSlot([this] { timeUnit_popUp_Change(); }));
  connect(set_but, &QPushButton::clicked, this,
          betaStuff::guardedSlot([this] { set_but_Action(); }));
  Event_Open();
}

void WindowScanTimer::Event_Open() {
  // setText and setCurrentIndex raise the same signals as the user's edits; without the flag,
  // loading would enable Begin.
  inOpen = true;
  int32_t length = 0;
  int32_t unit = 0;
  if (host.scanSchedule(length, unit)) {
    timeLength_txt->setText(stringUtilities::integerToString(length));
    // A unit the pop-up has no item for (only a hand-edited file holds one) shows as minutes.
    timeUnit_popUp->setCurrentIndex(unit >= 0 && unit < timeUnit_popUp->count() ? unit : 0);
    timeLength_txt->setEnabled(true);
    timeUnit_popUp->setEnabled(true);
    forceScan_chk->setChecked(true);
  }
  inOpen = false;
}

// The length is compared as a double, so 99999999999 is refused as too large instead of wrapping.
// The unit is checked before it indexes unitLimits: unit 1 gives 23, so 23 passes and 24 fails.
bool WindowScanTimer::setButtonEnabled() const {
  const double length = stringUtilities::val(timeLength_txt->text());
  const int unit = timeUnit_popUp->currentIndex();
  if (length < 1 || unit < 0 || unit >= static_cast<int>(std::size(unitLimits))) return false;
  return length <= unitLimits[unit];
}

void WindowScanTimer::timeLength_txt_TextChange() {
  if (!inOpen) set_but->setEnabled(setButtonEnabled());
}

void WindowScanTimer::timeUnit_popUp_Change() {
  if (!inOpen) set_but->setEnabled(setButtonEnabled());
}

// Checking the box just opens the fields for editing. Unchecking sends scheduleScan alone, so the
// stored length and unit stay as they were.
void WindowScanTimer::forceScan_chk_Action() {
  const bool on = forceScan_chk->isChecked();
  timeLength_txt->setEnabled(on);
  timeUnit_popUp->setEnabled(on);
  if (on) return;
  set_but->setEnabled(false);
  aHash changes;
  changes.set(QStringLiteral("scheduleScan"), variant(false));
  host.networking().applyChanges(changes);
}

void WindowScanTimer::set_but_Action() {
  // The button is enabled only for a length that may be applied; a click that reaches it
  // otherwise changes nothing.
  if (!setButtonEnabled()) return;
  // One call carries the three keys. For 2 hours they are true, 2 as a double and 1, the pop-up's
  // index.
  aHash changes;
  changes.set(QStringLiteral("scheduleScan"), variant(true));
  changes.set(QStringLiteral("scheduleScanTimelength"),
              variant(stringUtilities::val(timeLength_txt->text())));
  changes.set(QStringLiteral("scheduleScanTimeUnit"),
              variant(static_cast<int32_t>(timeUnit_popUp->currentIndex())));
  host.networking().applyChanges(changes);
}

}  // namespace quillet
