#pragma once
// The preferences window: six tabs (Notification, Sending, Archive, Text Styles, Color, Misc)
// over the main settings store. Nothing reaches the store while the user works: every edit is
// collected in `changes` as a key and its new value, and OK hands the whole collection to the
// store's applyChanges, which tells each key's clients and saves the file once. Cancel and the
// close box drop it.
//
// Settings that are records (the two notifications, the six text styles, the launch-at-login
// state) are edited in the window's own copies, never in the store's objects, and a copy enters
// `changes` as that very object: a later edit of the same record changes what is pending too.
//
// While `setup` loads values into the controls, `inSetup` is raised and the handlers record
// nothing; the notification pane's six handlers test `settingUpNotification` instead. Handlers
// are wired to the controls' user signals and keep their names, so tests call them as the
// controls would.
//
// There is at most one window at a time: instance() gives the open one, with whatever is pending
// in it, or makes a new one loaded from the store. Closing it ends it (it deletes itself).
// Main thread only; the host outlives the window.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "core/aHash.h"
#include "core/color.h"
#include "widgets/winStateWindow.h"

namespace quillet {

class TextAttributes;
class editFieldUndoable;
class editFieldUndoableKeyChecker;
class notifyParams;
class prefsWindowHost;
class startupItemsState;

class WIndowPrefs : public winStateWindow {
 public:
  // The tabs, in the panel's order.
  enum tab { notificationTab, sendingTab, archiveTab, textStylesTab, colorTab, miscTab };

  // The open window, or a new one over `host` (made hidden; openToGroup shows it).
  static WIndowPrefs& instance(prefsWindowHost& host);
  // The open window; null when there is none.
  static WIndowPrefs* current();

  explicit WIndowPrefs(prefsWindowHost& host);
  ~WIndowPrefs() override;

  // Shows tab `tab` (0 to 5) and the window, in front. Pending edits stay.
  void openToGroup(int32_t tab);

  // --- the frame ------------------------------------------------------------------------------
  void ok_but_Action();
  void cancel_but_Action();
  // Ctrl+Shift+S toggles "reloadSounds" (pending like any edit); true when handled.
  bool Event_KeyDown(const QString& key, Qt::KeyboardModifiers held);
  void Timer1_Action();

  // --- loading and Factory Defaults -----------------------------------------------------------
  // Shows the settings of `source` in every control and makes new working copies of its records.
  // Records nothing.
  void setup(hash& source);
  // Alt held: every key's factory value becomes pending (but "identityPass", which the identity
  // file needs); else only the keys of the tab shown. Writes nothing to the store.
  void factory_but_Action();
  // The keys a one-tab reset of `tab` makes pending, in order.
  QStringList tabResetKeys(int tab);

  // --- notification and sound panes -----------------------------------------------------------
  void notifyType_pop_Change();
  void icon_chk_Action();
  void alert_chk_Action();
  void open_chk_Action();
  void sound_chk_Action();
  void sound_pop_Change();
  void volume_sldr_ValueChanged();
  void sendSound_chk_Action();
  void sendSound_pop_Change();
  void sendVol_sldr_ValueChanged();
  void hangupSound_chk_Action();
  void hangupSound_pop_Change();
  void hangupVol_sldr_ValueChanged();
  void setupNotification();
  // "notifyAlert" for "New Messages", "notifyMail" for "Continuing Messages".
  QString getCurrentNotifyPref();
  // Puts the record shown under its key into `changes` and returns it for editing.
  notifyParams& notifyChanged();
  void setSoundEnableds();
  void setSendSoundEnableds();
  void setHangUpSoundEnableds();
  // Selects `sound` (letter case ignored), or a first row "<unknown sound>" when the menu lacks
  // it.
  void setupSoundPopUp(QComboBox& menu, const QString& sound);
  // Plays the chosen sound and drops the "<unknown sound>" row.
  void setSound(QComboBox& menu, int32_t volume);
  static const QString unknownSound;

  // --- text styles and colours ----------------------------------------------------------------
  void textStyleSelect_pop_Change();
  void textFont_pop_Change();
  void TextSize_txt_TextChange();
  void bold_chk_Action();
  void italic_chk_Action();
  void PushButton1_Action();
  void PushButton2_Action();
  void PushButton3_Action();
  void setColor(TextAttributes& style, const QString& key, editFieldUndoable& field);
  void setupTextStyle(int index);
  // "styleMessageText", "styleMessageList" or "styleDestList" as chosen in the pop-up.
  QString getCurrentTextStylePref();

  // --- single options -------------------------------------------------------------------------
  void autoSpell_chk_Action();
  void selectAll_chk_Action();
  void returnSends_rdb_Action();
  void notReturnSends_rdb_Action();
  void showWindowArchivesNotes_chk_Action();
  void archiveOnHangup_chk_Action();
  void confirmDelete_chk_Action();
  void trashOptions_pop_Change();
  void copyWithStyle_chk_Action();
  void sortDests_chk_Action();
  void quitConfirm_chk_Action();
  void funnies_chk_Action();
  void launch_chk_Action();
  void launchbackground_chk_Action();
  // The trash pop-up's items and the hours stored for them; 0 ("No trash folder") for anything
  // the table lacks.
  static int32_t mailOptionMenuItemToPref(int32_t menuItem);
  static int32_t mailOptionPrefToMenuItem(int32_t hours);

  // The colour picker (QColorDialog, starting on black): true with `chosen` set when the user
  // confirmed. Tests put their own in place.
  std::function<bool(color& chosen)> colorPicker;
  // The keys held now; tests put their own in place.
  std::function<Qt::KeyboardModifiers()> keyboardState;

  // The edits waiting for OK.
  aHash changes;
  // Working copies: [0] "notifyAlert", [1] "notifyMail"; [0] "styleMessageText",
  // [1] "styleMessageList", [2] "styleDestList".
  std::vector<std::shared_ptr<notifyParams>> notify;
  std::vector<std::shared_ptr<TextAttributes>> textStyles;
  std::shared_ptr<TextAttributes> headerStyle, spellStyle, weblinkStyle;
  std::shared_ptr<startupItemsState> startupState;
  bool reloadSounds = false;
  bool inSetup = false;
  bool settingUpNotification = false;

  // The controls, named as the handlers are.
  QTabWidget* TabPanel1;
  QPushButton *factory_but, *cancel_but, *ok_but;
  QTimer Timer1;
  // Notification
  QComboBox* notifyType_pop;
  QCheckBox *icon_chk, *alert_chk, *open_chk, *sound_chk;
  QComboBox* sound_pop;
  QSlider* volume_sldr;
  QLabel *volume_txt, *volume1_txt, *volume2_txt;
  QCheckBox* hangupSound_chk;
  QComboBox* hangupSound_pop;
  QSlider* hangupVol_sldr;
  QLabel *hangupVol_txt, *hangupVol1_txt, *hangupVol2_txt;
  // Sending
  QCheckBox* sendSound_chk;
  QComboBox* sendSound_pop;
  QSlider* sendVol_sldr;
  QLabel *sendVol_txt, *sendVol1_txt, *sendVol2_txt;
  QCheckBox *autoSpell_chk, *selectAll_chk;
  QRadioButton *returnSends_rdb, *notReturnSends_rdb;
  // Archive
  QCheckBox *showWindowArchivesNotes_chk, *archiveOnHangup_chk, *confirmDelete_chk;
  QComboBox* trashOptions_pop;
  // Text Styles
  QComboBox *textStyleSelect_pop, *textFont_pop;
  editFieldUndoableKeyChecker* TextSize_txt;
  QCheckBox *bold_chk, *italic_chk;
  editFieldUndoable* sampleText;
  QCheckBox* copyWithStyle_chk;
  // Color
  editFieldUndoable *header_txt, *spell_txt, *weblink_txt;
  QPushButton *PushButton1, *PushButton2, *PushButton3;
  // Misc
  QCheckBox *sortDests_chk, *quitConfirm_chk, *funnies_chk, *launch_chk, *launchbackground_chk;
  QCheckBox *systemTray_chk, *minimize_chk;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void buildNotificationTab();
  void buildSendingTab();
  void buildArchiveTab();
  void buildTextStylesTab();
  void buildColorTab();
  void buildMiscTab();
  void wire();
  void Event_Open();
  void Event_Close();
  // The style chosen in textStyleSelect_pop; null for no choice.
  TextAttributes* currentTextStyle();
  // Records the style shown under its key and shows it in the sample.
  void textStyleChanged(TextAttributes& style);
  // The three sound groups' enabling: the pop-up, the slider and its labels follow the box.
  void enableSoundGroup(bool on, QWidget* menu, QWidget* slider, std::initializer_list<QLabel*>);
  void soundBoxAction(const QString& key, QCheckBox& box, void (WIndowPrefs::*enable)());
  void soundMenuChange(const QString& key, QComboBox& menu, QSlider& slider);
  void soundVolumeChange(const QString& key, QComboBox& menu, QSlider& slider);

  prefsWindowHost& host;
  static QPointer<WIndowPrefs> theWindow;
};

}  // namespace quillet
