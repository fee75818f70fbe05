/*
 * Turns a menu choice into one absolute moment and shows it by icon and check mark. The
 * constructor installs the default clock and dialog, connects the menu's Change signal to
 * Event_Change, then builds the menu. Each accepted choice settles reminderDelay first, and the
 * mark and icon follow from it.
 */
#include "alerts/reminderBevel.h"

#include "alerts/ZQreminderDelayWindow.h"
#include "alerts/reminderChoices.h"
#include "core/betaStuff.h"
#include "widgets/ConItem.h"

namespace quillet {

reminderBevel::reminderBevel(preferences& theSettings, const QPixmap& clockIcon,
                             const QPixmap& clockonIcon, QWidget* parent)
    : bevelPopUp(parent),
      now([] { return QDateTime::currentDateTime(); }),
      settings(theSettings),
      clock(clockIcon),
      clockon(clockonIcon) {
  customDialog = [this](double& value, QWidget* owner) {
    return ZQreminderDelayWindow::init(value, owner, settings, now);
  };
  connect(this, &bevelPopUp::Change, this,
          betaStuff::guardedSlot([this](HCMenu* chosen) { Event_Change(chosen); }));
  Event_Open();
}

void reminderBevel::Event_Open() {
  setIcon(clock);
  Menu = std::make_shared<HCMenu>();
  for (const QString& text : reminderChoices::texts())
    Menu->Items.push_back(std::make_shared<ConItem>(text));
}

void reminderBevel::Event_Change(HCMenu* menu) {
  // A dismissed menu or an index past the items leaves here, before the reminder is touched or
  // changed is emitted.
  if (!menu || menu->SelectedItem < 0 ||
      menu->SelectedItem >= static_cast<int32_t>(menu->Items.size()))
    return;
  const int position = menu->SelectedItem;
  if (position == reminderChoices::custom) {
    double value = 0;
    // The dialog fills a local value, so a cancel leaves the earlier moment standing.
    if (customDialog && customDialog(value, window())) reminderDelay = value;
  } else if (const auto moment = reminderChoices::reminderFor(position, now())) {
    reminderDelay = *moment;
  }
  // Still 0 when the custom dialog is cancelled with no earlier reminder: mark and icon then stay
  // as they were.
  if (reminderDelay > 0) {
    // The mark follows the last choice, also a cancelled "Custom…" over an earlier reminder.
    Menu->UncheckAll();
    menu->Items[static_cast<size_t>(position)]->Checked = true;
    setIcon(clockon);
  }
  emit changed();
}

void reminderBevel::clearReminder() {
  reminderDelay = 0;
  if (Menu) Menu->UncheckAll();
  setIcon(clock);
  update();
}

}  // namespace quillet
