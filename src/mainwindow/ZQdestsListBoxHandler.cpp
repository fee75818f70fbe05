/*
 * Applies and removes the marks that make a row a recipient, for clicks, arrow keys, names, groups
 * and list refreshes. Marks go through writeMark and eraseMark, which keep three things in step:
 * the label and tags in the row's cells, and markedNames. The mark and unmark pairs then set the
 * selection, either for one row or for a batch at once. The kind given to new marks comes from
 * sendState, while lastRowClicked anchors shift ranges and lastRowHighlighted anchors arrow keys.
 * Operations that can change many rows hold the selection notices, so watchers hear of one change.
 */
#include "mainwindow/ZQdestsListBoxHandler.h"

#include <QGuiApplication>
#include <algorithm>
#include <vector>

#include "core/betaStuff.h"
#include "mainwindow/recipientGroups.h"
#include "widgets/bevelPopUp.h"

namespace quillet {

namespace {
constexpr int32_t markColumn = 1;
// Only a tag is kept here, no text: with the widths "*,25" the list has columns 0 and 1, so this
// index lies past the visible ones.
constexpr int32_t stateColumn = 2;
}  // namespace

ZQdestsListBoxHandler::ZQdestsListBoxHandler(destsList& theList, XJdestinationList& destinations,
                                             bevelPopUp* button, bool keepColumns)
    : XJdestsListBoxHandler(theList, destinations, false, false) {
  betaStuff::guarded([&] {
    myButton = button;
    buttonExists = button != nullptr;
    sendState = 1;
    if (!keepColumns) theList.setColumnWidths(QStringLiteral("*,25"));
    // Qt reports the Command key on macOS as ControlModifier, so one test serves every platform.
    commandKeyDown = [] {
      return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    };
  });
}

QString ZQdestsListBoxHandler::stateLabel(int32_t state) {
  switch (state) {
    case 1:
      return QStringLiteral("to");
    case 2:
      return QStringLiteral("cc");
    case 3:
      return QStringLiteral("bcc");
    default:
      return QString();
  }
}

void ZQdestsListBoxHandler::writeMark(int32_t row, int32_t state) {
  theList.setCellTag(row, markColumn, true);
  theList.setCell(row, markColumn, stateLabel(state));
  theList.setCellTag(row, stateColumn, state);
  // The name is kept, not the row number, because rows inserted or dropped later shift the
  // numbers.
  markedNames.insert(Dictionary::fold(rowName(row)));
}

void ZQdestsListBoxHandler::eraseMark(int32_t row) {
  theList.setCell(row, markColumn, QString());
  theList.setCellTag(row, markColumn, false);
  theList.setCellTag(row, stateColumn, 0);
  markedNames.remove(Dictionary::fold(rowName(row)));
}

// The cells are written before the selection changes, so whoever reacts to the selection already
// reads the new mark.
void ZQdestsListBoxHandler::mark(int32_t row, int32_t state) {
  writeMark(row, state);
  theList.setSelected(row, true);
}

void ZQdestsListBoxHandler::unmark(int32_t row) {
  eraseMark(row);
  theList.setSelected(row, false);
}

// Many rows are marked or unmarked cell by cell and then selected or deselected all at once: a
// selection changed row by row tells its watchers once a row, and each of them reads the
// selection again.
void ZQdestsListBoxHandler::markRows(const QList<int32_t>& rows, int32_t state) {
  for (const int32_t row : rows) writeMark(row, state);
  theList.setRowsSelected(rows, true);
}

void ZQdestsListBoxHandler::unmarkRows(const QList<int32_t>& rows) {
  for (const int32_t row : rows) eraseMark(row);
  theList.setRowsSelected(rows, false);
}

// A row marked with another kind gives false, so clicking a "to" row while sendState is 2 turns it
// into "cc" instead of unmarking it.
bool ZQdestsListBoxHandler::markedWithCurrentState(int32_t row) const {
  return theList.cellTag(row, markColumn).toBool() &&
         theList.cellTag(row, stateColumn).toInt() == sendState;
}

// Unmarks the rows outside first to last, both included; a reversed pair such as 0 and -1 means
// every row.
void ZQdestsListBoxHandler::unmarkAllBut(int32_t first, int32_t last) {
  QList<int32_t> rows;
  if (first > last) {
    // Every row: only those selected or marked have anything to undo.
    rows = theList.selectedRows();
    // A marked row can have lost its selection, so the selected rows alone would miss it.
    for (const QString& name : std::as_const(markedNames)) rows << getDestRow(name);
    // Dropped as a whole, since a name that no longer has a row would not be removed by eraseMark.
    markedNames.clear();
    rows.removeIf([](int32_t row) { return row < 0; });
    std::sort(rows.begin(), rows.end());
    // A row both selected and marked comes from both sources: selected 4, 5 and marked 1, 4 give
    // 1, 4, 4, 5 after sorting, then 1, 4, 5.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  } else {
    for (int32_t row = 0; row < theList.rowCount(); ++row)
      if (row < first || row > last) rows << row;
  }
  unmarkRows(rows);
}

void ZQdestsListBoxHandler::showCount() {
  if (buttonExists) myButton->setSmallNum(theList.selectedCount());
}

void ZQdestsListBoxHandler::selectNoDests() { unmarkAllBut(0, -1); }

void ZQdestsListBoxHandler::clearAllSelections() {
  selectNoDests();
  lastRowClicked = lastRowHighlighted = -1;
  if (buttonExists) {
    myButton->setCaption(stateLabel(1));
    myButton->setSmallNum(0);
  }
  sendState = 1;
}

void ZQdestsListBoxHandler::doMouseUp(int32_t row, bool command, bool shift) {
  if (row < 0) return;
  const destsList::heldSelectionNotices held(theList);
  if (row >= theList.rowCount()) {
    if (requireCmdKey) selectNoDests();
    // With no anchor left, a following shift click marks just its own row.
    lastRowClicked = lastRowHighlighted = -1;
  } else if ((command || !requireCmdKey) && markedWithCurrentState(row)) {
    unmark(row);
    lastRowClicked = lastRowHighlighted = -1;
  } else {
    // Where the key is required, only a Command click without shift adds to the existing marks; a
    // plain or shift click starts afresh.
    if (requireCmdKey && (shift || !command)) selectNoDests();
    if (shift && lastRowClicked >= 0) {
      const int32_t first = std::min(lastRowClicked, row);
      const int32_t last = std::max(lastRowClicked, row);
      QList<int32_t> range;
      for (int32_t r = first; r <= last; ++r) range << r;
      markRows(range, sendState);
      if (requireCmdKey) unmarkAllBut(first, last);
    } else {
      mark(row, sendState);
    }
    // The anchor moves with each marking click: row 1, then shift on 3, then shift on 5 gives the
    // ranges 1 to 3 and 3 to 5.
    lastRowClicked = lastRowHighlighted = row;
  }
  showCount();
}

void ZQdestsListBoxHandler::doArrowKey(bool up) {
  int32_t target;
  if (up) {
    if (lastRowHighlighted < 1) return;
    target = lastRowHighlighted - 1;
  } else {
    // In an empty list the right side is -1, so this returns before a row is touched.
    if (lastRowHighlighted >= theList.rowCount() - 1) return;
    target = lastRowHighlighted < 0 ? 0 : lastRowHighlighted + 1;
  }
  moveScrollBar(up, target, false);
  const destsList::heldSelectionNotices held(theList);
  // Without the required key only the row being left loses its mark; marks elsewhere stay.
  if (requireCmdKey)
    selectNoDests();
  else if (lastRowHighlighted >= 0)
    unmark(lastRowHighlighted);
  mark(target, sendState);
  showCount();
  lastRowHighlighted = target;
}

void ZQdestsListBoxHandler::moveScrollBar(bool up, int32_t row, bool jump) {
  // At least 1, as the height is a divisor below.
  const int32_t lineHeight = std::max(theList.textLineHeight(), 1);
  const int32_t visible = theList.listHeight() / lineHeight;
  const int32_t first = theList.scrollPosition();
  const int32_t last = first + visible - 1;
  if (jump) {
    if (row < first || row > last) theList.setScrollPosition(row);
  } else if (up && row < first) {
    theList.setScrollPosition(first - 1);
  } else if (!up && row > last) {
    // One step is enough for arrow keys: with five visible lines from row 0, moving to row 5
    // scrolls to 1 and shows rows 1 to 5.
    theList.setScrollPosition(first + 1);
  }
}

bool ZQdestsListBoxHandler::checkDestsFromStringAllCurrentlySelected(const QString& names) {
  const Dictionary named = namesSet(names);
  for (int32_t row = 0; row < theList.rowCount(); ++row)
    if (named.HasKey(theList.cell(row, 0)) &&
        (!theList.selected(row) || theList.cellTag(row, stateColumn).toInt() != sendState))
      return false;
  // Names without a row do not count against the result, so it is true even when none of them is
  // in the list.
  return true;
}

void ZQdestsListBoxHandler::selectDestsFromString(const QString& names) {
  const bool command = commandKeyDown && commandKeyDown();
  const bool unmarking =
      (command || !requireCmdKey) && checkDestsFromStringAllCurrentlySelected(names);
  // Zero is no kind; here it stands for unmarking the named rows.
  const int32_t state = unmarking ? 0 : sendState;
  const destsList::heldSelectionNotices held(theList);
  if (names.isEmpty()) {
    selectNoDests();
  } else {
    const Dictionary named = namesSet(names);
    QList<int32_t> marking, unmarkingRows;
    for (int32_t row = 0; row < theList.rowCount(); ++row) {
      if (named.HasKey(theList.cell(row, 0))) {
        if (state != 0)
          marking << row;
        else
          unmarkingRows << row;
      } else if (requireCmdKey && !command) {
        unmarkingRows << row;
      }
    }
    unmarkRows(unmarkingRows);
    markRows(marking, state);
  }
  lastRowClicked = lastRowHighlighted = -1;
  showCount();
}

// An empty group name or a null groups pointer becomes an empty string, which unmarks every row.
void ZQdestsListBoxHandler::selectDestsFromGroup(const QString& groupName) {
  selectDestsFromString(groupName.isEmpty() || !groups ? QString()
                                                       : groups->groupMembers(groupName));
}

// Goes through the same toggle as names, so a second call with the same kind unmarks everybody
// again.
void ZQdestsListBoxHandler::selectAllDests(bool leaveOutOwnName) {
  selectDestsFromString(getAllDestinations(leaveOutOwnName));
}

void ZQdestsListBoxHandler::selectDestListStable(const QString& name, bool select) {
  const int32_t row = getDestRow(name);
  if (row >= 0 && select) {
    mark(row, sendState);
    moveScrollBar(false, row, true);
    lastRowHighlighted = row;
  } else if (row >= 0) {
    unmark(row);
  }
  lastRowClicked = -1;
  showCount();
}

void ZQdestsListBoxHandler::selectDest(const QString& name, int32_t state, int32_t row) {
  if (row == -1) row = selectDest(name);
  // A state outside 1 to 3 leaves the row's mark as it is.
  if (row >= 0 && state >= 1 && state <= 3) mark(row, state);
  lastRowClicked = -1;
  lastRowHighlighted = row;
  showCount();
}

// The recipients are replaced, but ccNames and bccNames are appended to and must come in empty:
// Bob and Dee build ";Bob;Dee", and the first character is then cut off. Users of all three kinds
// go into recipients.
void ZQdestsListBoxHandler::getLists(list& recipients, QString& ccNames, QString& bccNames) {
  betaStuff::guarded([&] {
    recipients = list();
    for (int32_t row = 0; row < theList.rowCount(); ++row) {
      const int32_t state = theList.cellTag(row, stateColumn).toInt();
      // Skips rows that are selected but carry no mark.
      if (state <= 0) continue;
      const QString name = theList.cell(row, 0);
      recipients.append(name);
      if (state == 2) ccNames += QLatin1Char(';') + name;
      if (state == 3) bccNames += QLatin1Char(';') + name;
    }
    if (!ccNames.isEmpty()) ccNames.remove(0, 1);
    if (!bccNames.isEmpty()) bccNames.remove(0, 1);
  });
}

void ZQdestsListBoxHandler::destinationStatusRefresh(XJdestinationList& destinationList,
                                                     const QString& name) {
  betaStuff::guarded([&] {
    // A new row leaves the others as they are, marks and selection with them.
    if (insertNewDestination(destinationList, name)) return;
    const destsList::heldSelectionNotices held(theList);
    // Names are remembered because the rebuild may move rows.
    std::vector<std::pair<QString, int32_t>> remembered;  // name, kind
    for (const int32_t row : theList.selectedRows())
      remembered.emplace_back(theList.cell(row, 0), theList.cellTag(row, stateColumn).toInt());
    markedNames.clear();
    rebuildRows(destinationList, Dictionary());
    // In row order, so that the last row marked again stays the highlighted one.
    std::vector<std::pair<int32_t, int32_t>> again;  // row, kind
    for (const auto& [selectedName, state] : remembered) {
      const auto found = rowByName.constFind(Dictionary::fold(selectedName));
      // A user who is gone after the rebuild is dropped here.
      if (found != rowByName.cend()) again.emplace_back(*found, state);
    }
    std::sort(again.begin(), again.end());
    if (again.empty()) return;
    // A row the list selected by itself (a click, a typed name) carries no kind, yet the person
    // picked it: a peer appearing anywhere must not take it away.
    QList<int32_t> rows;
    for (const auto& [row, state] : again) {
      rows << row;
      if (state >= 1 && state <= 3) writeMark(row, state);
    }
    theList.setRowsSelected(rows, true);
    lastRowClicked = -1;
    lastRowHighlighted = again.back().first;
    showCount();
  });
}

}  // namespace quillet
