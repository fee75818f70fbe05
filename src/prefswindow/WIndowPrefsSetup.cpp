// Loading settings into the preferences window, and Factory Defaults.
#include "core/TextAttributes.h"
#include "core/ZQprefs.h"
#include "core/notifyParams.h"
#include "core/startupItemsState.h"
#include "core/ui/textStyling.h"
#include "editing/editFieldUndoable.h"
#include "prefswindow/WIndowPrefs.h"
#include "prefswindow/prefsWindowHost.h"

namespace quillet {

namespace {

// A new copy of the record under `key`, or a new default one when the source lacks it: the
// window never edits an object its source holds.
template <class T>
std::shared_ptr<T> copyOf(hash& source, const QString& key) {
  // When the source is `changes`, the copy is separate from the pending record too: a later edit
  // reaches OK only because its handler puts the copy under the key.
  const auto stored = source.get(key).as<T>();
  return stored ? std::make_shared<T>(*stored) : std::make_shared<T>();
}

}  // namespace

void WIndowPrefs::setup(hash& source) {
  auto get = [&source](const char* key) { return source.get(QString::fromLatin1(key)); };
  inSetup = true;

  notify = {copyOf<notifyParams>(source, QStringLiteral("notifyAlert")),
            copyOf<notifyParams>(source, QStringLiteral("notifyMail"))};
  setupNotification();

  archiveOnHangup_chk->setChecked(get("archiveOnHangup").toBool());
  confirmDelete_chk->setChecked(get("confirmDelete").toBool());
  showWindowArchivesNotes_chk->setChecked(get("showWindowArchivesNote").toBool());
  trashOptions_pop->setCurrentIndex(mailOptionPrefToMenuItem(get("trashOptions").toInt()));
  const bool returnSends = get("returnSends").toBool();
  // Qt does not uncheck the checked button of an exclusive group, so when returnSends is false it
  // is the second call, checking the other button, that makes the switch.
  returnSends_rdb->setChecked(returnSends);
  notReturnSends_rdb->setChecked(!returnSends);

  textStyles = {copyOf<TextAttributes>(source, QStringLiteral("styleMessageText")),
                copyOf<TextAttributes>(source, QStringLiteral("styleMessageList")),
                copyOf<TextAttributes>(source, QStringLiteral("styleDestList"))};
  // The index comes from the pop-up, not from the settings, so a reload keeps the style the user
  // was looking at.
  setupTextStyle(textStyleSelect_pop->currentIndex());
  copyWithStyle_chk->setChecked(get("copyWithStyle").toBool());

  headerStyle = copyOf<TextAttributes>(source, QStringLiteral("styleHeader"));
  spellStyle = copyOf<TextAttributes>(source, QStringLiteral("styleSpellError"));
  weblinkStyle = copyOf<TextAttributes>(source, QStringLiteral("styleWebLink"));
  textStyling::setEditFieldStyle(*headerStyle, *header_txt);
  textStyling::setEditFieldStyle(*spellStyle, *spell_txt);
  textStyling::setEditFieldStyle(*weblinkStyle, *weblink_txt);

  reloadSounds = get("reloadSounds").toBool();

  startupState = copyOf<startupItemsState>(source, QStringLiteral("startupState"));
  launch_chk->setChecked(startupState->launch);
  launchbackground_chk->setEnabled(startupState->launch);
  launchbackground_chk->setChecked(startupState->inBackground);

  quitConfirm_chk->setChecked(get("quitOptions").toInt() == 1);
  sortDests_chk->setChecked(get("sortlast").toBool());
  autoSpell_chk->setChecked(get("autoSpell").toBool());
  selectAll_chk->setChecked(get("selectAllRecipients").toBool());

  // Each sound box is set before the enabling that reads it.
  setupSoundPopUp(*sendSound_pop, get("sendSound").toString());
  sendSound_chk->setChecked(get("sendSoundActive").toBool());
  setSendSoundEnableds();
  sendVol_sldr->setValue(get("sendSoundVolume").toInt());
  setupSoundPopUp(*hangupSound_pop, get("hangupSound").toString());
  hangupSound_chk->setChecked(get("hangupSoundActive").toBool());
  setHangUpSoundEnableds();
  hangupVol_sldr->setValue(get("hangupSoundVolume").toInt());

  funnies_chk->setChecked(!get("showFunnies").toBool());
  // Lowered only after the last control is loaded; a handler called earlier would make loaded
  // values pending as if the user had chosen them.
  inSetup = false;
}

// On the notification and text style tabs the list depends on a pop-up: with "Continuing Messages"
// chosen it starts with "notifyMail", and "notifyAlert" is left out and keeps its value, pending
// or stored.
QStringList WIndowPrefs::tabResetKeys(int tab) {
  QStringList keys;
  switch (tab) {
    case notificationTab:
      keys = {getCurrentNotifyPref(), QStringLiteral("hangupSoundActive"),
              QStringLiteral("hangupSound"), QStringLiteral("hangupSoundVolume")};
      break;
    case sendingTab:
      keys = {QStringLiteral("sendSoundActive"), QStringLiteral("sendSound"),
              QStringLiteral("sendSoundVolume"), QStringLiteral("autoSpell"),
              QStringLiteral("returnSends"),     QStringLiteral("selectAllRecipients")};
      break;
    case archiveTab:
      keys = {QStringLiteral("showWindowArchivesNote"), QStringLiteral("archiveOnHangup"),
              QStringLiteral("confirmDelete"), QStringLiteral("trashOptions")};
      break;
    case textStylesTab:
      keys = {getCurrentTextStylePref(), QStringLiteral("copyWithStyle")};
      break;
    case colorTab:
      keys = {QStringLiteral("styleHeader"), QStringLiteral("styleSpellError"),
              QStringLiteral("styleWebLink")};
      break;
    case miscTab:
      keys = {QStringLiteral("sortlast"), QStringLiteral("quitOptions"),
              QStringLiteral("showFunnies"), QStringLiteral("startupState")};
      break;
    default:
      break;
  }
  // Removes an empty key, in case a pop-up lookup names no record, so that no nameless entry
  // becomes pending.
  keys.removeAll(QString());
  return keys;
}

void WIndowPrefs::factory_but_Action() {
  ZQprefs& prefs = host.prefs();
  // Read at the press itself: the caption only tells what a press would do.
  if (keyboardState() & Qt::AltModifier) {
    // Emptied first, so that an edit to a key without a factory value does not stay pending.
    changes.clear();
    prefs.getDefaults(changes);
    // The identity file is enciphered with this one: its factory value would lock the user out
    // of the name and the password lock.
    changes.delete_(QStringLiteral("identityPass"));
    // `changes` is the source here, and the raised inSetup keeps the handlers from writing to it
    // while it is being read.
    setup(changes);
    return;
  }
  // The defaults go into a separate hash so that only this tab's keys are copied and pending edits
  // on other tabs stay.
  aHash defaults;
  prefs.getDefaults(defaults);
  for (const QString& key : tabResetKeys(TabPanel1->currentIndex()))
    changes.set(key, defaults.get(key));
  // What the controls show: the stored values with the pending ones over them.
  aHash shown;
  QString key;
  variant value;
  // Stored pairs go in first and pending ones second, because the later set wins: a stored
  // hangupSoundVolume of 80 with 40 pending shows 40. In the other order edits would vanish from
  // the controls while still waiting for OK.
  for (int32_t i = 0; i < prefs.len(); ++i) {
    prefs.nthPair(i, key, value);
    shown.set(key, value);
  }
  for (int32_t i = 0; i < changes.len(); ++i) {
    changes.nthPair(i, key, value);
    shown.set(key, value);
  }
  // The merged values are loaded, not the store alone, because setup replaces every working copy:
  // a later edit to a record on another tab then continues from its pending state.
  setup(shown);
}

}  // namespace quillet
