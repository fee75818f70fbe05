/*
 * Puts two modes over one list of users and turns the state of the controls into one host call:
 * sendSettings in settings mode, sendControlMailChangeName in rename mode. The mode is read from
 * settings_rdb when needed, not stored. Selection, status and text signals go to enableButtons,
 * which decides when Transmit and Clear can be pressed; a mode switch goes through
 * setSelectionThingers first, which drops the selection. The pop-up loses its title entry once a
 * store is chosen, and setPopUp brings it back after a send or a Clear. Refilling is silent, so
 * its callers must refresh the buttons themselves.
 */
#include "admin/WindowAdmin.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>

#include "admin/adminHost.h"
#include "core/SystemAlerts.h"
#include "core/betaStuff.h"
#include "core/listUtilities.h"
#include "directory/XJdestinationList.h"
#include "editing/editFieldUndoableKeyChecker.h"
#include "mainwindow/XJdestsListBoxHandler.h"
#include "mainwindow/destsListBox.h"
#include "widgets/anchorLayout.h"

namespace quillet {

namespace {

bool sameText(const QString& a, const char* b) {
  return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// The stores whose receivers may merge what they get instead of replacing theirs.
bool mergeable(const QString& choice) {
  return sameText(choice, "AutoReplies") || sameText(choice, "Groups") ||
         sameText(choice, "ZibBacks");
}

// The pop-up spells the last store "User list"; it matches here because sameText ignores case. The
// title entry is in neither group, so setAddReplace leaves the buttons as they are for it.
bool replacedOnly(const QString& choice) {
  return sameText(choice, "Networking") || sameText(choice, "Preferences") ||
         sameText(choice, "User List");
}

// The rectangles in the constructor are measured against this size: Transmit ends at 510 + 85 =
// 595, which leaves 10 of the 605 to its right.
const int kDesignWidth = 605;
const int kDesignHeight = 265;
const int kMaxHeight = 1000;

}  // namespace

// Split at commas, so no entry may contain one. The title must stay first: setPopUp skips index 0
// and storeChosen compares with it.
const QString WindowAdmin::choices =
    QStringLiteral("Settings Choices,AutoReplies,Groups,Networking,Preferences,ZibBacks,User list");

WindowAdmin::WindowAdmin(adminHost& host, QWidget* parent, std::function<void()> closed)
    : QWidget(parent,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      host(host),
      closed(std::move(closed)) {
  setWindowTitle(QStringLiteral("Administrative Functions"));
  // Closing only hides the window. Its owner deletes it, so Qt must not do so too.
  setAttribute(Qt::WA_DeleteOnClose, false);

  // Hands back the pointer with its own type, so each member can be named and assigned in one
  // step.
  auto named = [](auto* control, const char* name) {
    control->setObjectName(QLatin1String(name));
    return control;
  };
  transmit_but = named(new QPushButton(QStringLiteral("Transmit")), "transmit_but");
  add_rdb = named(new QRadioButton(QStringLiteral("Add to")), "add_rdb");
  replace_rdb = named(new QRadioButton(QStringLiteral("Replace")), "replace_rdb");
  settingsChoice_pop = named(new QComboBox, "settingsChoice_pop");
  dests_lb = named(new destsListBox, "dests_lb");
  clear_but = named(new QPushButton(QStringLiteral("Clear")), "clear_but");
  newName_txt = named(new editFieldUndoableKeyChecker, "newName_txt");
  newName_lbl = named(new QLabel(QStringLiteral("New name:")), "newName_lbl");
  settings_rdb =
      named(new QRadioButton(QStringLiteral("Send settings to chosen users")), "settings_rdb");
  name_rdb = named(new QRadioButton(QStringLiteral("Change name of selected user")), "name_rdb");
  for (QPushButton* button : {transmit_but, clear_but}) button->setAutoDefault(false);

  dests_lb->setColumnWidths(QStringLiteral("*"));
  dests_lb->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  newName_txt->setMultiLine(false);
  // A semicolon separates names in lists and a bar separates fields: neither may be in a name.
  newName_txt->init(true, QStringLiteral(";|"));
  newName_lbl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  // Radio buttons under one parent exclude each other by default. Without the two groups, checking
  // Replace would uncheck the mode button and settingsMode() would turn false.
  modeGroup = new QButtonGroup(this);
  modeGroup->addButton(settings_rdb);
  modeGroup->addButton(name_rdb);
  GroupBox1 = new QButtonGroup(this);
  GroupBox1->addButton(add_rdb);
  GroupBox1->addButton(replace_rdb);
  settings_rdb->setChecked(true);
  add_rdb->setChecked(true);
  add_rdb->setEnabled(false);
  replace_rdb->setEnabled(false);
  transmit_but->setEnabled(false);
  clear_but->setEnabled(false);

  using L = anchorLayout;
  auto* layout = new anchorLayout(this, QSize(kDesignWidth, kDesignHeight));
  layout->add(dests_lb, {12, 12, 220, 241}, L::lockLeft | L::lockTop | L::lockBottom);
  layout->add(settings_rdb, {250, 14, 240, 18});
  layout->add(settingsChoice_pop, {270, 40, 170, 22});
  layout->add(add_rdb, {460, 34, 120, 18});
  layout->add(replace_rdb, {460, 56, 120, 18});
  layout->add(name_rdb, {250, 98, 240, 18});
  layout->add(newName_lbl, {264, 126, 76, 16});
  layout->add(newName_txt, {346, 123, 220, 22});
  layout->add(clear_but, {420, 233, 80, 20}, L::lockRight | L::lockBottom);
  layout->add(transmit_but, {510, 233, 85, 20}, L::lockRight | L::lockBottom);
  // Only the height is the user's to change.
  const QSize least = layout->grown(QSize(kDesignWidth, kDesignHeight));
  setMinimumSize(least);
  // The same width as least and greatest pins it. The std::max keeps the greatest height from
  // falling below the least, should the grown layout be taller than 1000.
  setMaximumSize(least.width(), std::max(least.height(), kMaxHeight));
  resize(least);

  // Each call puts its second control right after its first, so the calls form one chain and their
  // order matters.
  setTabOrder(transmit_but, add_rdb);
  setTabOrder(add_rdb, replace_rdb);
  setTabOrder(replace_rdb, settingsChoice_pop);
  setTabOrder(settingsChoice_pop, dests_lb);
  setTabOrder(dests_lb, clear_but);
  setTabOrder(clear_but, newName_txt);
  setTabOrder(newName_txt, settings_rdb);
  setTabOrder(settings_rdb, name_rdb);

  // Connected after the defaults are set, so the setChecked calls above run no handler on a
  // half-built window.
  connect(transmit_but, &QPushButton::clicked, this,
          betaStuff::guardedSlot([this] { transmit_but_Action(); }));
  connect(clear_but, &QPushButton::clicked, this,
          betaStuff::guardedSlot([this] { clear_but_Action(); }));
  connect(settingsChoice_pop, &QComboBox::currentIndexChanged, this,
          betaStuff::guardedSlot([this] { settingsChoice_pop_Change(); }));
  // A mode switch toggles both buttons. Acting only on the one that comes on runs the change once.
  connect(settings_rdb, &QRadioButton::toggled, this, betaStuff::guardedSlot([this](bool on) {
            if (on) setSelectionThingers();
          }));
  connect(name_rdb, &QRadioButton::toggled, this, betaStuff::guardedSlot([this](bool on) {
            if (on) setSelectionThingers();
          }));
  connect(dests_lb, &destsListBox::selectionChange, this,
          betaStuff::guardedSlot([this] { enableButtons(); }));
  // A status change counts as well: in rename mode a selected user who goes off has to be
  // deselected.
  connect(dests_lb, &destsListBox::statusChange, this,
          betaStuff::guardedSlot([this] { enableButtons(); }));
  connect(newName_txt, &QTextEdit::textChanged, this,
          betaStuff::guardedSlot([this] { enableButtons(); }));
  // A shortcut, so the key works wherever the focus is, the name field included.
  auto* scanTimerKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T), this);
  connect(scanTimerKey, &QShortcut::activated, this, betaStuff::guardedSlot([this] {
            Event_KeyDown(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
          }));

  Event_Open();
}

// Defined here, where XJdestsListBoxHandler is a complete type: the header only declares it, and
// the unique_ptr needs the whole class to delete it.
WindowAdmin::~WindowAdmin() = default;

// The order matters: setPopUp and storeChosen read initialValueList, and setSelectionThingers
// clears the selection through the handler. Without a directory there is no handler, and Transmit
// then finds no recipients.
void WindowAdmin::Event_Open() {
  initialValueList = listUtilities::splitList(choices, QStringLiteral(","));
  if (XJdestinationList* users = host.destinations())
    destsHandler =
        std::make_unique<XJdestsListBoxHandler>(*dests_lb, *users, true, host.sortByLastName());
  setPopUp(true);
  setSelectionThingers();
}

void WindowAdmin::setPopUp(bool withTitle) {
  // Refilling is the window's own doing, not a choice of the user's.
  const QSignalBlocker quiet(settingsChoice_pop);
  settingsChoice_pop->clear();
  for (int32_t i = withTitle ? 0 : 1; i < initialValueList.len(); ++i)
    settingsChoice_pop->addItem(initialValueList.get(i).toString());
  settingsChoice_pop->setCurrentIndex(0);
}

// A mergeable store puts the check back on Add to at each call, so an earlier press of Replace
// does not survive a change of store or mode.
void WindowAdmin::setAddReplace(const QString& choice) {
  if (mergeable(choice)) {
    add_rdb->setChecked(true);
    add_rdb->setEnabled(true);
    replace_rdb->setEnabled(true);
  } else if (replacedOnly(choice)) {
    replace_rdb->setChecked(true);
    add_rdb->setEnabled(false);
    replace_rdb->setEnabled(false);
  }
}

void WindowAdmin::clearAllSelections() {
  if (destsHandler) destsHandler->clearAllSelections();
}

void WindowAdmin::setSelectionThingers() {
  // Cleared before the selection mode changes, so several rows picked for settings are not carried
  // into single selection.
  clearAllSelections();
  const bool settings = settingsMode();
  settingsChoice_pop->setEnabled(settings);
  newName_txt->setEnabled(!settings);
  newName_lbl->setEnabled(!settings);
  if (settings) {
    // The title entry needs its own branch, because setAddReplace would leave the two buttons
    // enabled from the store before.
    if (storeChosen()) {
      setAddReplace(settingsChoice_pop->currentText());
    } else {
      add_rdb->setEnabled(false);
      replace_rdb->setEnabled(false);
    }
    dests_lb->setSelectionMode(QAbstractItemView::ExtendedSelection);
  } else {
    add_rdb->setEnabled(false);
    replace_rdb->setEnabled(false);
    dests_lb->setSelectionMode(QAbstractItemView::SingleSelection);
  }
  // Called outright, since the steps above may send no signal, for instance when nothing was
  // selected.
  enableButtons();
}

void WindowAdmin::settingsChoice_pop_Change() {
  setAddReplace(settingsChoice_pop->currentText());
  // Read before the refill, which puts the index back to 0.
  const int chosen = settingsChoice_pop->currentIndex();
  // Once a store is chosen the title entry goes, the same store staying chosen.
  if (settingsChoice_pop->count() == initialValueList.len() && chosen > 0) {
    // With "Groups" at index 2 of 7 entries, the refill leaves 6 and index 1 is "Groups" again.
    // The next choice finds 6 against 7 and skips this. The signal is blocked because the store
    // has not changed.
    setPopUp(false);
    const QSignalBlocker quiet(settingsChoice_pop);
    settingsChoice_pop->setCurrentIndex(chosen - 1);
  }
  enableButtons();
}

// Compares text rather than the index: once the title is gone, index 0 is a store, "AutoReplies".
bool WindowAdmin::storeChosen() const {
  return initialValueList.len() > 0 &&
         settingsChoice_pop->currentText() != initialValueList.get(0).toString();
}

void WindowAdmin::enableButtons() {
  // Deselecting a row below calls back here; the pass under way covers it.
  if (enabling) return;
  enabling = true;
  const int32_t selected = dests_lb->selectedCount();
  // Counts the rows let go below. Each gives one alert, posted to this window, so Qt drops those
  // still waiting if the window is destroyed first.
  int refused = 0;
  if (settingsMode()) {
    transmit_but->setEnabled(storeChosen() && selected > 0);
    clear_but->setEnabled(storeChosen() || selected > 0);
  } else {
    // Only a user who is on can be renamed: one who is off would miss the change.
    for (int32_t row = 0; row < dests_lb->rowCount(); ++row) {
      // The tag 2 marks a user who is off. Settings mode has no such test, so users who are off
      // can be sent settings.
      if (dests_lb->selected(row) && dests_lb->cellTag(row, 0).toInt() == 2) {
        dests_lb->setSelected(row, false);
        ++refused;
      }
    }
    const bool named = !newName_txt->text().isEmpty();
    // Counted again, as rows may just have been let go. With "Zed" typed and only a user who is
    // off selected, 0 are left: Transmit goes off while Clear stays on for the name.
    const int32_t left = dests_lb->selectedCount();
    transmit_but->setEnabled(named && left == 1);
    clear_but->setEnabled(named || left > 0);
  }
  enabling = false;
  // Told once the list is settled and whatever called us is over: a user going off reaches us
  // from the handling of a peer's traffic, which must never wait on a person.
  for (int i = 0; i < refused; ++i)
    QMetaObject::invokeMethod(this, betaStuff::guardedSlot([] {
                                SystemAlerts::SystemAlert(QStringLiteral(
                                    "You may only change the name of users who are currently on."));
                              }),
                              Qt::QueuedConnection);
}

list WindowAdmin::getCurrentDestsSelectionAsList() const {
  list names;
  for (int32_t row = 0; row < dests_lb->rowCount(); ++row)
    if (dests_lb->selected(row)) names.append(dests_lb->cell(row, 0));
  return names;
}

void WindowAdmin::transmit_but_Action() {
  // Taken first, because both branches clear the selection before they end. The check below stands
  // on its own, as this handler is public and can be called while the button is disabled.
  const list recipients = destsHandler ? destsHandler->getCurrentSelectionsAsList(false) : list();
  if (recipients.len() == 0) {
    QApplication::beep();
    return;
  }
  if (settingsMode()) {
    // The first flag says whether the store lets the user choose between adding and replacing, the
    // second which is checked: "Groups" with Replace gives true and false, "Networking" false and
    // false. The pop-up is reset only afterwards, since the call reads it.
    host.sendSettings(settingsChoice_pop->currentText(), add_rdb->isEnabled(), add_rdb->isChecked(),
                      recipients);
    setPopUp(true);
    setSelectionThingers();
    return;
  }
  const QString newName = newName_txt->text();
  // A refused name returns before anything is cleared, so the user can correct the text with the
  // same user still selected.
  if (!host.validateName(newName, true)) return;
  const QString oldName = recipients.get(0).toString();
  clearAllSelections();
  XJdestinationList* users = host.destinations();
  // The names are gathered before the host is called, so the list is the directory as it stood
  // before the rename.
  host.sendControlMailChangeName(oldName, newName,
                                 users ? users->getAllNamesAsList(QString()) : list());
  // Shown at once; the directory's own change then refills the list in its order.
  for (int32_t row = 0; row < dests_lb->rowCount(); ++row) {
    // Finds nothing if the directory's change has already refilled the list under the new name.
    if (XJdestsListBoxHandler::sameName(dests_lb->cell(row, 0), oldName)) {
      dests_lb->setCell(row, 0, newName);
      dests_lb->sortItems(0, Qt::AscendingOrder);
      // Sorting has moved the rows, so the row number no longer stands for the renamed user and
      // the loop must end.
      break;
    }
  }
  newName_txt->setText(QString());
  setSelectionThingers();
}

void WindowAdmin::clear_but_Action() {
  clearAllSelections();
  setPopUp(true);
  setSelectionThingers();
  // Emptied last: its textChanged runs enableButtons again, which turns Clear off in rename mode,
  // where a name left in the field keeps it on.
  newName_txt->setText(QString());
}

bool WindowAdmin::Event_KeyDown(int key, Qt::KeyboardModifiers modifiers) {
  // Alt stays in the mask so that Ctrl+Shift+Alt+T is refused; other modifiers, such as the
  // keypad's, are ignored.
  const Qt::KeyboardModifiers held =
      modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
  if (key == Qt::Key_T && held == (Qt::ControlModifier | Qt::ShiftModifier)) {
    host.showScanTimer();
    return true;
  }
  return false;
}

void WindowAdmin::keyPressEvent(QKeyEvent* event) {
  betaStuff::guarded([&] {
    if (Event_KeyDown(event->key(), event->modifiers())) return;
    QWidget::keyPressEvent(event);
  });
}

void WindowAdmin::closeEvent(QCloseEvent* event) {
  betaStuff::guarded([&] {
    // The handler lets go of the directory before the owner is told, so a hidden window no longer
    // follows it. The callback comes last, since the owner may release the window on hearing of
    // the close.
    if (destsHandler) destsHandler->cleanup();
    event->accept();
    if (!host.quitting() && closed) closed();
  });
}

void WindowAdmin::showEvent(QShowEvent* event) {
  betaStuff::guarded([&] {
    QWidget::showEvent(event);
    // Placed on the first show only, so a later show keeps the position the user gave it.
    if (!placed) {
      placed = true;
      placeBesideParent();
    }
  });
}

void WindowAdmin::placeBesideParent() {
  QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
  if (!owner) return;
  // Placed by its content area, as the desktop places a new window: the frame the window
  // manager adds is not known before it is shown, and is taken to be the main window's.
  const QRect beside = owner->frameGeometry();
  // The frame's thickness is the gap between the outer and inner rectangles: an outer left of 100
  // and an inner left of 108 give 8.
  const QMargins frame(
      owner->geometry().left() - beside.left(), owner->geometry().top() - beside.top(),
      beside.right() - owner->geometry().right(), beside.bottom() - owner->geometry().bottom());
  const int outerWidth = width() + frame.left() + frame.right();
  const int gap = 2;
  // QRect::right() is the last column inside, hence the 1: a frame from 100 with a width of 800
  // has right() 899, and this window starts at 902.
  int left = beside.right() + 1 + gap;
  int top = beside.top();
  if (QScreen* screen = owner->screen()) {
    const QRect room = screen->availableGeometry();
    if (left + outerWidth > room.right() + 1) {
      // No room on the right: the left side, else as far right as the screen allows.
      const int onTheLeft = beside.left() - gap - outerWidth;
      // On a screen 1920 wide starting at 0, with an outer width of 621, a main window starting at
      // 1200 gives 1200 - 2 - 621 = 577, which fits. One starting at 300 gives -323, so 1920 - 621
      // = 1299 is used and the two may overlap.
      left = onTheLeft >= room.left() ? onTheLeft : room.right() + 1 - outerWidth;
    }
    // Applied last, so a window wider than the screen still shows its left edge.
    left = std::max(left, room.left());
    top = std::max(top, room.top());
  }
  // setGeometry places the content area, so the frame is added to the outer corner worked out
  // above.
  setGeometry(QRect(QPoint(left + frame.left(), top + frame.top()), size()));
}

}  // namespace quillet
