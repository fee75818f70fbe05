#pragma once
// A list that offers Edit > Select All while it has rows, and selects every row on it.
#include <QTreeWidget>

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
  // Selects every row; returns false, so the command goes on to the framework as well.
  virtual bool EditSelectAll_Action();
};

}  // namespace quillet
