// The notification pane and the send and hang-up sound groups of the preferences window.
#include "core/notifyParams.h"
#include "prefswindow/WIndowPrefs.h"
#include "prefswindow/prefsWindowHost.h"

namespace quillet {

// Connects the sound and notification controls to the pending changes of the window and plays a
// sound when one is picked or its volume moves. Loading a notification type fills the controls
// from one of two records the window holds. An edit then makes that record pending under the
// type's key and writes the new value into it. The send and hang-up groups keep no record: their
// handlers share three helpers that put plain values under separate keys. Two flags,
// settingUpNotification and inSetup, make handlers return early while controls are being loaded,
// so that showing a value is not taken for an edit.
QString WIndowPrefs::getCurrentNotifyPref() {
  switch (notifyType_pop->currentIndex()) {
    case 0:
      return QStringLiteral("notifyAlert");
    case 1:
      return QStringLiteral("notifyMail");
    default:
      return QString();
  }
}

void WIndowPrefs::setupNotification() {
  // Setting the controls below can set off their change handlers. While this flag is up they
  // return before notifyChanged, so nothing becomes pending; it must drop only after the last
  // control is set.
  settingUpNotification = true;
  const int i = notifyType_pop->currentIndex();
  const notifyParams& p = *notify.at(size_t(i == 1 ? 1 : 0));
  setupSoundPopUp(*sound_pop, p.sound);
  sound_chk->setChecked(p.soundActive);
  setSoundEnableds();
  volume_sldr->setValue(p.volume);
  // A continuing message never opens the alert window, whatever the record says; the record's
  // own value is left alone.
  if (i == 1) {
    alert_chk->setChecked(false);
    alert_chk->setEnabled(false);
  } else {
    alert_chk->setChecked(p.alert);
    alert_chk->setEnabled(true);
  }
  icon_chk->setChecked(p.icon);
  open_chk->setChecked(p.open);
  settingUpNotification = false;
}

// Makes the record shown pending and hands it back for the caller to write to. The entry shares
// the object, so a value written after this call is pending as well.
notifyParams& WIndowPrefs::notifyChanged() {
  const int i = notifyType_pop->currentIndex() == 1 ? 1 : 0;
  std::shared_ptr<notifyParams>& p = notify.at(size_t(i));
  // The window's own record, so later edits change what is pending too.
  changes.set(getCurrentNotifyPref(), variant(p));
  return *p;
}

void WIndowPrefs::notifyType_pop_Change() {
  if (inSetup) return;
  setupNotification();
}

void WIndowPrefs::icon_chk_Action() {
  if (settingUpNotification) return;
  notifyChanged().icon = icon_chk->isChecked();
}

void WIndowPrefs::alert_chk_Action() {
  if (settingUpNotification) return;
  notifyChanged().alert = alert_chk->isChecked();
}

void WIndowPrefs::open_chk_Action() {
  if (settingUpNotification) return;
  notifyChanged().open = open_chk->isChecked();
}

void WIndowPrefs::sound_chk_Action() {
  if (settingUpNotification) return;
  notifyChanged().soundActive = sound_chk->isChecked();
  setSoundEnableds();
}

void WIndowPrefs::sound_pop_Change() {
  // The placeholder row names no sound: choosing it keeps the stored name.
  if (settingUpNotification || sound_pop->currentText() == unknownSound) return;
  // The name is stored before setSound runs, since that call may take the placeholder row out of
  // the menu.
  notifyParams& p = notifyChanged();
  p.sound = sound_pop->currentText();
  setSound(*sound_pop, p.volume);
}

void WIndowPrefs::volume_sldr_ValueChanged() {
  if (settingUpNotification) return;
  notifyParams& p = notifyChanged();
  p.volume = volume_sldr->value();
  host.playNamedSound(sound_pop->currentText(), p.volume);
}

// The send and hang-up groups record their own keys, the same way.
void WIndowPrefs::soundBoxAction(const QString& key, QCheckBox& box,
                                 void (WIndowPrefs::*enable)()) {
  if (inSetup) return;
  changes.set(key, box.isChecked());
  (this->*enable)();
}

void WIndowPrefs::soundMenuChange(const QString& key, QComboBox& menu, QSlider& slider) {
  // Choosing the placeholder row neither records a name nor plays anything.
  if (inSetup || menu.currentText() == unknownSound) return;
  changes.set(key, menu.currentText());
  setSound(menu, slider.value());
}

void WIndowPrefs::soundVolumeChange(const QString& key, QComboBox& menu, QSlider& slider) {
  if (inSetup) return;
  changes.set(key, int32_t(slider.value()));
  host.playNamedSound(menu.currentText(), slider.value());
}

void WIndowPrefs::sendSound_chk_Action() {
  soundBoxAction(QStringLiteral("sendSoundActive"), *sendSound_chk,
                 &WIndowPrefs::setSendSoundEnableds);
}

void WIndowPrefs::sendSound_pop_Change() {
  soundMenuChange(QStringLiteral("sendSound"), *sendSound_pop, *sendVol_sldr);
}

void WIndowPrefs::sendVol_sldr_ValueChanged() {
  soundVolumeChange(QStringLiteral("sendSoundVolume"), *sendSound_pop, *sendVol_sldr);
}

void WIndowPrefs::hangupSound_chk_Action() {
  soundBoxAction(QStringLiteral("hangupSoundActive"), *hangupSound_chk,
                 &WIndowPrefs::setHangUpSoundEnableds);
}

void WIndowPrefs::hangupSound_pop_Change() {
  soundMenuChange(QStringLiteral("hangupSound"), *hangupSound_pop, *hangupVol_sldr);
}

void WIndowPrefs::hangupVol_sldr_ValueChanged() {
  soundVolumeChange(QStringLiteral("hangupSoundVolume"), *hangupSound_pop, *hangupVol_sldr);
}

// The check box is left out of the group, so a group that is switched off can be switched on
// again.
void WIndowPrefs::enableSoundGroup(bool on, QWidget* menu, QWidget* slider,
                                   std::initializer_list<QLabel*> labels) {
  menu->setEnabled(on);
  slider->setEnabled(on);
  for (QLabel* l : labels) l->setEnabled(on);
}

void WIndowPrefs::setSoundEnableds() {
  enableSoundGroup(sound_chk->isChecked(), sound_pop, volume_sldr,
                   {volume_txt, volume1_txt, volume2_txt});
}

void WIndowPrefs::setSendSoundEnableds() {
  enableSoundGroup(sendSound_chk->isChecked(), sendSound_pop, sendVol_sldr,
                   {sendVol_txt, sendVol1_txt, sendVol2_txt});
}

void WIndowPrefs::setHangUpSoundEnableds() {
  enableSoundGroup(hangupSound_chk->isChecked(), hangupSound_pop, hangupVol_sldr,
                   {hangupVol_txt, hangupVol1_txt, hangupVol2_txt});
}

void WIndowPrefs::setupSoundPopUp(QComboBox& menu, const QString& sound) {
  // A placeholder left from the sound shown before goes first, so the menu holds at most one, at
  // row 0.
  if (menu.count() > 0 && menu.itemText(0) == unknownSound) menu.removeItem(0);
  for (int row = 0; row < menu.count(); ++row) {
    // Case does not matter: a stored "basso" selects the row "Basso".
    if (menu.itemText(row).compare(sound, Qt::CaseInsensitive) == 0) {
      menu.setCurrentIndex(row);
      return;
    }
  }
  // No row matched, which includes an empty menu, so the placeholder stands in for the stored
  // name.
  menu.insertItem(0, unknownSound);
  menu.setCurrentIndex(0);
}

void WIndowPrefs::setSound(QComboBox& menu, int32_t volume) {
  // Played first, while the current row is still the one chosen.
  host.playNamedSound(menu.currentText(), volume);
  if (menu.count() == 0 || menu.itemText(0) != unknownSound) return;
  // Read before the removal shifts the rows: with the placeholder at 0 and the choice at 3, the
  // choice ends at 2. The handlers that call this return early on the placeholder, so it is not
  // the row chosen here.
  const int chosen = menu.currentIndex();
  menu.removeItem(0);
  // The sound just chosen stays selected, one row up.
  menu.setCurrentIndex(chosen - 1);
}

}  // namespace quillet
