// The single options of the preferences window: sending, archive, copying and the Misc tab.
#include <array>

#include "core/SystemAlerts.h"
#include "core/startupItemsState.h"
#include "prefswindow/WIndowPrefs.h"

namespace quillet {

namespace {

// The hours stored for each item of the trash pop-up, in item order.
constexpr std::array<int32_t, 9> trashHours = {0, -1, 24, 168, 720, 2160, 4320, 8760, -2};

}  // namespace

// An index of -1 (no row chosen) or of 9 and above fails the range test and gives 0; item 3 gives
// 168.
int32_t WIndowPrefs::mailOptionMenuItemToPref(int32_t menuItem) {
  return menuItem >= 0 && size_t(menuItem) < trashHours.size() ? trashHours[size_t(menuItem)] : 0;
}

int32_t WIndowPrefs::mailOptionPrefToMenuItem(int32_t hours) {
  // The hours in the table are all different, so each item survives the round trip: 168 gives 3
  // again. A repeated value would load as the first item that has it.
  for (size_t i = 0; i < trashHours.size(); ++i)
    if (trashHours[i] == hours) return int32_t(i);
  return 0;
}

void WIndowPrefs::autoSpell_chk_Action() {
  if (!inSetup) changes.set(QStringLiteral("autoSpell"), autoSpell_chk->isChecked());
}

void WIndowPrefs::selectAll_chk_Action() {
  if (!inSetup) changes.set(QStringLiteral("selectAllRecipients"), selectAll_chk->isChecked());
}

// Both radio handlers store a constant under one key instead of reading a button, so the last call
// decides what OK saves.
void WIndowPrefs::returnSends_rdb_Action() {
  if (!inSetup) changes.set(QStringLiteral("returnSends"), true);
}

void WIndowPrefs::notReturnSends_rdb_Action() {
  if (!inSetup) changes.set(QStringLiteral("returnSends"), false);
}

void WIndowPrefs::showWindowArchivesNotes_chk_Action() {
  if (!inSetup)
    changes.set(QStringLiteral("showWindowArchivesNote"), showWindowArchivesNotes_chk->isChecked());
}

void WIndowPrefs::archiveOnHangup_chk_Action() {
  if (!inSetup) changes.set(QStringLiteral("archiveOnHangup"), archiveOnHangup_chk->isChecked());
}

void WIndowPrefs::confirmDelete_chk_Action() {
  if (!inSetup) changes.set(QStringLiteral("confirmDelete"), confirmDelete_chk->isChecked());
}

void WIndowPrefs::trashOptions_pop_Change() {
  if (inSetup) return;
  const int item = trashOptions_pop->currentIndex();
  changes.set(QStringLiteral("trashOptions"), mailOptionMenuItemToPref(item));
  // The alert only informs: 0 is already pending when it appears, and no answer is read from it.
  if (item == 0)
    SystemAlerts::SystemAlert(
        QStringLiteral("Choosing this option will erase any transcripts you have in the trash."));
  // The user has chosen what becomes of old trash: no need to ask before the first deletion.
  changes.set(QStringLiteral("firstAutoDelete"), false);
}

void WIndowPrefs::copyWithStyle_chk_Action() {
  if (!inSetup) changes.set(QStringLiteral("copyWithStyle"), copyWithStyle_chk->isChecked());
}

void WIndowPrefs::sortDests_chk_Action() {
  if (!inSetup) changes.set(QStringLiteral("sortlast"), sortDests_chk->isChecked());
}

// Stores 1 for ticked and 2 for unticked, not a boolean; setup ticks the box for 1 alone.
void WIndowPrefs::quitConfirm_chk_Action() {
  if (!inSetup)
    changes.set(QStringLiteral("quitOptions"), int32_t(quitConfirm_chk->isChecked() ? 1 : 2));
}

void WIndowPrefs::funnies_chk_Action() {
  // The box means the opposite of the setting: ticked stores false, and setup inverts it again on
  // loading.
  if (!inSetup) changes.set(QStringLiteral("showFunnies"), !funnies_chk->isChecked());
}

void WIndowPrefs::launch_chk_Action() {
  if (inSetup) return;
  // Both startup handlers edit this one working record and store it under the same key, so the
  // second edit keeps the first.
  startupState->launch = launch_chk->isChecked();
  changes.set(QStringLiteral("startupState"), variant(startupState));
  // Only the enabling follows the launch box; inBackground keeps its value, so ticking launch
  // again brings the earlier choice back.
  launchbackground_chk->setEnabled(launch_chk->isChecked());
}

void WIndowPrefs::launchbackground_chk_Action() {
  if (inSetup) return;
  startupState->inBackground = launchbackground_chk->isChecked();
  changes.set(QStringLiteral("startupState"), variant(startupState));
}

}  // namespace quillet
