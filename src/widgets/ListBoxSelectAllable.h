#pragma once
// A list that offers Edit > Select All while it has rows, and selects every row on it.
#include <QAction>
#include <QTreeWidget>

namespace quillet {

class ListBoxSelectAllable : public QTreeWidget {
 public:
  using QTreeWidget::QTreeWidget;

  bool ignoreSelectAll = false;

  // Enables or disables the Select All item for this list.
  virtual void EnableMenuItems(QAction& editSelectAll);
  // Selects every row; returns false, so the command goes on to the framework as well.
  virtual bool _EditSelectAll_Action();
};

}  // namespace quillet
