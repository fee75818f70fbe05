#pragma once
// A list that offers Edit > Select All while it has rows, and selects every row on it. It also
// reads and sets the selection of many rows at once, in one pass over the list and as one change
// for whoever watches the selection.
#include <QList>
#include <QTreeWidget>
#include <cstdint>
#include <vector>

#include "widgets/menuHandlingControl.h"

namespace quillet {

class ListBoxSelectAllable : public QTreeWidget, public menuHandlingControl {
 public:
  using QTreeWidget::QTreeWidget;

  bool ignoreSelectAll = false;

  bool hasMenuHandler(const QString& name) const override;
  bool menuHandler(const QString& name) override;
  // Select All is enabled exactly while the list has rows and does not ignore the command.
  void EnableMenuItems(const itemLookup& item) override;
  // Selects every row, as one change; returns false, so the command goes on to the framework as
  // well.
  virtual bool EditSelectAll_Action();

 protected:
  // The top-level rows with a cell selected, each once, in ascending order.
  QList<int32_t> selectedRowNumbers() const;
  // The numbers of the rows that `chosen` (one flag a row) marks, in ascending order.
  static QList<int32_t> rowNumbers(const std::vector<bool>& chosen);
  // Makes the top-level rows `rows` (ascending, each once) the selection, whole rows, and tells
  // the watchers once (itemSelectionChanged) when anything is selected, or when the selection
  // was cleared.
  void selectExactlyRows(const QList<int32_t>& rows);
};

}  // namespace quillet
