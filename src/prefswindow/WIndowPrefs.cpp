// The frame of the preferences window: its tabs and controls, opening, OK, Cancel, closing, the
// sound-reload key and the Factory Defaults caption.
#include "prefswindow/WIndowPrefs.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShortcut>
#include <QVBoxLayout>
#include <tuple>

#include "core/SystemAlerts.h"
#include "core/TextAttributes.h"
#include "core/ZQprefs.h"
#include "core/betaStuff.h"
#include "core/notifyParams.h"
#include "core/startupItemsState.h"
#include "editing/editFieldUndoableKeyChecker.h"
#include "prefswindow/prefsWindowHost.h"
#include "widgets/anchorLayout.h"

namespace quillet {

// A QPointer goes null by itself when the window is deleted, so after a close `instance` makes a
// new window instead of handing out a dead one.
QPointer<WIndowPrefs> WIndowPrefs::theWindow;
const QString WIndowPrefs::unknownSound = QStringLiteral("<unknown sound>");

namespace {

// The box has no parent yet; it gets one when the layout it is added to is set on a tab's page.
// The object name lets it be found with findChild.
QCheckBox* checkBox(const char* name, const QString& caption) {
  auto* box = new QCheckBox(caption);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

QLabel* label(const char* name, const QString& text) {
  auto* l = new QLabel(text);
  l->setObjectName(QString::fromLatin1(name));
  return l;
}

QComboBox* popUp(const char* name, const QStringList& items = {}) {
  auto* menu = new QComboBox;
  menu->setObjectName(QString::fromLatin1(name));
  menu->addItems(items);
  // Sound and font names can be long; the pop-up must not push the window wider than the screen.
  menu->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // With the policy above, the width follows these 16 characters and not the longest entry.
  // Pop-ups with a few fixed captions set AdjustToContents afterwards instead.
  menu->setMinimumContentsLength(16);
  return menu;
}

// A volume slider: 5 to 100, telling its value when the thumb is let go, not while dragged.
QSlider* volumeSlider(const char* name) {
  auto* slider = new QSlider(Qt::Horizontal);
  slider->setObjectName(QString::fromLatin1(name));
  // The lowest setting is 5, so the slider cannot be drawn down to silence; turning a sound off is
  // left to its check box.
  slider->setRange(5, 100);
  slider->setSingleStep(1);
  slider->setPageStep(20);
  // With tracking off a drag gives one valueChanged, at the release. Dragging from 20 to 80 tells
  // 80 once and none of the values between.
  slider->setTracking(false);
  return slider;
}

// One sound group's pop-up, slider and its "Volume:", soft and "Loud" labels.
std::tuple<QComboBox*, QSlider*, QLabel*, QLabel*, QLabel*> soundGroup(
    const char* menu, const char* slider, const char* caption, const char* soft, const char* loud,
    const QString& softText) {
  // The order here is the contract with the std::tie calls in the tab builders: pop-up, slider,
  // caption, soft, loud. The last three are all QLabel pointers, so a swap would still compile and
  // put the labels in the wrong places.
  return {popUp(menu), volumeSlider(slider), label(caption, QStringLiteral("Volume:")),
          label(soft, softText), label(loud, QStringLiteral("Loud"))};
}

// "Volume:", the slider between "Soft" and "Loud", indented under its check box.
QHBoxLayout* volumeRow(QLabel* caption, QLabel* soft, QSlider* slider, QLabel* loud) {
  auto* row = new QHBoxLayout;
  row->addSpacing(24);
  row->addWidget(caption);
  row->addWidget(soft);
  // The stretch of 1 gives the slider the spare width, while the labels keep theirs.
  row->addWidget(slider, 1);
  row->addWidget(loud);
  return row;
}

// Setting the layout makes the controls in it children of the new page, and addTab gives the page
// to the panel. From then on the window's deletion takes them along, which is why the builders
// make their controls without a parent.
QWidget* page(QTabWidget* panel, const QString& title, QLayout* layout) {
  auto* w = new QWidget;
  w->setLayout(layout);
  panel->addTab(w, title);
  return w;
}

}  // namespace

// `host` matters only when a window has to be made; while one is open the argument is ignored and
// that window is returned. The reference is good only as long as the window lives, and closing it
// ends that.
WIndowPrefs& WIndowPrefs::instance(prefsWindowHost& host) {
  if (!theWindow) theWindow = new WIndowPrefs(host);
  return *theWindow;
}

// Null when no window exists; unlike `instance` it never makes one.
WIndowPrefs* WIndowPrefs::current() { return theWindow.data(); }

// The order matters: the controls must exist before they are laid out, connected in `wire` and
// given their values in Event_Open. `host` is kept by reference and must outlive the window.
WIndowPrefs::WIndowPrefs(prefsWindowHost& host) : host(host) {
  // Closing ends the window's life, so the next one is built afresh from the stored settings. Qt
  // defers the deletion to the event loop, so a handler that calls close() can still return
  // through this object.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Preferences"));
  // Answers false when the user cancels, since the dialog then gives an invalid colour, and leaves
  // `chosen` as it was. The dialog starts from black whatever `chosen` holds. QColor's parts run
  // from 0 to 255, so the casts lose nothing.
  colorPicker = [this](color& chosen) {
    const QColor picked = QColorDialog::getColor(Qt::black, this);
    if (!picked.isValid()) return false;
    chosen = color{uint8_t(picked.red()), uint8_t(picked.green()), uint8_t(picked.blue())};
    return true;
  };
  // Asks the system for the keys held at this moment. The state Qt keeps from the last event could
  // be out of date, because the timer that calls this runs without any key event.
  keyboardState = [] { return QGuiApplication::queryKeyboardModifiers(); };

  TabPanel1 = new QTabWidget;
  TabPanel1->setObjectName(QStringLiteral("TabPanel1"));
  // The order of these calls gives the tab numbers: Notification 0, Sending 1, Archive 2, Text
  // Styles 3, Color 4 and Misc 5. openToGroup takes such a number and Event_Close hands one to the
  // host, so moving a call changes what a kept number means.
  buildNotificationTab();
  buildSendingTab();
  buildArchiveTab();
  buildTextStylesTab();
  buildColorTab();
  buildMiscTab();

  factory_but = new QPushButton(QStringLiteral("Factory Defaults"));
  factory_but->setObjectName(QStringLiteral("factory_but"));
  cancel_but = new QPushButton(QStringLiteral("Cancel"));
  cancel_but->setObjectName(QStringLiteral("cancel_but"));
  ok_but = new QPushButton(QStringLiteral("OK"));
  ok_but->setObjectName(QStringLiteral("ok_but"));
  ok_but->setDefault(true);
  // A button with auto-default on can take the default role from OK when it gets the focus; with
  // it off these two leave that role alone.
  for (QPushButton* b : {factory_but, cancel_but}) b->setAutoDefault(false);

  using L = anchorLayout;
  // The places below are left, top, width and height in a window of 513 by 326. OK ends at 425 +
  // 80 = 505, level with the tab panel's right edge at 8 + 497, which leaves 8 to the border.
  auto* layout = new anchorLayout(this, QSize(513, 326));
  layout->add(TabPanel1, {8, 8, 497, 278}, L::lockAll);
  // Wide enough for "Factory Defaults-All", so the caption changing never moves the button.
  layout->add(factory_but, {10, 294, 150, 22}, L::lockLeft | L::lockBottom);
  layout->add(cancel_but, {339, 294, 80, 22}, L::lockRight | L::lockBottom);
  layout->add(ok_but, {425, 294, 80, 22}, L::lockRight | L::lockBottom);
  // The minimum and the first size are the same, so from here the user can only enlarge the
  // window.
  setMinimumSize(layout->grown(QSize(513, 326)));
  resize(layout->grown(QSize(513, 326)));

  wire();
  // Four looks a second at the keyboard: the caption of the Factory Defaults button follows the
  // Alt key within about a quarter of a second.
  Timer1.setInterval(250);
  QObject::connect(&Timer1, &QTimer::timeout, this,
                   betaStuff::guardedSlot([this] { Timer1_Action(); }));
  Timer1.start();

  Event_Open();
  // Made hidden: openToGroup shows it.
  visibleByDesign = false;
  Constructor(host.winStates(), QStringLiteral("prefs"));
}

WIndowPrefs::~WIndowPrefs() = default;

void WIndowPrefs::buildNotificationTab() {
  notifyType_pop = popUp("notifyType_pop",
                         {QStringLiteral("New Messages"), QStringLiteral("Continuing Messages")});
  // Replaces the policy set by popUp: these captions are short and fixed, so the pop-up can be as
  // wide as its longest one.
  notifyType_pop->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  icon_chk = checkBox("icon_chk", QStringLiteral("Icon"));
  alert_chk = checkBox("alert_chk", QStringLiteral("Alert Box"));
  open_chk = checkBox("open_chk", QStringLiteral("Pop Quillet to front"));
  sound_chk = checkBox("sound_chk", QStringLiteral("Sound"));
  // The object names go in as pop-up, slider, caption, soft, loud, and the members on the left
  // must stand in the same order.
  std::tie(sound_pop, volume_sldr, volume_txt, volume1_txt, volume2_txt) =
      soundGroup("sound_pop", "volume_sldr", "volume_txt", "volume1_txt", "volume2_txt",
                 QStringLiteral("Soft"));
  hangupSound_chk = checkBox("hangupSound_chk", QStringLiteral("Play sound on hang up"));
  std::tie(hangupSound_pop, hangupVol_sldr, hangupVol_txt, hangupVol1_txt, hangupVol2_txt) =
      soundGroup("hangupSound_pop", "hangupVol_sldr", "hangupVol_txt", "hangupVol1_txt",
                 "hangupVol2_txt", QStringLiteral("Soft"));

  // Three columns: captions, check boxes and sound pop-ups. Row 6 holds nothing and is the gap
  // between the message sounds and the hang-up sound, whose box starts in column 0 because it does
  // not belong under "With:".
  auto* grid = new QGridLayout;
  grid->addWidget(label("StaticText6", QStringLiteral("Notify:")), 0, 0, Qt::AlignRight);
  grid->addWidget(notifyType_pop, 0, 1, 1, 2, Qt::AlignLeft);
  grid->addWidget(label("StaticText7", QStringLiteral("With:")), 1, 0, Qt::AlignRight);
  grid->addWidget(icon_chk, 1, 1);
  grid->addWidget(alert_chk, 2, 1);
  grid->addWidget(open_chk, 3, 1);
  grid->addWidget(sound_chk, 4, 1);
  grid->addWidget(sound_pop, 4, 2);
  grid->addLayout(volumeRow(volume_txt, volume1_txt, volume_sldr, volume2_txt), 5, 1, 1, 2);
  grid->setRowMinimumHeight(6, 10);
  grid->addWidget(hangupSound_chk, 7, 0, 1, 2);
  grid->addWidget(hangupSound_pop, 7, 2);
  grid->addLayout(volumeRow(hangupVol_txt, hangupVol1_txt, hangupVol_sldr, hangupVol2_txt), 8, 0, 1,
                  3);
  grid->setColumnStretch(2, 1);
  // Row 9 is empty and takes the spare height, so a taller window leaves the rows above together
  // at the top. The other tabs with unused height end in the same way.
  grid->setRowStretch(9, 1);
  page(TabPanel1, QStringLiteral("Notification"), grid);
}

void WIndowPrefs::buildSendingTab() {
  sendSound_chk = checkBox("sendSound_chk", QStringLiteral("Play sound on send"));
  std::tie(sendSound_pop, sendVol_sldr, sendVol_txt, sendVol1_txt, sendVol2_txt) =
      soundGroup("sendSound_pop", "sendVol_sldr", "sendVol_txt", "sendVol1_txt", "sendVol2_txt",
                 QStringLiteral("soft"));
  autoSpell_chk = checkBox("autoSpell_chk", QStringLiteral("Check spelling automatically"));
  selectAll_chk =
      checkBox("selectAll_chk",
               QStringLiteral("Automatically select all original recipients when replying"));
  returnSends_rdb = new QRadioButton(QStringLiteral("sends messsage"));
  returnSends_rdb->setObjectName(QStringLiteral("returnSends_rdb"));
  // One of the pair is on from the start, because Qt's exclusive buttons allow a state where none
  // has been chosen yet.
  returnSends_rdb->setChecked(true);
  notReturnSends_rdb =
      new QRadioButton(QStringLiteral("enters return into text (cmd-return to send)"));
  notReturnSends_rdb->setObjectName(QStringLiteral("notReturnSends_rdb"));

  auto* grid = new QGridLayout;
  grid->addWidget(sendSound_chk, 0, 0);
  grid->addWidget(sendSound_pop, 0, 1);
  grid->addLayout(volumeRow(sendVol_txt, sendVol1_txt, sendVol_sldr, sendVol2_txt), 1, 0, 1, 2);
  grid->setRowMinimumHeight(2, 10);
  grid->addWidget(autoSpell_chk, 3, 0, 1, 2);
  grid->addWidget(selectAll_chk, 4, 0, 1, 2);
  grid->setRowMinimumHeight(5, 10);
  grid->addWidget(label("StaticText17", QStringLiteral("Return Key:")), 6, 0, 1, 2);
  // Both buttons become children of the same page, and that shared parent is what makes Qt switch
  // one off when the other goes on. Another pair of radio buttons on this page would need a button
  // group of its own.
  auto* radios = new QVBoxLayout;
  // The same indent of 24 that volumeRow gives its labels.
  radios->setContentsMargins(24, 0, 0, 0);
  radios->addWidget(returnSends_rdb);
  radios->addWidget(notReturnSends_rdb);
  grid->addLayout(radios, 7, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(8, 1);
  page(TabPanel1, QStringLiteral("Sending"), grid);
}

void WIndowPrefs::buildArchiveTab() {
  showWindowArchivesNotes_chk = checkBox("showWindowArchivesNotes_chk",
                                         QStringLiteral("Show a naming dialog when archiving"));
  archiveOnHangup_chk =
      checkBox("archiveOnHangup_chk", QStringLiteral("Always archive transcript on hang up"));
  confirmDelete_chk =
      checkBox("confirmDelete_chk", QStringLiteral("Confirm when deleting transcripts"));
  // The entries carry no data of their own, so a choice can be told only by its position or its
  // caption. Adding, moving or rewording an entry changes what code that reads the pop-up gets.
  trashOptions_pop =
      popUp("trashOptions_pop",
            {QStringLiteral("No trash folder"), QStringLiteral("Empty trash when quitting"),
             QStringLiteral("Delete after one day"), QStringLiteral("Delete after one week"),
             QStringLiteral("Delete after one month"), QStringLiteral("Delete after three months"),
             QStringLiteral("Delete after six months"), QStringLiteral("Delete after one year"),
             QStringLiteral("Never delete")});
  trashOptions_pop->setSizeAdjustPolicy(QComboBox::AdjustToContents);

  auto* grid = new QGridLayout;
  grid->addWidget(showWindowArchivesNotes_chk, 0, 0, 1, 2);
  grid->addWidget(archiveOnHangup_chk, 1, 0, 1, 2);
  grid->addWidget(confirmDelete_chk, 2, 0, 1, 2);
  grid->setRowMinimumHeight(3, 10);
  grid->addWidget(label("StaticText9", QStringLiteral("Trash options:")), 4, 0);
  grid->addWidget(trashOptions_pop, 4, 1, Qt::AlignLeft);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(5, 1);
  page(TabPanel1, QStringLiteral("Archive"), grid);
}

void WIndowPrefs::buildTextStylesTab() {
  textStyleSelect_pop =
      popUp("textStyleSelect_pop", {QStringLiteral("Message Body"), QStringLiteral("Archive List"),
                                    QStringLiteral("User List")});
  textStyleSelect_pop->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // Made without entries, and left with popUp's width of 16 characters, because font names can be
  // long.
  textFont_pop = popUp("textFont_pop");
  TextSize_txt = new editFieldUndoableKeyChecker;
  TextSize_txt->setObjectName(QStringLiteral("TextSize_txt"));
  // The field is a text editor by nature, as its textChanged signal from QTextEdit shows, so it
  // has to be told to hold a single line.
  TextSize_txt->setMultiLine(false);
  TextSize_txt->setFixedWidth(48);
  // Digits only, typed or pasted.
  TextSize_txt->init(false, QStringLiteral("0123456789"));
  bold_chk = checkBox("bold_chk", QStringLiteral("Bold"));
  italic_chk = checkBox("italic_chk", QStringLiteral("Italic"));
  sampleText = new editFieldUndoable;
  sampleText->setObjectName(QStringLiteral("sampleText"));
  sampleText->setMultiLine(true);
  // Pasted text leaves its own styling behind, so it cannot bring foreign fonts into the sample.
  sampleText->setAcceptRichText(false);
  sampleText->setText(QStringLiteral("The quick brown fox jumps over the lazy dog"));
  copyWithStyle_chk =
      checkBox("copyWithStyle_chk", QStringLiteral("Copy transcript with text styling"));

  auto* grid = new QGridLayout;
  grid->addWidget(label("StaticText10", QStringLiteral("Text Style For:")), 0, 0, Qt::AlignRight);
  grid->addWidget(textStyleSelect_pop, 0, 1, 1, 3, Qt::AlignLeft);
  grid->addWidget(label("StaticText2", QStringLiteral("Font:")), 1, 0, Qt::AlignRight);
  grid->addWidget(textFont_pop, 1, 1, 1, 3);
  grid->addWidget(label("StaticText3", QStringLiteral("Size:")), 2, 0, Qt::AlignRight);
  grid->addWidget(TextSize_txt, 2, 1);
  grid->addWidget(bold_chk, 2, 2);
  grid->addWidget(italic_chk, 2, 3, Qt::AlignLeft);
  grid->addWidget(sampleText, 3, 0, 1, 4);
  grid->addWidget(copyWithStyle_chk, 4, 0, 1, 4);
  grid->setColumnStretch(3, 1);
  // The sample's row takes the spare height, so enlarging the window shows more of the sample and
  // not an empty strip.
  grid->setRowStretch(3, 1);
  page(TabPanel1, QStringLiteral("Text Styles"), grid);
}

void WIndowPrefs::buildColorTab() {
  auto sample = [](const char* name, const QString& text, bool underlined) {
    auto* field = new editFieldUndoable;
    field->setObjectName(QString::fromLatin1(name));
    field->setMultiLine(false);
    field->setText(text);
    // font() gives a reference that cannot be written through, so a copy is changed and then set.
    field->setReadOnlyField(true);
    QFont font = field->font();
    font.setPointSize(11);
    font.setUnderline(underlined);
    field->setFont(font);
    return field;
  };
  header_txt = sample("header_txt", QStringLiteral("[hangup]"), false);
  spell_txt = sample("spell_txt", QStringLiteral("thees ar mispeld wordz"), true);
  weblink_txt = sample("weblink_txt", QStringLiteral("http://www.example.com/"), true);
  auto setButton = [](const char* name) {
    auto* b = new QPushButton(QStringLiteral("Set…"));
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
  };
  // The names do not tell which colour a button is for; the grid row does: 1 stands beside the
  // system message, 2 beside the misspelled words and 3 beside the web link.
  PushButton1 = setButton("PushButton1");
  PushButton2 = setButton("PushButton2");
  PushButton3 = setButton("PushButton3");

  auto* grid = new QGridLayout;
  grid->addWidget(label("StaticText1", QStringLiteral("System Messages:")), 0, 0, Qt::AlignRight);
  grid->addWidget(header_txt, 0, 1);
  grid->addWidget(PushButton1, 0, 2);
  grid->addWidget(label("StaticText4", QStringLiteral("Misspelled Words:")), 1, 0, Qt::AlignRight);
  grid->addWidget(spell_txt, 1, 1);
  grid->addWidget(PushButton2, 1, 2);
  grid->addWidget(label("StaticText5", QStringLiteral("Web Links:")), 2, 0, Qt::AlignRight);
  grid->addWidget(weblink_txt, 2, 1);
  grid->addWidget(PushButton3, 2, 2);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(3, 1);
  page(TabPanel1, QStringLiteral("Color"), grid);
}

void WIndowPrefs::buildMiscTab() {
  sortDests_chk = checkBox("sortDests_chk", QStringLiteral("Sort user list by last name"));
  quitConfirm_chk = checkBox("quitConfirm_chk", QStringLiteral("Confirm before quitting"));
  funnies_chk = checkBox("funnies_chk", QStringLiteral("Hide funnies from main window"));
  launch_chk = checkBox("launch_chk", QStringLiteral("Launch at system startup"));
  launchbackground_chk = checkBox("launchbackground_chk", QStringLiteral("... in the background"));
  systemTray_chk = checkBox("systemTray_chk", QStringLiteral("Place icon in SystemTray"));
  minimize_chk = checkBox("minimize_chk", QStringLiteral("...minimize to System Tray"));
  // Hidden explicitly, so showing the window does not bring these two back. They still go into the
  // layout below, which gives them a parent to delete them, and a hidden control takes no room
  // there.
  systemTray_chk->setVisible(false);
  minimize_chk->setVisible(false);

  // The launch pair stands apart from the others, the background box indented under its parent.
  auto* column = new QVBoxLayout;
  column->addWidget(sortDests_chk);
  column->addSpacing(5);
  column->addWidget(quitConfirm_chk);
  column->addSpacing(5);
  column->addWidget(funnies_chk);
  column->addSpacing(5);
  column->addWidget(launch_chk);
  auto* indented = new QVBoxLayout;
  indented->setContentsMargins(24, 0, 0, 0);
  indented->addWidget(launchbackground_chk);
  // Shares the indented block with the background box, though its parent box comes after the
  // block; being hidden, it leaves no gap.
  indented->addWidget(minimize_chk);
  column->addLayout(indented);
  column->addWidget(systemTray_chk);
  column->addStretch(1);
  page(TabPanel1, QStringLiteral("Misc"), column);
}

void WIndowPrefs::wire() {
  // User actions only: values the program sets never look like edits.
  auto onClick = [this](QAbstractButton* control, void (WIndowPrefs::*handler)()) {
    // `clicked` comes from a press by mouse or key and not from setChecked, which `toggled` would
    // report as well. The handler is captured by value, since the connection outlives this
    // function, and naming `this` as context ends the connection with the window.
    QObject::connect(control, &QAbstractButton::clicked, this,
                     betaStuff::guardedSlot([this, handler] { (this->*handler)(); }));
  };
  auto onChoice = [this](QComboBox* control, void (WIndowPrefs::*handler)()) {
    // `activated` does not follow setCurrentIndex. It does come when the user picks the entry that
    // is already shown, so a handler must bear being run again for the same choice.
    QObject::connect(control, &QComboBox::activated, this,
                     betaStuff::guardedSlot([this, handler] { (this->*handler)(); }));
  };
  auto onRelease = [this](QSlider* control, void (WIndowPrefs::*handler)()) {
    // Works together with setTracking(false) in volumeSlider: with tracking on, the handler would
    // run at every step of a drag.
    QObject::connect(control, &QSlider::valueChanged, this,
                     betaStuff::guardedSlot([this, handler] { (this->*handler)(); }));
  };
  onChoice(notifyType_pop, &WIndowPrefs::notifyType_pop_Change);
  onClick(icon_chk, &WIndowPrefs::icon_chk_Action);
  onClick(alert_chk, &WIndowPrefs::alert_chk_Action);
  onClick(open_chk, &WIndowPrefs::open_chk_Action);
  onClick(sound_chk, &WIndowPrefs::sound_chk_Action);
  onChoice(sound_pop, &WIndowPrefs::sound_pop_Change);
  onRelease(volume_sldr, &WIndowPrefs::volume_sldr_ValueChanged);
  onClick(hangupSound_chk, &WIndowPrefs::hangupSound_chk_Action);
  onChoice(hangupSound_pop, &WIndowPrefs::hangupSound_pop_Change);
  onRelease(hangupVol_sldr, &WIndowPrefs::hangupVol_sldr_ValueChanged);
  onClick(sendSound_chk, &WIndowPrefs::sendSound_chk_Action);
  onChoice(sendSound_pop, &WIndowPrefs::sendSound_pop_Change);
  onRelease(sendVol_sldr, &WIndowPrefs::sendVol_sldr_ValueChanged);
  onClick(autoSpell_chk, &WIndowPrefs::autoSpell_chk_Action);
  onClick(selectAll_chk, &WIndowPrefs::selectAll_chk_Action);
  onClick(returnSends_rdb, &WIndowPrefs::returnSends_rdb_Action);
  onClick(notReturnSends_rdb, &WIndowPrefs::notReturnSends_rdb_Action);
  onClick(showWindowArchivesNotes_chk, &WIndowPrefs::showWindowArchivesNotes_chk_Action);
  onClick(archiveOnHangup_chk, &WIndowPrefs::archiveOnHangup_chk_Action);
  onClick(confirmDelete_chk, &WIndowPrefs::confirmDelete_chk_Action);
  onChoice(trashOptions_pop, &WIndowPrefs::trashOptions_pop_Change);
  onChoice(textStyleSelect_pop, &WIndowPrefs::textStyleSelect_pop_Change);
  onChoice(textFont_pop, &WIndowPrefs::textFont_pop_Change);
  // This reports every change of the text, not the end of the typing: entering 12 into an empty
  // field calls the handler with "1" and then with "12". The handler has to cope with half-typed
  // sizes and with an empty field.
  QObject::connect(TextSize_txt, &QTextEdit::textChanged, this,
                   betaStuff::guardedSlot([this] { TextSize_txt_TextChange(); }));
  onClick(bold_chk, &WIndowPrefs::bold_chk_Action);
  onClick(italic_chk, &WIndowPrefs::italic_chk_Action);
  onClick(copyWithStyle_chk, &WIndowPrefs::copyWithStyle_chk_Action);
  onClick(PushButton1, &WIndowPrefs::PushButton1_Action);
  onClick(PushButton2, &WIndowPrefs::PushButton2_Action);
  onClick(PushButton3, &WIndowPrefs::PushButton3_Action);
  onClick(sortDests_chk, &WIndowPrefs::sortDests_chk_Action);
  onClick(quitConfirm_chk, &WIndowPrefs::quitConfirm_chk_Action);
  onClick(funnies_chk, &WIndowPrefs::funnies_chk_Action);
  onClick(launch_chk, &WIndowPrefs::launch_chk_Action);
  onClick(launchbackground_chk, &WIndowPrefs::launchbackground_chk_Action);
  onClick(factory_but, &WIndowPrefs::factory_but_Action);
  onClick(cancel_but, &WIndowPrefs::cancel_but_Action);
  onClick(ok_but, &WIndowPrefs::ok_but_Action);
  // The menu-shortcut key is Control here.
  auto* reload = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), this);
  // Passes the key and the two modifiers that Event_KeyDown checks for, so its test holds here.
  // Its answer is not needed, as the shortcut has already used up the key.
  QObject::connect(reload, &QShortcut::activated, this, betaStuff::guardedSlot([this] {
                     Event_KeyDown(QStringLiteral("s"), Qt::ControlModifier | Qt::ShiftModifier);
                   }));
}

// Puts the window in its starting state: no recorded edits, filled menus, stored values in the
// controls. The constructor runs it once for each window; openToGroup does not, so edits in a
// window that is already open survive being brought to the front.
void WIndowPrefs::Event_Open() {
  changes.clear();
  // The menus are filled before setup selects the stored sound in each.
  for (QComboBox* menu : {sound_pop, sendSound_pop, hangupSound_pop}) {
    host.fillSoundMenu(*menu);
    // An empty combo box selects its first entry when it is filled. Without this, a sound that
    // setup does not find in the menu could show up as the first one.
    menu->setCurrentIndex(-1);
  }
  // Without the file the box is greyed out but stays in its place.
  funnies_chk->setEnabled(host.funnyFileExists());
  setup(host.prefs());
}

// `tab` counts from 0 in the order in which the tabs were built; Qt ignores a number outside that
// range and the current tab stays. It is chosen before `show`, so the window appears with the
// right page. `raise` and activateWindow are for a window that is already open behind others.
void WIndowPrefs::openToGroup(int32_t tab) {
  TabPanel1->setCurrentIndex(tab);
  show();
  raise();
  activateWindow();
}

void WIndowPrefs::ok_but_Action() {
  // The recorded changes are handed over before the close, because they belong to the window and
  // go with it.
  host.prefs().applyChanges(changes);
  close();
}

// Leaves `changes` unapplied; it is lost with the window.
void WIndowPrefs::cancel_but_Action() { close(); }

// Runs however the window is closed, by OK, Cancel or its title bar, since all of them pass
// through closeEvent. Closed on the Color tab, it gives the host 4.
void WIndowPrefs::Event_Close() { host.setCurrentPrefGroup(TabPanel1->currentIndex()); }

void WIndowPrefs::closeEvent(QCloseEvent* event) {
  betaStuff::guarded([&] {
    // The tab and the window's state are taken first, while the window still stands as the user
    // left it.
    Event_Close();
    recordState();
    // The window lives on until the event loop deletes it; no tick is wanted in between.
    Timer1.stop();
    winStateWindow::closeEvent(event);
  });
}

// A key gets here only when the control with the focus has not used it. Return and the keypad's
// Enter then act as OK and Escape as Cancel; other keys go on to the base class.
void WIndowPrefs::keyPressEvent(QKeyEvent* event) {
  betaStuff::guarded([&] {
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        ok_but_Action();
        return;
      case Qt::Key_Escape:
        cancel_but_Action();
        return;
      default:
        winStateWindow::keyPressEvent(event);
    }
  });
}

bool WIndowPrefs::Event_KeyDown(const QString& key, Qt::KeyboardModifiers held) {
  // Both modifiers must be held, and further ones do not matter. The case is ignored because a key
  // pressed with Shift may be given as "S". False tells the caller that the key was not taken.
  if (!(held & Qt::ControlModifier) || !(held & Qt::ShiftModifier) ||
      key.compare(QStringLiteral("s"), Qt::CaseInsensitive) != 0)
    return false;
  reloadSounds = !reloadSounds;
  // Recorded like any other edit, so it reaches the stored settings with OK and is dropped with
  // Cancel. A second press sets the same entry again with the opposite value.
  changes.set(QStringLiteral("reloadSounds"), reloadSounds);
  SystemAlerts::SystemAlert(reloadSounds ? QStringLiteral("Special sound setting is active.")
                                         : QStringLiteral("Normal sound setting is active."));
  return true;
}

void WIndowPrefs::Timer1_Action() {
  // Changes the caption only. Setting a text the button already has does nothing in Qt, so the
  // repeated ticks cost no redrawing.
  factory_but->setText((keyboardState() & Qt::AltModifier) ? QStringLiteral("Factory Defaults-All")
                                                           : QStringLiteral("Factory Defaults"));
}

}  // namespace quillet
