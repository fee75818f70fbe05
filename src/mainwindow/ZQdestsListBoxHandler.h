#pragma once
// The recipient list's handler: the destinations list handler with marks. A marked row is a
// recipient of a kind, its send state: 1 "to", 2 "cc", 3 "bcc", shown in a second column and
// kept in the tags of cells (row, 1) (marked) and (row, 2) (the state); every marking operation
// selects the row it marks and deselects the row it unmarks. Rows are marked by clicks, arrow
// keys, names, groups or all at once; the marking from names, a group or everybody unmarks
// instead when all those rows carry the current kind already. A rebuild of the list marks every
// marked user again with the same kind wherever the row now stands; a row selected without a
// mark is not selected again. An optional bevel pop-up button shows how many rows are selected.
//
// The main window selects through the base's operations and routes no clicks or arrow keys
// here; the marking operations serve an owner that does. Event-loop thread only.
#include <QSet>
#include <functional>

#include "mainwindow/XJdestsListBoxHandler.h"

namespace quillet {

class bevelPopUp;
class recipientGroups;

class ZQdestsListBoxHandler : public XJdestsListBoxHandler {
 public:
  // `button` (not owned, may be null) shows the count of selected rows. Unless `keepColumns`,
  // the list gets the columns "*,25": the name, then the mark.
  ZQdestsListBoxHandler(destsList& theList, XJdestinationList& destinations, bevelPopUp* button,
                        bool keepColumns);

  using XJdestsListBoxHandler::selectDest;

  void destinationStatusRefresh(XJdestinationList& destinationList, const QString& name) override;
  void clearAllSelections() override;
  // Marks the named rows with sendState, or unmarks them when all of them carry it already
  // (only with the Command key down while requireCmdKey); "" unmarks every row. With
  // requireCmdKey and no Command key, every row not named is unmarked.
  void selectDestsFromString(const QString& names) override;

  void setState(int32_t state) { sendState = state; }
  void setRequireCmdKey(bool flag) { requireCmdKey = flag; }
  // Every marked user into `recipients`, in row order; the cc and bcc users joined by ";".
  void getLists(list& recipients, QString& ccNames, QString& bccNames);
  // A mouse-up over `row` (at or past the row count: below the rows; negative: ignored).
  void doMouseUp(int32_t row, bool command, bool shift);
  // Marks `row`, or the row of `name` when `row` is -1 (bringing back a hidden destination),
  // with `state` when it is 1 to 3. Lets errors pass to the caller.
  void selectDest(const QString& name, int32_t state, int32_t row);
  // The members of the group `groupName` as selectDestsFromString takes names.
  void selectDestsFromGroup(const QString& groupName);
  void selectAllDests(bool leaveOutOwnName);
  // Whether every named row is selected and marked with sendState.
  bool checkDestsFromStringAllCurrentlySelected(const QString& names);
  // Moves the mark one row up or down.
  void doArrowKey(bool up);
  // Marks (or unmarks) the one row of `name`, scrolling a marked one into view.
  void selectDestListStable(const QString& name, bool select);
  // Scrolls so that `row` shows: to the top when `jump`, else by one row.
  void moveScrollBar(bool up, int32_t row, bool jump);
  void selectNoDests();

  static QString stateLabel(int32_t state);

  int32_t sendState = 1;
  bevelPopUp* myButton = nullptr;
  bool requireCmdKey = false;
  int32_t lastRowClicked = 0;
  bool buttonExists = false;
  int32_t lastRowHighlighted = 0;
  // Where group members come from; null: no groups.
  recipientGroups* groups = nullptr;
  // Whether the Command (Control) key is down now; tests set their own.
  std::function<bool()> commandKeyDown;

 private:
  // The mark's cells of `row`, its selection aside.
  void writeMark(int32_t row, int32_t state);
  void eraseMark(int32_t row);
  void mark(int32_t row, int32_t state);
  void unmark(int32_t row);
  void markRows(const QList<int32_t>& rows, int32_t state);
  void unmarkRows(const QList<int32_t>& rows);
  bool markedWithCurrentState(int32_t row) const;
  void unmarkAllBut(int32_t first, int32_t last);
  void showCount();

  // The names (folded) of the rows marked since the last rebuild. Every arriving message clears
  // the marks before it selects its sender; finding them among all rows would make each message
  // cost the whole list again.
  QSet<QString> markedNames;
};

}  // namespace quillet
