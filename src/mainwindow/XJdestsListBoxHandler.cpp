/*
 * Turns the notices of a destination list into row changes in a user list, and answers questions
 * about that list by name. A status notice rewrites one row. An added or removed name is first
 * tried as an edit of a single row, and when the counts or the rows disagree with the bookkeeping
 * the whole list is made anew. The bookkeeping is rowByName and sorted, which must change together
 * with the rows. A single-row edit makes its checks before it changes anything, so a refusal
 * leaves a state from which a rebuild can start.
 */
#include "mainwindow/XJdestsListBoxHandler.h"

#include <QStringList>
#include <algorithm>

#include "core/betaStuff.h"
#include "core/stringUtilities.h"
#include "directory/XJdestinationList.h"

namespace quillet {

namespace {
const QString separator = QStringLiteral(";");
const QString hiddenKey = QStringLiteral("h");
}  // namespace

XJdestsListBoxHandler::XJdestsListBoxHandler(destsList& theList, XJdestinationList& destinations,
                                             bool showOnOff, bool sortByLastName)
    : theList(theList),
      destinations(&destinations),
      showOnOff(showOnOff),
      sortByLastName(sortByLastName) {
  // Here `destinations` is the reference passed in, which hides the member pointer of the same
  // name. The empty Dictionary means that no row starts out selected.
  betaStuff::guarded([&] {
    destinations.registerDestinationStatusClient(this);
    rebuildRows(destinations, Dictionary());
  });
}

// Unregistering keeps the destination list from calling a client that no longer exists. After an
// earlier cleanup or destinationListGone the pointer is null and nothing is left to do.
XJdestsListBoxHandler::~XJdestsListBoxHandler() { cleanup(); }

bool XJdestsListBoxHandler::sameName(const QString& a, const QString& b) {
  return Dictionary::fold(a) == Dictionary::fold(b);
}

// Empty when the destination list or its node is gone; the callers that leave out the own name
// then leave out no named row.
QString XJdestsListBoxHandler::ownName() const {
  return destinations && destinations->node ? destinations->node->getMyname() : QString();
}

void XJdestsListBoxHandler::destinationStatusChanged(const QString& name, const QString& status) {
  betaStuff::guarded([&] {
    const int32_t row = getDestRow(name);
    // A hidden or unknown name has no row, so the notice ends here and the list's watchers hear
    // nothing.
    if (row < 0) return;
    if (showOnOff) theList.setRowPicture(row, getAvailableIcon(status));
    // The tag is written even while pictures are off, because setShowOnOff later draws the
    // pictures from it.
    theList.setCellTag(row, kColumnUser, status);
    theList.doStatusChange();
  });
}

void XJdestsListBoxHandler::destinationStatusRefresh(XJdestinationList& destinationList,
                                                     const QString& name) {
  betaStuff::guarded([&] {
    if (insertNewDestination(destinationList, name)) return;
    // The selection is carried over by name, since row numbers mean nothing once the rows are
    // remade. A selected name that has gone or become hidden drops out.
    Dictionary selectedNames;
    for (const int32_t row : theList.selectedRows()) selectedNames.set(rowName(row), true);
    rebuildRows(destinationList, selectedNames);
  });
}

void XJdestsListBoxHandler::rebuildRows(XJdestinationList& destinationList,
                                        const Dictionary& selectedNames) {
  const destsList::heldSelectionNotices held(theList);
  // Must be read before the rows are deleted, for an empty list has no place to remember.
  const int32_t scrolledTo = theList.scrollPosition();
  theList.deleteAllRows();
  rowByName.clear();
  sorted.clear();
  QStringList names;
  destinationList.getSortedDestinationList(names, sortByLastName, false);
  sorted.reserve(names.size());
  QList<int32_t> chosen;
  for (int32_t i = 0; i < names.size(); ++i) {
    const std::shared_ptr<XJdestination> destination = destinationList.getDestination(names[i]);
    if (!destination) continue;
    // The index is the place among all sorted names, not the row. With A, a hidden H and C, C gets
    // index 2 but stands in row 1.
    destination->index = i;
    const bool shown = destination->getData(hiddenKey).isEmpty();
    sorted.push_back(
        {names[i], XJdestinationList::sortKey(names[i], sortByLastName), destination, shown});
    if (!shown) continue;
    theList.addRow(QString());
    const int32_t row = theList.lastAddedRow();
    fillRow(*destination, names[i], row);
    if (selectedNames.HasKey(names[i])) chosen << row;
  }
  // The rows are selected together at the end rather than one by one, which keeps the cost at one
  // pass over the list.
  theList.setSelectedRows(chosen);
  // A rebuild comes whenever anyone anywhere appears or changes; the list must not jump back
  // to the top under the user's eyes each time.
  if (theList.rowCount() > 0)
    theList.setScrollPosition(std::min(scrolledTo, theList.rowCount() - 1));
}

bool XJdestsListBoxHandler::insertNewDestination(XJdestinationList& destinationList,
                                                 const QString& name) {
  // A name that already has a row is no newcomer, and an empty name is how callers ask outright
  // for a rebuild.
  if (name.isEmpty() || rowByName.contains(Dictionary::fold(name))) return false;
  // The rows hold what the last rebuild made, and the list has grown by this one name since:
  // every record was among the sorted ones, and nobody added or took a row.
  if (size_t(destinationList.len()) != sorted.size() + 1 ||
      theList.rowCount() != int32_t(rowByName.size()))
    return false;
  const std::shared_ptr<XJdestination> destination = destinationList.getDestination(name);
  if (!destination) return false;
  const QString key = XJdestinationList::sortKey(name, sortByLastName);
  // The new name is the last in key order, so the sort puts it after every name that sorts
  // alike.
  const auto at = std::upper_bound(sorted.begin(), sorted.end(), key,
                                   [](const QString& k, const sortedDestination& other) {
                                     return XJdestinationList::sortsBefore(k, other.key);
                                   });
  // Counts the shown entries before the place to get the row, as hidden ones take none. With A, a
  // hidden H and C before the new name, the row is 2 and `above` is C. `above` stays at end() when
  // the new row would be the first.
  int32_t row = 0;
  auto above = sorted.end();
  for (auto before = sorted.begin(); before != at; ++before) {
    if (!before->shown) continue;
    ++row;
    above = before;
  }
  auto below = std::find_if(at, sorted.end(), [](const sortedDestination& e) { return e.shown; });
  // A window may rename or reorder rows of its own until the next rebuild (the administration
  // window shows a rename at once): then the rows beside the place are not those it expects.
  if ((above != sorted.end() && !sameName(rowName(row - 1), above->name)) ||
      (below != sorted.end() &&
       (row >= theList.rowCount() || !sameName(rowName(row), below->name))))
    return false;
  // The last refusal is behind, so from here the edit runs to its end. The insertion below
  // invalidates `at`, `above` and `below`, which is why the neighbours are compared first.
  const bool shown = destination->getData(hiddenKey).isEmpty();
  sorted.insert(at, {name, key, destination, shown});
  // Every index as a rebuild writes it: another list of users may have written its own order.
  for (size_t i = 0; i < sorted.size(); ++i) sorted[i].destination->index = int32_t(i);
  // A hidden destination is still recorded in sorted; without it the count check above would fail
  // for the next newcomer.
  if (!shown) return true;
  // Shifted before fillRow adds the new name, or the new entry would be shifted too. With a at 0
  // and c at 1, a new b for row 1 first moves c to 2 and is then stored as 1.
  for (int32_t& other : rowByName)
    if (other >= row) ++other;
  theList.insertRow(row, QString());
  fillRow(*destination, name, row);
  return true;
}

void XJdestsListBoxHandler::destinationRemoved(XJdestinationList& destinationList,
                                               const QString& name) {
  betaStuff::guarded([&] {
    // The empty name makes the refresh skip the single-row insertion and rebuild.
    if (!removeGoneDestination(destinationList, name))
      destinationStatusRefresh(destinationList, QString());
  });
}

bool XJdestsListBoxHandler::removeGoneDestination(XJdestinationList& destinationList,
                                                  const QString& name) {
  // The name must really be gone and be the only loss: with 5 entries in sorted, the destination
  // list must now hold 4. The row count must also match rowByName, or somebody else has added or
  // taken rows.
  if (name.isEmpty() || destinationList.defined(name) ||
      size_t(destinationList.len()) + 1 != sorted.size() ||
      theList.rowCount() != int32_t(rowByName.size()))
    return false;
  const auto at = std::find_if(sorted.begin(), sorted.end(),
                               [&](const sortedDestination& e) { return sameName(e.name, name); });
  if (at == sorted.end()) return false;
  // A hidden destination has no row, so it only leaves sorted.
  if (at->shown) {
    const QString folded = Dictionary::fold(name);
    const int32_t row = rowByName.value(folded, -1);
    // A chosen row is a recipient: the rebuild decides what stays chosen.
    if (row < 0 || row >= theList.rowCount() || !sameName(rowName(row), name) ||
        theList.selected(row))
      return false;
    theList.removeRow(row);
    rowByName.remove(folded);
    // Rows under the removed one move up by one. The removed name has already left the map, so a
    // strict comparison covers the rest.
    for (int32_t& other : rowByName)
      if (other > row) --other;
  }
  sorted.erase(at);
  // Closes the gap in the indexes, as a rebuild would number them.
  for (size_t i = 0; i < sorted.size(); ++i) sorted[i].destination->index = int32_t(i);
  return true;
}

// The name and its rowByName entry come before setRowData, so an override can already find the row
// by name. The status tag comes after it and replaces whatever an override put there.
void XJdestsListBoxHandler::fillRow(XJdestination& destination, const QString& name, int32_t row) {
  const QString status = destination.getStatus();
  theList.setCell(row, kColumnUser, name);
  rowByName.insert(Dictionary::fold(name), row);
  setRowData(destination, row);
  if (showOnOff) theList.setRowPicture(row, getAvailableIcon(status));
  theList.setCellTag(row, kColumnUser, status);
}

// An empty or unknown status gives no picture.
destPicture XJdestsListBoxHandler::getAvailableIcon(const QString& status) {
  return betaStuff::guarded(betaStuff::failWith(destPicture::none), [&] {
    if (status == QLatin1String("1")) return destPicture::destOn;
    if (status == QLatin1String("2")) return destPicture::destOff;
    if (status == QLatin1String("3")) return destPicture::destDash;
    return destPicture::none;
  });
}

int32_t XJdestsListBoxHandler::selectDest(const QString& name) {
  return betaStuff::guarded(betaStuff::failWith(int32_t(-1)), [&] {
    int32_t row = selectDest_(name);
    // Without a destination list, a row that is already there can still be selected, but a hidden
    // name cannot be brought back.
    if (!destinations) return row;
    const std::shared_ptr<XJdestination> destination = destinations->getDestination(name);
    // A hidden destination had no row to select, so its mark is cleared, the rows are remade and
    // the name is looked up again. Rows selected before survive, as the refresh keeps them by
    // name.
    if (destination && !destination->getData(hiddenKey).isEmpty()) {
      destination->setData(hiddenKey, QString());
      destinationStatusRefresh(*destinations, QString());
      row = selectDest_(name);
    }
    return row;
  });
}

int32_t XJdestsListBoxHandler::selectDest_(const QString& name) {
  const int32_t row = getDestRow(name);
  if (row >= 0) theList.setSelected(row, true);
  return row;
}

QString XJdestsListBoxHandler::getCurrentSelections() {
  return betaStuff::guarded(betaStuff::failWith(QString()), [&] {
    QStringList names;
    for (const int32_t row : theList.selectedRows()) names << rowName(row);
    return names.join(separator);
  });
}

void XJdestsListBoxHandler::setCurrentSelections(const QString& names) { selectExactly(names); }

void XJdestsListBoxHandler::clearAllSelections() { theList.setSelectedRows({}); }

list XJdestsListBoxHandler::getCurrentSelectionsAsList(bool leaveOutOwnName) {
  return betaStuff::guarded(betaStuff::failWith(list()), [&] {
    list names;
    const QString own = ownName();
    for (const int32_t row : theList.selectedRows()) {
      const QString name = rowName(row);
      if (!(leaveOutOwnName && sameName(name, own))) names.append(name);
    }
    return names;
  });
}

int32_t XJdestsListBoxHandler::getCurrentSelectionCount() {
  return betaStuff::guarded(betaStuff::failWith(0), [&] { return theList.selectedCount(); });
}

// The test is for any status at all, so a user with status "2" is selected as well as one with
// "1". The own row ends up deselected because setSelectedRows replaces the whole selection.
void XJdestsListBoxHandler::selectAllOnDestinations() {
  const QString own = ownName();
  QList<int32_t> rows;
  for (int32_t row = 0; row < theList.rowCount(); ++row)
    if (!sameName(rowName(row), own) && !theList.cellTag(row, kColumnUser).toString().isEmpty())
      rows << row;
  theList.setSelectedRows(rows);
}

void XJdestsListBoxHandler::setShowOnOff(bool value) {
  if (value == showOnOff) return;
  showOnOff = value;
  // The pictures come from the tags kept in the rows, so this works without the destination list.
  // A tag of "2" brings back destOff.
  for (int32_t row = 0; row < theList.rowCount(); ++row)
    theList.setRowPicture(row, value
                                   ? getAvailableIcon(theList.cellTag(row, kColumnUser).toString())
                                   : destPicture::none);
}

// The keys in sorted were made for the old order, so the rows are rebuilt rather than moved. With
// no destination list the flag changes and the rows stay as they are.
void XJdestsListBoxHandler::setSortByLastName(bool value) {
  if (value == sortByLastName) return;
  sortByLastName = value;
  if (destinations) destinationStatusRefresh(*destinations, QString());
}

// Cuts the name to the prefix's length before folding, so a prefix longer than the name cannot
// match. An empty prefix matches the first row, or gives -1 when there are no rows.
int32_t XJdestsListBoxHandler::getDestGuess(const QString& prefix) {
  const QString folded = Dictionary::fold(prefix);
  for (int32_t row = 0; row < theList.rowCount(); ++row) {
    const QString name = rowName(row);
    if (name.size() >= prefix.size() && Dictionary::fold(name.left(prefix.size())) == folded)
      return row;
  }
  return -1;
}

// Forgets the pointer without unregistering, since the list is on its way out. The rows stay, and
// later calls that need the list test for null.
void XJdestsListBoxHandler::destinationListGone(XJdestinationList& destinationList) {
  if (destinations == &destinationList) destinations = nullptr;
}

// May be called more than once: the second call finds null and does nothing.
void XJdestsListBoxHandler::cleanup() {
  if (destinations) destinations->unregisterDestinationStatusClient(this);
  destinations = nullptr;
}

// During construction this empty version runs even for a derived class, as virtual calls from a
// base constructor do. An override is first called by a later rebuild or insertion.
void XJdestsListBoxHandler::setRowData(XJdestination&, int32_t) {}

// Reads the rows, so hidden destinations are not among the names.
QString XJdestsListBoxHandler::getAllDestinations(bool leaveOutOwnName) {
  QStringList names;
  const QString own = ownName();
  for (int32_t row = 0; row < theList.rowCount(); ++row) {
    const QString name = rowName(row);
    if (!(leaveOutOwnName && sameName(name, own))) names << name;
  }
  return names.join(separator);
}

void XJdestsListBoxHandler::getDestAsList(list& names, int32_t row) {
  names = list();
  names.append(rowName(row));
}

// The remembered row counts only if it still exists and still holds the name; the bounds test must
// come before the cell is read. Otherwise the rows are scanned and the first match is returned.
int32_t XJdestsListBoxHandler::getDestRow(const QString& name) {
  const auto found = rowByName.constFind(Dictionary::fold(name));
  if (found != rowByName.cend() && *found < theList.rowCount() && sameName(rowName(*found), name))
    return *found;
  for (int32_t row = 0; row < theList.rowCount(); ++row)
    if (sameName(rowName(row), name)) return row;
  return -1;
}

void XJdestsListBoxHandler::selectDestsFromString(const QString& names) { selectExactly(names); }

// Walks the rows rather than the names, so a name without a row is passed over and the order of
// the names does not matter.
void XJdestsListBoxHandler::selectExactly(const QString& names) {
  const Dictionary wanted = namesSet(names);
  QList<int32_t> rows;
  for (int32_t row = 0; row < theList.rowCount(); ++row)
    if (wanted.HasKey(rowName(row))) rows << row;
  theList.setSelectedRows(rows);
}

Dictionary XJdestsListBoxHandler::namesSet(const QString& names) {
  return stringUtilities::splitToDictionaryKeys(names, separator);
}

}  // namespace quillet
