/*
 * Turns the list's Qt events into selection changes. An event filter on the list and its viewport
 * routes focus, keys and right clicks to the handlers below, while connected slots take selection
 * changes, double clicks and Select All. Typing, names and groups end in a selection made through
 * the list or its handler, and the list's selectionChange signal then has the host bring its
 * buttons up to date. destClue and destGuess carry the typing from one key to the next, and the
 * strip is drawn from them.
 */
#include "mainwindow/recipientList.h"

#include <QApplication>
#include <QColorDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "core/betaStuff.h"
#include "core/ui/textStyling.h"
#include "directory/XJdestinationList.h"
#include "editing/qtKeys.h"
#include "editing/typeAhead.h"
#include "mainwindow/ZQdestsListBoxHandler.h"
#include "mainwindow/destsListBox.h"
#include "mainwindow/groupsPopUp.h"
#include "mainwindow/recipientGroups.h"
#include "mainwindow/recipientListHost.h"
#include "widgets/bevelPopUp.h"

namespace quillet {

namespace {

const QString setColorItem = QStringLiteral("Set Color...");

// A cancelled dialog returns an invalid colour; `picked` then keeps the value it came in with.
bool askForColor(const QString& prompt, color& picked) {
  const QColor chosen = QColorDialog::getColor(QColor(picked.r, picked.g, picked.b),
                                               QApplication::activeWindow(), prompt);
  if (!chosen.isValid()) return false;
  picked = color{uint8_t(chosen.red()), uint8_t(chosen.green()), uint8_t(chosen.blue())};
  return true;
}

}  // namespace

recipientList::recipientList(destsListBox& dests_lb, typeAhead& destGuessField,
                             bevelPopUp& groups_bvb, XJdestinationList& destinations,
                             recipientListHost& host, recipientGroups& groups)
    : dests_lb(dests_lb),
      destGuessField(destGuessField),
      destinations(destinations),
      host(host),
      groups(groups) {
  QFont font = dests_lb.font();
  font.setPixelSize(12);
  dests_lb.setFont(font);
  // Keys must keep going to the list, whose key handler fills the strip.
  destGuessField.setFocusPolicy(Qt::NoFocus);
  destsHandler = std::make_unique<ZQdestsListBoxHandler>(dests_lb, destinations, nullptr, false);
  destsHandler->groups = &groups;
  destsHandler->setShowOnOff(true);
  groupsPopUpHandler = std::make_unique<groupsPopUp>(groups_bvb, groups, *this, host);
  pickColor = askForColor;
  // Reads the keyboard as it is at the call, where keyboardModifiers() would give the state as of
  // the last event Qt delivered.
  shiftDown = [] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier); };

  // Installed once destsHandler exists, because key handling uses it. The viewport needs a filter
  // too: mouse presses on a scroll area go to its viewport, while keys and focus go to the list
  // itself.
  dests_lb.installEventFilter(this);
  dests_lb.viewport()->installEventFilter(this);
  QObject::connect(&dests_lb, &destsListBox::selectionChange, this,
                   betaStuff::guardedSlot([this] { dests_lb_Change(); }));
  QObject::connect(&dests_lb, &QTreeWidget::itemDoubleClicked, this,
                   betaStuff::guardedSlot([this] { dests_lb_DoubleClick(); }));
  // Edit > Select All in the list selects everybody but the user, as "All" of the groups does.
  QObject::connect(&dests_lb, &destsListBox::doSelectAll, this,
                   betaStuff::guardedSlot([this] { selectAllDests(); }));
}

recipientList::~recipientList() = default;

// True stops the event here, false lets the list handle it as well. Focus events end in false, so
// the list still does its own focus work.
bool recipientList::eventFilter(QObject* watched, QEvent* event) {
  return betaStuff::guarded(betaStuff::failWith(false), [&]() -> bool {
    if (watched == &dests_lb) {
      if (event->type() == QEvent::FocusIn) dests_lb_GotFocus();
      if (event->type() == QEvent::FocusOut) dests_lb_LostFocus();
      if (event->type() == QEvent::KeyPress) {
        auto* press = static_cast<QKeyEvent*>(event);
        const QString key = editKeys::fromEvent(*press);
        // A key that types nothing (a modifier alone, a function key) is no part of a name.
        if (key.isEmpty()) return false;
        return dests_lb_KeyDown(key, press->modifiers().testFlag(Qt::ShiftModifier),
                                press->modifiers().testFlag(Qt::ControlModifier));
      }
    } else if (watched == dests_lb.viewport() && event->type() == QEvent::MouseButtonPress) {
      auto* press = static_cast<QMouseEvent*>(event);
      if (press->button() == Qt::RightButton) {
        // The press reached the viewport, so its position is already in the viewport coordinates
        // that indexAt expects. Empty space gives an invalid index, passed on as -1.
        const QModelIndex under = dests_lb.indexAt(press->position().toPoint());
        return dests_lb_CellClick(under.isValid() ? under.row() : -1, true,
                                  press->globalPosition().toPoint());
      }
    }
    return false;
  });
}

void recipientList::dests_lb_GotFocus() {
  host.resetIdleTimer();
  destClue.clear();
  destGuess.clear();
}

// destGuess stays as it is; dests_lb_GotFocus empties it before typing starts again.
void recipientList::dests_lb_LostFocus() {
  destGuessField.clear();
  destClue.clear();
}

void recipientList::dests_lb_Change() { host.enableOutBoxButtons(); }

void recipientList::dests_lb_DoubleClick() {
  if (host.sendEnabled()) host.sendAndFocusComposition();
}

bool recipientList::dests_lb_CellClick(int32_t row, bool contextual, QPoint globalAt) {
  if (!contextual) return false;
  // A click beside the rows still belongs to the list: consumed, and no menu.
  if (row < 0 || row >= dests_lb.rowCount()) return true;
  // Kept in a field because dests_cm_Action gets only the item's position and finds the user by
  // this name.
  destsCMMselection = dests_lb.cell(row, 0);
  if (!dests_cm) dests_cm = std::make_shared<HCMenu>();
  // The menu object is kept between openings, so without this each opening would add another item.
  dests_cm->RemoveAll();
  dests_cm->Items.push_back(std::make_shared<ConItem>(setColorItem));
  HCMenu* chosen = presenter ? dests_cm->Open(globalAt.x(), globalAt.y(), *presenter)
                             : dests_cm->Open(globalAt.x(), globalAt.y());
  if (chosen && chosen->SelectedItem >= 0) dests_cm_Action(chosen->SelectedItem);
  return true;
}

void recipientList::dests_cm_Action(int32_t position) {
  // A local copy, so that the check after the picker is made on the same name the prompt showed.
  const QString name = destsCMMselection;
  if (position == 0) {
    if (std::shared_ptr<XJdestination> entry = destinations.getDestination(name)) {
      color picked = entry->displayColor;
      // The picker waits for the user while the program goes on: the user may be gone from
      // the directory by the time a colour comes back, and then there is nobody to colour.
      if (pickColor(QStringLiteral("Pick color for %1:").arg(name), picked) &&
          destinations.getDestination(name) == entry)
        entry->displayColor = picked;
    }
  }
  // Reached after a cancelled picker or for a vanished user too: each chosen item ends in one
  // save.
  destinations.save();
}

void recipientList::forgetTyping() {
  destClue.clear();
  destGuess.clear();
  destGuessField.clear();
}

// Splits the matched name at the length of the typed text: "joh" against "John Cee" gives "Joh"
// and "n Cee", so the strip shows the name's own capitals. This needs `row` to be a match for the
// present destClue.
void recipientList::showGuess(int32_t row) {
  destGuess = dests_lb.cell(row, 0);
  destGuessField.knownText = destGuess.left(destClue.size());
  destGuessField.guessText = destGuess.mid(destClue.size());
  destGuessField.repaint();
  destsHandler->setCurrentSelections(destGuess);
}

bool recipientList::dests_lb_KeyDown(const QString& key, bool shift, bool command) {
  // The host sees the key first. A Return that sends the message therefore commits nothing and
  // leaves the typed text standing.
  if (host.keyboardSendMail(key, command)) return true;
  // Tested before `command`, so an arrow with Control starts over as well. False lets the list
  // move its own selection.
  if (editKeys::is(key, editKeys::up) || editKeys::is(key, editKeys::down)) {
    forgetTyping();
    return false;
  }
  if (command) return false;
  if (editKeys::is(key, editKeys::tab)) {
    forgetTyping();
    return false;
  }
  if (editKeys::is(key, editKeys::returnKey) || key == QLatin1String(";")) {
    // The row is looked up afresh from destClue. Typing has already selected it, so a plain Return
    // leaves it selected and Shift takes it out.
    const int32_t row = destsHandler->getDestGuess(destClue);
    if (row >= 0) dests_lb.setSelected(row, !shift);
    forgetTyping();
    return true;
  }
  bool added = false;
  if (editKeys::is(key, editKeys::backspace)) {
    // Chopping an empty text does nothing. After "j" and Backspace the guess "Jo Bee" stays
    // selected but destGuess is emptied, so a second Backspace clears the selection.
    destClue.chop(1);
    if (destClue.isEmpty()) {
      destGuessField.clear();
      destsHandler->setCurrentSelections(destGuess);
      destGuess.clear();
      return true;
    }
  } else {
    destClue += key;
    added = true;
  }
  const int32_t row = destsHandler->getDestGuess(destClue);
  if (row >= 0) {
    showGuess(row);
  } else {
    // Takes back the whole key, whatever its length, so destClue matches a name again. Strip and
    // selection keep the earlier guess, but destGuess is forgotten.
    if (added) destClue.chop(key.size());
    destGuess.clear();
  }
  return true;
}

void recipientList::selectAllDests() {
  const QString own = destinations.node ? destinations.node->getMyname() : QString();
  // Collected first and set in one call, so the host re-evaluates its buttons once and not once a
  // row.
  QList<int32_t> rows;
  for (int32_t row = 0; row < dests_lb.rowCount(); ++row)
    if (!XJdestsListBoxHandler::sameName(dests_lb.cell(row, 0), own)) rows << row;
  dests_lb.setRowsSelected(rows, true);
}

void recipientList::setDestListStyle(const TextAttributes& style) {
  textStyling::setListBoxStyle(style, dests_lb);
}

void recipientList::selectDestsFromString(const QString& names) {
  destsHandler->setCurrentSelections(names);
}

void recipientList::selectDestsFromGroup(const QString& groupName) {
  const bool adding = shiftDown();
  // Shift makes no difference here: an empty name clears the selection either way.
  if (groupName.isEmpty()) {
    destsHandler->setCurrentSelections(QString());
    return;
  }
  // A set makes each row one lookup. Members without a row are passed over.
  const Dictionary members = XJdestsListBoxHandler::namesSet(groups.groupMembers(groupName));
  QList<int32_t> rows;
  for (int32_t row = 0; row < dests_lb.rowCount(); ++row)
    if (members.HasKey(dests_lb.cell(row, 0))) rows << row;
  if (adding)
    dests_lb.setRowsSelected(rows, true);
  else
    dests_lb.setSelectedRows(rows);
}

}  // namespace quillet
