#include "widgets/ListBoxSelectAllable.h"

#include <QAction>
#include <QItemSelection>
#include <QSignalBlocker>
#include <algorithm>
#include <numeric>

namespace quillet {

namespace {
constexpr QLatin1String editSelectAll("EditSelectAll");
}

bool ListBoxSelectAllable::hasMenuHandler(const QString& name) const {
  return name.compare(editSelectAll, Qt::CaseInsensitive) == 0;
}

bool ListBoxSelectAllable::menuHandler(const QString& name) {
  return hasMenuHandler(name) && EditSelectAll_Action();
}

void ListBoxSelectAllable::EnableMenuItems(const itemLookup& item) {
  if (QAction* action = item(editSelectAll))
    action->setEnabled(!ignoreSelectAll && topLevelItemCount() > 0);
}

bool ListBoxSelectAllable::EditSelectAll_Action() {
  QList<int32_t> rows(topLevelItemCount());
  std::iota(rows.begin(), rows.end(), 0);
  selectExactlyRows(rows);
  return false;
}

QList<int32_t> ListBoxSelectAllable::selectedRowNumbers() const {
  // The selection's ranges may cut a row into several, one a column: each row counts once.
  std::vector<bool> chosen(size_t(topLevelItemCount()), false);
  for (const QItemSelectionRange& range : selectionModel()->selection()) {
    if (!range.isValid() || range.parent().isValid()) continue;
    for (int row = range.top(); row <= range.bottom(); ++row) chosen[size_t(row)] = true;
  }
  return rowNumbers(chosen);
}

QList<int32_t> ListBoxSelectAllable::rowNumbers(const std::vector<bool>& chosen) {
  QList<int32_t> rows;
  for (size_t row = 0; row < chosen.size(); ++row)
    if (chosen[row]) rows << int32_t(row);
  return rows;
}

void ListBoxSelectAllable::selectExactlyRows(const QList<int32_t>& rows) {
  if (rows.isEmpty()) {
    clearSelection();
    return;
  }
  // Qt weighs a new selection against the one it replaces range by range, each with each, and
  // widens a selection of rows to whole rows the same way: a selection of thousands of scattered
  // rows would cost millions of steps. Against an emptied selection, and with ranges that hold
  // whole rows already, it is one pass. The clearing is no change of its own to the watchers:
  // they hear once, of the new selection.
  {
    const QSignalBlocker quiet(this);
    clearSelection();
  }
  QItemSelection selection;
  const int last = std::max(columnCount(), 1) - 1;
  for (qsizetype i = 0; i < rows.size(); ++i) {
    qsizetype end = i;
    while (end + 1 < rows.size() && rows[end + 1] == rows[end] + 1) ++end;
    selection.append(
        QItemSelectionRange(model()->index(rows[i], 0), model()->index(rows[end], last)));
    i = end;
  }
  selectionModel()->select(selection, QItemSelectionModel::Select);
}

}  // namespace quillet
