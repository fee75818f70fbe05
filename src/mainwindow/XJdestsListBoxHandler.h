#pragma once
// Fills a list of users (destsList) from the destination list and keeps it current: one row per
// destination that is not hidden (data "h" empty), in the list's sorted order, each carrying
// its status ("1" on, "2" off) as the tag of its name cell and, while showOnOff, its
// availability picture. A change of one destination's availability updates its row; a new
// destination gets a row of its own where a rebuild would put it, the other rows keeping their
// cells and selection; any other change of the destination list rebuilds every row, keeping the
// selected names selected and the list scrolled where it was. The selection is read and set by
// names: one by one, joined by ";", or as a list; whatever the number of rows it touches, a
// change of the selection (a rebuild included) is one change for the list's watchers and costs a
// pass over the list. Names compare without regard to letter case.
//
// The handler registers with the destination list when it is made and stays registered until
// cleanup or its end; the list and the destination list must outlive it. Event-loop thread only.
#include <QHash>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Dictionary.h"
#include "core/list.h"
#include "directory/XJdestinationStatusClient.h"
#include "mainwindow/destsList.h"

namespace quillet {

class XJdestination;
class XJdestinationList;

class XJdestsListBoxHandler : public XJdestinationStatusClient {
 public:
  // Registers with `destinations` and fills `theList`. Neither is owned.
  XJdestsListBoxHandler(destsList& theList, XJdestinationList& destinations, bool showOnOff,
                        bool sortByLastName);
  ~XJdestsListBoxHandler() override;
  XJdestsListBoxHandler(const XJdestsListBoxHandler&) = delete;
  XJdestsListBoxHandler& operator=(const XJdestsListBoxHandler&) = delete;

  // --- XJdestinationStatusClient ------------------------------------------------------------
  void destinationStatusChanged(const QString& name, const QString& status) override;
  // Puts in the row of `name` when it is the one destination added since the rows were made
  // (as a new peer makes it), else rebuilds every row from `destinationList`.
  void destinationStatusRefresh(XJdestinationList& destinationList, const QString& name) override;
  // Takes out the row of `name` when the list has lost just that destination since the rows
  // were made and the row is not selected (the person chose it), else rebuilds as a refresh
  // does. A flood of names that make room for each other must not cost the whole list each.
  void destinationRemoved(XJdestinationList& destinationList, const QString& name) override;
  void destinationListGone(XJdestinationList& destinationList) override;

  static destPicture getAvailableIcon(const QString& status);

  // Selects the row of `name` (other rows keep their state), first bringing back a hidden
  // destination and rebuilding; the row that then holds the name, -1 for none.
  int32_t selectDest(const QString& name);
  // Selects the first row of `name` and returns it; -1 and no change when no row holds it.
  int32_t selectDest_(const QString& name);
  // The selected names in row order joined by ";"; "" for none.
  QString getCurrentSelections();
  // Selects exactly the rows whose names are among the ";"-joined `names`.
  void setCurrentSelections(const QString& names);
  virtual void clearAllSelections();
  list getCurrentSelectionsAsList(bool leaveOutOwnName);
  int32_t getCurrentSelectionCount();
  // Selects every row with a status, the own one aside (deselected).
  void selectAllOnDestinations();
  void setShowOnOff(bool value);
  void setSortByLastName(bool value);
  // The first row whose name begins with `prefix`; -1 for none.
  int32_t getDestGuess(const QString& prefix);
  void cleanup();
  // Called for each row a rebuild makes, right after its name is written.
  virtual void setRowData(XJdestination& destination, int32_t row);
  // The names of all rows joined by ";", optionally without the own name.
  QString getAllDestinations(bool leaveOutOwnName);
  void getDestAsList(list& names, int32_t row);
  int32_t getDestRow(const QString& name);
  virtual void selectDestsFromString(const QString& names);

  // Whether two names are one, letter case aside.
  static bool sameName(const QString& a, const QString& b);
  // The names of a ";"-joined text as a set.
  static Dictionary namesSet(const QString& names);

  destsList& theList;
  XJdestinationList* destinations;  // null after cleanup
  bool showOnOff;
  bool sortByLastName;
  const int32_t kColumnUser = 0;

 protected:
  QString rowName(int32_t row) const { return theList.cell(row, kColumnUser); }
  QString ownName() const;
  // Makes the rows anew from `destinationList`, selecting those named in `selectedNames`, and
  // scrolls back to where the list was.
  void rebuildRows(XJdestinationList& destinationList, const Dictionary& selectedNames);
  // Puts the destination `name`, added to `destinationList` since the rows were made, where a
  // rebuild would put it, touching no other row; false, and nothing done, when the list changed
  // otherwise too (or `name` is not such a destination) and only a rebuild will do.
  bool insertNewDestination(XJdestinationList& destinationList, const QString& name);
  // Takes out the destination `name`, gone from `destinationList` since the rows were made,
  // touching no other row; false, and nothing done, when only a rebuild will do.
  bool removeGoneDestination(XJdestinationList& destinationList, const QString& name);
  // Selects the rows named in the ";"-joined `names` and deselects the others.
  void selectExactly(const QString& names);

  // The row of each name (folded) as the last rebuild made them. Every arriving message asks
  // for its sender's row, and a scan of the rows would cost each message the whole list: a
  // burst from an office of thousands would hold the event loop for seconds. A row found here
  // is checked against the list before it is trusted, and a name not found is looked for in
  // the rows all the same: a window may rename or reorder rows until the next rebuild.
  QHash<QString, int32_t> rowByName;

  // Every destination in the order of the rows, the hidden ones too, as the last rebuild and
  // the insertions since made them. A new peer must not cost the whole list: the place of its
  // row is looked up here instead of sorting the list again and writing every row.
  struct sortedDestination {
    QString name;
    QString key;  // what it sorts by (XJdestinationList::sortKey)
    std::shared_ptr<XJdestination> destination;
    bool shown;  // has a row
  };
  std::vector<sortedDestination> sorted;

 private:
  // Writes the row of `destination`, stored as `name`, whose row was just made.
  void fillRow(XJdestination& destination, const QString& name, int32_t row);
};

}  // namespace quillet
