// The preferences window over a real settings store in a temporary folder, offscreen. Set
// QUILLET_SHOTS to a folder to keep a picture of each tab there.
#include <gtest/gtest.h>

#include <QDir>
#include <QFont>
#include <QFontInfo>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "core/SystemAlerts.h"
#include "core/TextAttributes.h"
#include "core/ZQprefs.h"
#include "core/notifyParams.h"
#include "core/startupItemsState.h"
#include "core/testSettingsRecords.h"
#include "core/ui/clippedTexts.h"
#include "core/ui/uiTestApp.h"
#include "editing/editFieldUndoableKeyChecker.h"
#include "prefswindow/WIndowPrefs.h"
#include "prefswindow/prefsWindowHost.h"

namespace quillet {
namespace {

// The main settings, counting the saves of their file.
class countingPrefs : public ZQprefs {
 public:
  using ZQprefs::ZQprefs;
  // Counts the call and still writes the file, so a test can check both the number of saves and
  // what the store holds.
  void save() override {
    ++saves;
    ZQprefs::save();
  }
  int saves = 0;
};

// Every notification of the keys it listens to, as "key=value" (records by their text form).
class recordingClient : public prefsClient {
 public:
  void prefChanged(const QString& key, const variant& newValue, const variant&) override {
    // A plain value has no object and falls back to its text, which gives entries such as
    // "sortlast=True" or "quitOptions=1".
    const auto record = newValue.toObject();
    heard << key + "=" + (record ? record->serialize() : newValue.toString());
  }
  QStringList heard;
};

// Stands in for the application around the window: real settings in the given folder, a fixed list
// of sounds, and a log of what was played and which tab was reported last.
class fakeHost : public prefsWindowHost {
 public:
  explicit fakeHost(const QString& folder)
      : store(folder),
        states(folder, nullptr, QStringLiteral("window states"), QStringLiteral("Preferences"),
               QString()) {}
  ZQprefs& prefs() override { return store; }
  preferences& winStates() override { return states; }
  void fillSoundMenu(QComboBox& menu) override {
    QStringList names = sounds;
    // Sorting puts "Basso" at row 0, and the notification test relies on that once the placeholder
    // row is gone.
    names.sort(Qt::CaseInsensitive);
    menu.addItems(names);
  }
  // As the sound table: an unknown name plays nothing.
  void playNamedSound(const QString& name, int32_t volume) override {
    // An entry joins name and volume, as in "Basso@70". The name is matched without regard to
    // case, and an unlisted one leaves no entry.
    if (sounds.contains(name, Qt::CaseInsensitive)) played << name + "@" + QString::number(volume);
  }
  bool funnyFileExists() override { return funnies; }
  // Stays -1 until the window reports a tab, so a test can tell that closing it did so.
  void setCurrentPrefGroup(int32_t tab) override { group = tab; }

  countingPrefs store;
  preferences states;
  QStringList sounds = {"Quillet New", "Quillet Continue", "Quillet Send", "Quillet Hang Up",
                        "Basso"};
  QStringList played;
  bool funnies = true;
  int32_t group = -1;
};

// Gives each test a fresh folder, store and host, and catches alerts as text so that none waits
// for a click.
class WIndowPrefsTest : public ::testing::Test {
 protected:
  WIndowPrefsTest() {
    uiTestApp();
    previousPresenter =
        SystemAlerts::setAlertPresenter([this](const SystemAlerts::alertRequest& r) {
          // The message is kept for the test to compare, and 1 is returned as the answer to the
          // alert.
          alerts << r.message;
          return 1;
        });
  }
  ~WIndowPrefsTest() override {
    // The body of a destructor runs before the members are destroyed, so a window still open goes
    // while the host it refers to exists. When no window is left the pointer is null and the
    // delete does nothing.
    delete WIndowPrefs::current();
    SystemAlerts::setAlertPresenter(previousPresenter);
  }

  // Opens the window at `tab`, as the Preferences command does, and listens to `keys`.
  WIndowPrefs& open(int tab = 0) {
    WIndowPrefs& w = WIndowPrefs::instance(host);
    // Reads the member at the time of the call, so a test can press or release Alt after the
    // window is open by setting held.
    w.keyboardState = [this] { return held; };
    // Counts each opening. With pick empty it returns false and leaves the colour alone, as a
    // cancelled picker would.
    w.colorPicker = [this](color& chosen) {
      ++pickerOpened;
      if (!pick) return false;
      chosen = *pick;
      return true;
    };
    w.openToGroup(tab);
    return w;
  }
  void listen(const QStringList& keys) {
    // The one client is registered under each key, so heard holds the notifications of all of them
    // in the order they arrive.
    for (const QString& key : keys) host.store.registerPrefClient(client, key);
  }
  // Lets a closed window go as the event loop would.
  static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
  static void choose(QComboBox* menu, int item) {
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the
    // signal is sent by hand. It goes out even when the row was current already, which lets a test
    // choose the same row twice.
    menu->setCurrentIndex(item);
    emit menu->activated(item);
  }
  // The keys come in the order they first became pending, and the tests compare that order too.
  // Changing a pending key again does not move it.
  QStringList pendingKeys(WIndowPrefs& w) {
    QStringList keys;
    w.changes.keysAsStringList(keys);
    return keys;
  }

  testSettingsRecords records;
  // Must stay above host, which is built from its path. Members are destroyed in reverse order, so
  // the store goes before its folder is removed.
  QTemporaryDir dir;
  fakeHost host{dir.path()};
  recordingClient client;
  Qt::KeyboardModifiers held = Qt::NoModifier;
  // The colour the picker hands back; empty means that the user cancels.
  std::optional<color> pick;
  int pickerOpened = 0;
  QStringList alerts;
  SystemAlerts::alertPresenter previousPresenter;
};

TEST_F(WIndowPrefsTest, okAppliesEveryPendingEditOnceAndSavesOnce) {
  // showFunnies is never edited here. It is listened to so that OK writing an untouched key would
  // show up in heard.
  listen({"sortlast", "quitOptions", "sendSoundVolume", "showFunnies"});
  WIndowPrefs& w = open(WIndowPrefs::miscTab);
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.TabPanel1->currentIndex(), WIndowPrefs::miscTab);
  EXPECT_EQ(w.changes.len(), 0);  // loading the controls records nothing
  EXPECT_TRUE(w.quitConfirm_chk->isChecked());

  w.sortDests_chk->click();
  w.quitConfirm_chk->click();  // 2, then back to 1: one pending value, the last
  w.quitConfirm_chk->click();
  w.sendVol_sldr->setValue(40);  // as when the thumb is let go
  EXPECT_EQ(host.played, QStringList({"Quillet Send@40"}));
  EXPECT_EQ(pendingKeys(w), QStringList({"sortlast", "quitOptions", "sendSoundVolume"}));
  EXPECT_TRUE(client.heard.isEmpty());  // nothing reaches the store before OK
  EXPECT_FALSE(host.store.get("sortlast").toBool());

  // Set to zero just before OK, so only the saves that OK causes are counted.
  host.store.saves = 0;
  // Turns null when the window is destroyed. It is taken before the click because w is a dangling
  // reference once the window has gone.
  QPointer<WIndowPrefs> window(&w);
  w.ok_but->click();
  EXPECT_EQ(host.store.saves, 1);
  EXPECT_EQ(client.heard, QStringList({"sortlast=True", "quitOptions=1", "sendSoundVolume=40"}));
  EXPECT_TRUE(host.store.get("sortlast").toBool());
  EXPECT_EQ(host.group, WIndowPrefs::miscTab);  // the next opening starts here
  // Closing only schedules the deletion, so the pointer is checked after the deferred deletes have
  // run.
  settle();
  EXPECT_TRUE(window.isNull());
  EXPECT_EQ(WIndowPrefs::current(), nullptr);

  // OK on a window left untouched still writes the file once and tells nobody.
  client.heard.clear();
  host.store.saves = 0;
  open().ok_but_Action();
  EXPECT_EQ(host.store.saves, 1);
  EXPECT_TRUE(client.heard.isEmpty());
}

TEST_F(WIndowPrefsTest, cancelDropsEveryEditAndTheNextWindowShowsTheStore) {
  // logLevel belongs to no tab's reset; it is here because the reset with Alt held makes such keys
  // pending too.
  listen({"autoSpell", "styleMessageText", "trashOptions", "startupState", "logLevel"});
  WIndowPrefs& w = open(WIndowPrefs::sendingTab);
  w.autoSpell_chk->click();
  w.bold_chk->click();
  w.launch_chk->click();
  choose(w.trashOptions_pop, 2);
  // With Alt held the factory button resets the keys of all tabs and more, not just those of the
  // tab in front.
  held = Qt::AltModifier;
  w.factory_but->click();
  // A single tab resets at most six keys in the table further down, so more than 30 can only come
  // from the full reset.
  EXPECT_GT(w.changes.len(), 30);
  host.store.saves = 0;
  QPointer<WIndowPrefs> window(&w);
  w.cancel_but->click();
  settle();
  EXPECT_TRUE(window.isNull());
  EXPECT_EQ(host.store.saves, 0);
  EXPECT_TRUE(client.heard.isEmpty());
  EXPECT_EQ(host.group, WIndowPrefs::sendingTab);

  held = Qt::NoModifier;
  // Opens at the tab that Cancel reported to the host, as the next Preferences command would.
  WIndowPrefs& again = open(host.group);
  EXPECT_NE(&again, window.data());
  EXPECT_EQ(again.changes.len(), 0);
  EXPECT_TRUE(again.autoSpell_chk->isChecked());
  EXPECT_FALSE(again.bold_chk->isChecked());
  EXPECT_TRUE(again.launch_chk->isChecked());
  EXPECT_EQ(again.trashOptions_pop->currentText(), "Delete after one month");
  EXPECT_FALSE(host.store.get("styleMessageText").as<TextAttributes>()->bold);
}

// One row of the reset table: the tab in front, the rows chosen in the two pop-ups, and the keys
// one press must make pending, in order.
struct resetCase {
  int tab;
  int notifyItem;  // chosen in the notification pop-up
  int styleItem;   // chosen in the text-style pop-up
  QStringList keys;
  // GoogleTest finds this function by its name and uses it to describe the case when it fails.
  friend void PrintTo(const resetCase& c, std::ostream* os) {
    *os << "tab " << c.tab << " " << c.keys.join(",").toStdString();
  }
};

class WIndowPrefsReset : public WIndowPrefsTest, public ::testing::WithParamInterface<resetCase> {};

// Every key of the main settings holds something other than its factory value; one press makes
// the factory value of exactly the tab's keys pending, and nothing else.
TEST_P(WIndowPrefsReset, oneTabResetMakesExactlyItsKeysPending) {
  const resetCase c = GetParam();
  // Two sets are fetched because the loop edits the records of seeds in place, while defaults has
  // to keep the factory values for the comparison at the end.
  aHash seeds, defaults;
  host.store.getDefaults(seeds);
  host.store.getDefaults(defaults);
  for (int32_t i = 0; i < seeds.len(); ++i) {
    QString key;
    variant value;
    seeds.nthPair(i, key, value);
    // Each kind of value is moved off its factory value in its own way: a flag is flipped, a
    // number raised by 3 (logLevel goes from 4 to 7), a string lengthened.
    if (value.isBool()) host.store.set(key, !value.toBool());
    if (value.isInt()) host.store.set(key, int32_t(value.toInt() + 3));
    if (value.isString()) host.store.set(key, value.toString() + "x");
    if (auto style = value.as<TextAttributes>()) {
      style->size = 30;
      host.store.set(key, style);
    }
    if (auto n = value.as<notifyParams>()) {
      n->volume = 10;
      host.store.set(key, n);
    }
    if (value.as<startupItemsState>()) host.store.set(key, std::make_shared<startupItemsState>());
  }
  WIndowPrefs& w = open(c.tab);
  // Both pop-ups are set before the press, because the record shown decides which notification or
  // style key the tab resets.
  choose(w.notifyType_pop, c.notifyItem);
  choose(w.textStyleSelect_pop, c.styleItem);
  // Neither opening the window nor switching the pop-ups may count as an edit, or the key lists
  // below would hold extra entries.
  EXPECT_EQ(w.changes.len(), 0);
  w.factory_but->click();
  EXPECT_EQ(pendingKeys(w), c.keys);
  for (const QString& key : c.keys) {
    const variant pending = w.changes.get(key);
    const variant factory = defaults.get(key);
    // Records are compared by their text form, since the pending one is a different object from
    // the one in defaults. Plain values are compared directly.
    if (auto record = factory.toObject())
      EXPECT_EQ(pending.toObject()->serialize(), record->serialize()) << key.toStdString();
    else
      EXPECT_EQ(pending, factory) << key.toStdString();
  }
  // A second press leaves the same.
  w.factory_but->click();
  // Neither a duplicate nor a new key may appear, and the order stays as it was.
  EXPECT_EQ(pendingKeys(w), c.keys);
}

// Tab 0 appears twice and tab 3 three times, once for each record their pop-up can show; the other
// tabs reset the same keys whatever the pop-ups say.
INSTANTIATE_TEST_SUITE_P(
    tabs, WIndowPrefsReset,
    ::testing::Values(
        resetCase{
            0, 0, 0, {"notifyAlert", "hangupSoundActive", "hangupSound", "hangupSoundVolume"}},
        resetCase{0, 1, 0, {"notifyMail", "hangupSoundActive", "hangupSound", "hangupSoundVolume"}},
        resetCase{1,
                  0,
                  0,
                  {"sendSoundActive", "sendSound", "sendSoundVolume", "autoSpell", "returnSends",
                   "selectAllRecipients"}},
        resetCase{2,
                  0,
                  0,
                  {"showWindowArchivesNote", "archiveOnHangup", "confirmDelete", "trashOptions"}},
        resetCase{3, 0, 0, {"styleMessageText", "copyWithStyle"}},
        resetCase{3, 0, 1, {"styleMessageList", "copyWithStyle"}},
        resetCase{3, 0, 2, {"styleDestList", "copyWithStyle"}},
        resetCase{4, 0, 0, {"styleHeader", "styleSpellError", "styleWebLink"}},
        resetCase{5, 0, 0, {"sortlast", "quitOptions", "showFunnies", "startupState"}}));

TEST_F(WIndowPrefsTest, oneTabResetKeepsOtherTabsEditsAndShowsTheFactoryValues) {
  // The store starts away from the factory values, so a control that shows a factory value
  // afterwards must have been changed by the reset.
  host.store.set("trashOptions", int32_t{-2});
  host.store.set("archiveOnHangup", true);
  host.store.set("quitOptions", int32_t{2});
  host.store.set("showFunnies", false);
  host.store.set("startupState", std::make_shared<startupItemsState>(false, false));
  WIndowPrefs& w = open(WIndowPrefs::sendingTab);
  // An edit on the sending tab, made before the archive tab is reset. It has to stay pending and
  // stay shown.
  w.selectAll_chk->click();
  w.TabPanel1->setCurrentIndex(WIndowPrefs::archiveTab);
  w.factory_but->click();
  EXPECT_TRUE(w.changes.get("selectAllRecipients").toBool());
  EXPECT_TRUE(w.selectAll_chk->isChecked());
  EXPECT_EQ(w.trashOptions_pop->currentText(), "Delete after one month");
  EXPECT_FALSE(w.archiveOnHangup_chk->isChecked());
  EXPECT_TRUE(w.confirmDelete_chk->isChecked());
  EXPECT_TRUE(w.showWindowArchivesNotes_chk->isChecked());

  w.TabPanel1->setCurrentIndex(WIndowPrefs::miscTab);
  // The stored pair has launching off, which disables the background box. The reset switches
  // launching on and must enable the box as well as check it.
  EXPECT_FALSE(w.launchbackground_chk->isEnabled());
  w.factory_but->click();
  EXPECT_TRUE(w.quitConfirm_chk->isChecked());
  EXPECT_FALSE(w.funnies_chk->isChecked());
  EXPECT_TRUE(w.launch_chk->isChecked());
  EXPECT_TRUE(w.launchbackground_chk->isEnabled());
  EXPECT_TRUE(w.launchbackground_chk->isChecked());

  w.TabPanel1->setCurrentIndex(WIndowPrefs::sendingTab);
  // Now the sending tab itself is reset, and the edit that survived the other resets gives way to
  // the factory value.
  w.factory_but->click();
  EXPECT_FALSE(w.changes.get("selectAllRecipients").toBool());
  EXPECT_FALSE(w.selectAll_chk->isChecked());
}

TEST_F(WIndowPrefsTest, allKeysResetLeavesTheIdentityPasswordAndResetsUnshownKeys) {
  host.store.set("identityPass", QStringLiteral("this office's own"));
  // This key and the two set below it are in no tab's list of the reset table, so only the full
  // reset can bring them back.
  host.store.set("logLevel", int32_t{6});
  host.store.set("colWwho", int32_t{300});
  host.store.set("reloadSounds", true);
  listen({"logLevel", "identityPass"});
  WIndowPrefs& w = open(WIndowPrefs::colorTab);
  // Made on a tab other than the one in front, to show that the full reset overrides edits
  // wherever they are.
  w.sortDests_chk->click();
  held = Qt::AltModifier;
  // Called directly instead of waiting for the timer. It looks at the modifier keys and sets the
  // button's caption to match.
  w.Timer1_Action();
  EXPECT_EQ(w.factory_but->text(), "Factory Defaults-All");
  w.factory_but->click();
  // The key must be missing from the pending changes altogether: had it been pending with any
  // value, OK would have written it over the stored password.
  EXPECT_FALSE(w.changes.defined("identityPass"));
  EXPECT_FALSE(w.changes.get("sortlast").toBool());  // the pending edit is gone
  EXPECT_FALSE(w.sortDests_chk->isChecked());
  // Letting go of Alt changes the caption back but leaves the pending reset alone, which OK then
  // applies.
  held = Qt::NoModifier;
  w.Timer1_Action();
  EXPECT_EQ(w.factory_but->text(), "Factory Defaults");
  w.ok_but_Action();
  EXPECT_EQ(host.store.get("identityPass").toString(), "this office's own");
  EXPECT_EQ(host.store.get("logLevel").toInt(), 4);
  EXPECT_EQ(host.store.get("colWwho").toInt(), 120);
  EXPECT_FALSE(host.store.get("reloadSounds").toBool());
  // identityPass is listened to as well, so its absence shows that OK never set it.
  EXPECT_EQ(client.heard, QStringList({"logLevel=4"}));
}

TEST_F(WIndowPrefsTest, switchingTheNotificationShownRecordsNothing) {
  // The host knows no sound called "Gone Away", so showing this record brings up the placeholder
  // row.
  auto mail = std::make_shared<notifyParams>(true, false, false, true, "Gone Away", 60);
  host.store.set("notifyMail", mail);
  WIndowPrefs& w = open();
  EXPECT_TRUE(w.alert_chk->isEnabled());
  EXPECT_EQ(w.sound_pop->currentText(), "Quillet New");

  choose(w.notifyType_pop, 1);
  // A continuing message never opens the alert window; its record keeps its value.
  EXPECT_FALSE(w.alert_chk->isChecked());
  EXPECT_FALSE(w.alert_chk->isEnabled());
  EXPECT_EQ(w.sound_pop->itemText(0), WIndowPrefs::unknownSound);
  EXPECT_EQ(w.sound_pop->currentIndex(), 0);
  // A volume change is an edit even while the sound is unknown: the record becomes pending with
  // volume 70 and keeps its sound name.
  w.volume_sldr->setValue(70);  // the unknown sound plays nothing
  EXPECT_TRUE(host.played.isEmpty());
  choose(w.notifyType_pop, 0);
  EXPECT_NE(w.sound_pop->itemText(0), WIndowPrefs::unknownSound);
  choose(w.notifyType_pop, 1);
  choose(w.notifyType_pop, 0);
  EXPECT_EQ(pendingKeys(w), QStringList({"notifyMail"}));  // the volume, not the switches
  // Only the pending list is emptied. The window's record keeps volume 70, which is why the sound
  // chosen further down is played as "Basso@70".
  w.changes.clear();

  choose(w.notifyType_pop, 0);
  choose(w.notifyType_pop, 1);
  EXPECT_EQ(w.changes.len(), 0);

  // An edit records the whole record shown, as the window's own object.
  w.open_chk->click();
  EXPECT_EQ(w.changes.get("notifyMail").toObject(), w.notify[1]);
  // The row is looked up while the placeholder is still at 0, so "Basso" is found at 1. After the
  // choice the placeholder is removed and it moves to 0.
  const int basso = w.sound_pop->findText("Basso");
  choose(w.sound_pop, basso);
  EXPECT_EQ(w.sound_pop->currentText(), "Basso");
  EXPECT_EQ(w.sound_pop->itemText(0), "Basso");  // the placeholder went
  EXPECT_EQ(host.played, QStringList({"Basso@70"}));
  choose(w.notifyType_pop, 0);
  w.icon_chk->click();
  EXPECT_EQ(pendingKeys(w), QStringList({"notifyMail", "notifyAlert"}));
  // Shows the first edited record again, to prove that its edits were kept in the window while the
  // other record was on show.
  choose(w.notifyType_pop, 1);
  EXPECT_TRUE(w.open_chk->isChecked());
  w.ok_but_Action();
  const auto stored = host.store.get("notifyMail").as<notifyParams>();
  EXPECT_TRUE(stored->alert);  // never shown, never changed
  EXPECT_TRUE(stored->open);
  EXPECT_EQ(stored->sound, "Basso");
  EXPECT_EQ(stored->volume, 70);
  EXPECT_FALSE(host.store.get("notifyAlert").as<notifyParams>()->icon);
  EXPECT_NE(stored, mail);  // the store got the window's copy, never its own object edited
  EXPECT_FALSE(mail->open);
}

TEST_F(WIndowPrefsTest, soundGroupsFollowTheirBoxes) {
  WIndowPrefs& w = open(WIndowPrefs::sendingTab);
  EXPECT_TRUE(w.sendSound_pop->isEnabled());
  // The handler records the flag and then disables the group, so the checks below follow from this
  // one click.
  w.sendSound_chk->click();
  EXPECT_EQ(pendingKeys(w), QStringList({"sendSoundActive"}));
  for (QWidget* c : std::initializer_list<QWidget*>{w.sendSound_pop, w.sendVol_sldr, w.sendVol_txt,
                                                    w.sendVol1_txt, w.sendVol2_txt})
    EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
  // This box lies on another tab, but click() works all the same. The change is recorded in the
  // whole notifyAlert record, not under a key of its own.
  w.sound_chk->click();
  EXPECT_FALSE(w.sound_pop->isEnabled());
  EXPECT_FALSE(w.changes.get("notifyAlert").as<notifyParams>()->soundActive);
  EXPECT_TRUE(host.played.isEmpty());  // boxes play nothing
}

TEST_F(WIndowPrefsTest, aStyleEditIsPendingByReference) {
  listen({"styleDestList", "styleMessageText"});
  // The store's own object, kept so that the test can show that no edit reaches it.
  const auto storedStyle = host.store.get("styleDestList").as<TextAttributes>();
  WIndowPrefs& w = open(WIndowPrefs::textStylesTab);
  choose(w.textStyleSelect_pop, 2);
  EXPECT_EQ(w.changes.len(), 0);  // showing a style is no edit of it
  w.bold_chk->click();
  const auto pending = w.changes.get("styleDestList").as<TextAttributes>();
  ASSERT_TRUE(pending);
  // The same object, not an equal one: the pending entry and the window share it, and the edits
  // that follow rely on this.
  EXPECT_EQ(pending, w.textStyles[2]);
  EXPECT_NE(pending, storedStyle);
  // Later edits change what is already pending.
  w.TextSize_txt->setText("14");
  EXPECT_EQ(pending->size, 14);
  EXPECT_TRUE(pending->bold);
  // An empty field counts as size 0, not as a number that failed to parse.
  w.TextSize_txt->setText("");
  EXPECT_EQ(pending->size, 0);
  w.TextSize_txt->setText("18");
  EXPECT_FALSE(storedStyle->bold);
  EXPECT_EQ(storedStyle->size, 11);
  choose(w.textStyleSelect_pop, 0);
  // Going to another style and back loads the fields from the window's copy, so 18 and bold must
  // return although OK has not been pressed.
  choose(w.textStyleSelect_pop, 2);
  EXPECT_EQ(w.TextSize_txt->text(), "18");
  EXPECT_TRUE(w.bold_chk->isChecked());
  EXPECT_EQ(pendingKeys(w), QStringList({"styleDestList"}));
  w.ok_but_Action();
  const auto now = host.store.get("styleDestList").as<TextAttributes>();
  EXPECT_TRUE(now->bold);
  EXPECT_EQ(now->size, 18);
  // The text style handlers never touch this field, so it can only be right if the window's copy
  // carried it over from the stored style.
  EXPECT_EQ(now->boldFlags, storedStyle->boldFlags);
  // styleMessageText was shown but not edited, so only styleDestList may notify.
  EXPECT_EQ(client.heard.size(), 1);
}

TEST_F(WIndowPrefsTest, onlyAnotherFontIsAnEditOfTheStyle) {
  WIndowPrefs& w = open(WIndowPrefs::textStylesTab);
  // The factory styles name a font this system lacks: no row is chosen, the name stays, and
  // the pop-up names the font the text is drawn in instead of showing nothing.
  EXPECT_EQ(w.textFont_pop->currentIndex(), -1);
  // Works out the substitute font the way setupTextStyle does, so the test does not depend on
  // which fonts the system has.
  const QString drawnIn = QFontInfo(QFont("Geneva")).family();
  EXPECT_FALSE(drawnIn.isEmpty());
  EXPECT_EQ(w.textFont_pop->placeholderText(), drawnIn);
  // The steps below need two different fonts to switch between.
  ASSERT_GE(w.textFont_pop->count(), 2);
  const QString first = w.textFont_pop->itemText(0), second = w.textFont_pop->itemText(1);
  choose(w.textFont_pop, 0);
  EXPECT_EQ(w.textStyles[0]->font, first);
  EXPECT_EQ(pendingKeys(w), QStringList({"styleMessageText"}));
  // Empties the list so that choosing the same font again can be seen to add nothing; the handler
  // returns when the name equals the one in the style.
  w.changes.clear();
  choose(w.textFont_pop, 0);
  EXPECT_EQ(w.changes.len(), 0);
  choose(w.textFont_pop, 1);
  EXPECT_EQ(w.textStyles[0]->font, second);
  EXPECT_EQ(w.changes.get("styleMessageText").toObject(), w.textStyles[0]);
  // Without OK the store still holds the factory name, whatever the window's copy says.
  EXPECT_EQ(host.store.get("styleMessageText").as<TextAttributes>()->font, "Geneva");
}

TEST_F(WIndowPrefsTest, theColourPickerRecordsOnlyAConfirmedColour) {
  WIndowPrefs& w = open(WIndowPrefs::colorTab);
  // pick is still empty, so the picker opens and is cancelled; setColor then returns before it
  // touches the style or the pending changes.
  w.PushButton3->click();
  EXPECT_EQ(pickerOpened, 1);
  EXPECT_EQ(w.changes.len(), 0);
  pick = color{10, 20, 30};
  w.PushButton3->click();
  const auto link = w.changes.get("styleWebLink").as<TextAttributes>();
  ASSERT_TRUE(link);
  EXPECT_EQ(link, w.weblinkStyle);
  EXPECT_EQ(link->theColor, (color{10, 20, 30}));
  // Only the colour is replaced; the other attributes of the link style stay as they were.
  EXPECT_TRUE(link->underlined);
  EXPECT_EQ(pendingKeys(w), QStringList({"styleWebLink"}));
}

TEST_F(WIndowPrefsTest, trashChoicesRecordTheirHoursAndWarnOfNoTrash) {
  struct mapping {
    int32_t item, hours;
  };
  // The timed rows are whole days in hours: 168 is 7 times 24, 720 is 30 times 24 and 8760 is 365
  // times 24. Each pair is checked in both directions.
  for (const mapping m :
       {mapping{0, 0}, mapping{1, -1}, mapping{2, 24}, mapping{3, 168}, mapping{4, 720},
        mapping{5, 2160}, mapping{6, 4320}, mapping{7, 8760}, mapping{8, -2}}) {
    EXPECT_EQ(WIndowPrefs::mailOptionMenuItemToPref(m.item), m.hours);
    EXPECT_EQ(WIndowPrefs::mailOptionPrefToMenuItem(m.hours), m.item);
  }
  // Rows past either end of the menu give 0, and hours that no row stands for, such as 48, give
  // row 0.
  EXPECT_EQ(WIndowPrefs::mailOptionMenuItemToPref(9), 0);
  EXPECT_EQ(WIndowPrefs::mailOptionMenuItemToPref(-1), 0);
  EXPECT_EQ(WIndowPrefs::mailOptionPrefToMenuItem(48), 0);

  // A value without a row is shown as row 0. Merely showing that row must not raise the warning
  // that choosing it does.
  host.store.set("trashOptions", int32_t{48});
  WIndowPrefs& w = open(WIndowPrefs::archiveTab);
  EXPECT_EQ(w.trashOptions_pop->currentIndex(), 0);
  EXPECT_TRUE(alerts.isEmpty());
  choose(w.trashOptions_pop, 3);
  EXPECT_EQ(w.changes.get("trashOptions"), variant(int32_t{168}));
  EXPECT_TRUE(alerts.isEmpty());
  choose(w.trashOptions_pop, 0);
  EXPECT_EQ(w.changes.get("trashOptions"), variant(int32_t{0}));
  EXPECT_FALSE(w.changes.get("firstAutoDelete").toBool());
  // Reading a missing key as a flag could give false too, so this check proves that the false was
  // really recorded.
  EXPECT_TRUE(w.changes.defined("firstAutoDelete"));
  EXPECT_EQ(
      alerts,
      QStringList({"Choosing this option will erase any transcripts you have in the trash."}));
}

TEST_F(WIndowPrefsTest, launchBoxesRecordTheWindowsOwnPair) {
  // Set before the window opens, so the box is already disabled when the controls are loaded.
  host.funnies = false;
  WIndowPrefs& w = open(WIndowPrefs::miscTab);
  EXPECT_FALSE(w.funnies_chk->isEnabled());
  w.launch_chk->click();  // off, with the background box still checked
  EXPECT_FALSE(w.launchbackground_chk->isEnabled());
  EXPECT_TRUE(w.launchbackground_chk->isChecked());
  const auto state = w.changes.get("startupState").as<startupItemsState>();
  ASSERT_TRUE(state);
  EXPECT_EQ(*state, startupItemsState(false, true));
  EXPECT_EQ(state, w.startupState);
  // The store still has both flags on: the click changed the window's own pair, not the stored
  // object.
  EXPECT_EQ(*host.store.get("startupState").as<startupItemsState>(), startupItemsState(true, true));
  // The sound-reload key: pending like any edit, with its note each time.
  EXPECT_FALSE(w.Event_KeyDown("s", Qt::ControlModifier));
  // The key works as a toggle and ignores the case of the letter: this press switches the setting
  // on and the next one switches it off again.
  EXPECT_TRUE(w.Event_KeyDown("S", Qt::ControlModifier | Qt::ShiftModifier));
  EXPECT_TRUE(w.changes.get("reloadSounds").toBool());
  EXPECT_TRUE(w.Event_KeyDown("s", Qt::ControlModifier | Qt::ShiftModifier));
  EXPECT_EQ(alerts,
            QStringList({"Special sound setting is active.", "Normal sound setting is active."}));
  EXPECT_FALSE(w.changes.get("reloadSounds").toBool());
  // The keys themselves, wherever the focus is.
  w.activateWindow();
  // Makes the window the active one, so that a child can take the focus when nothing is really on
  // screen.
  QApplication::setActiveWindow(&w);
  w.sampleText->setFocus();
  // Sent to the sample text field, so the window has to get the key even though an edit field has
  // the focus.
  QTest::keyClick(w.sampleText, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(w.changes.get("reloadSounds").toBool());
  // The third press in all that toggles the setting, so it is on again and a third note has been
  // added.
  EXPECT_EQ(alerts.size(), 3);
}

// Each tab cuts off none of its texts; with QUILLET_SHOTS set their pictures are kept.
TEST_F(WIndowPrefsTest, noTabCutsOffItsTexts) {
  WIndowPrefs& w = open();
  const QString shots = qEnvironmentVariable("QUILLET_SHOTS");
  // Each tab is brought to the front in turn, because the check is made on the window as it
  // stands.
  for (int tab = 0; tab < w.TabPanel1->count(); ++tab) {
    w.TabPanel1->setCurrentIndex(tab);
    // Delivers the layout requests still queued, so that the texts are measured at their final
    // sizes.
    QCoreApplication::sendPostedEvents();
    const QStringList faults = clippedTexts(w);
    EXPECT_TRUE(faults.isEmpty()) << "tab " << tab << ": " << faults.join('\n').toStdString();
    // An unset variable reads as an empty string, and then no picture is written.
    if (!shots.isEmpty())
      w.grab().save(QDir(shots).filePath(QStringLiteral("prefs%1.png").arg(tab)));
  }
  // The caption that Alt brings fits as well.
  held = Qt::AltModifier;
  // Puts the longer caption "Factory Defaults-All" on the button, which must fit in the same
  // space.
  w.Timer1_Action();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(clippedTexts(w), QStringList());
}

}  // namespace
}  // namespace quillet
