#pragma once
// The list of users on screen: a QTreeWidget without heading whose rows the list handlers fill
// through destsList. Cell tags live in the first column's item data, one role per column, so a
// column that is never shown can still carry one. Scrolling goes a whole row at a time, so the
// scroll position is the top visible row. Watchers of the selection listen to selectionChange,
// which tells of a change once however many rows it touched (and once for all the changes made
// while notices are held), not to the tree's own itemSelectionChanged.
#include <QIcon>
#include <QTreeWidget>
#include <array>

#include "mainwindow/destsList.h"
#include "widgets/ListBoxSelectAllable.h"

namespace quillet {

class destsListBox : public ListBoxSelectAllable, public destsList {
  Q_OBJECT

 public:
  explicit destsListBox(QWidget* parent = nullptr);

  // --- destsList ------------------------------------------------------------------------------
  int32_t rowCount() const override;
  int32_t firstSelectedRow() const override;
  int32_t selectedCount() const override;
  QList<int32_t> selectedRows() const override;
  int32_t lastAddedRow() const override { return lastAdded; }
  void addRow(const QString& text) override;
  void insertRow(int32_t row, const QString& text) override;
  void removeRow(int32_t row) override;
  void deleteAllRows() override;
  QString cell(int32_t row, int32_t column) const override;
  void setCell(int32_t row, int32_t column, const QString& text) override;
  QVariant cellTag(int32_t row, int32_t column) const override;
  void setCellTag(int32_t row, int32_t column, const QVariant& tag) override;
  destPicture rowPicture(int32_t row) const override;
  void setRowPicture(int32_t row, destPicture picture) override;
  bool selected(int32_t row) const override;
  void setSelected(int32_t row, bool on) override;
  void setSelectedRows(const QList<int32_t>& rows) override;
  void setRowsSelected(const QList<int32_t>& rows, bool on) override;
  void holdSelectionNotices() override { ++noticesHeld; }
  void releaseSelectionNotices() override;
  int32_t scrollPosition() const override;
  void setScrollPosition(int32_t row) override;
  int32_t listHeight() const override { return height(); }
  int32_t textLineHeight() const override;
  void setColumnWidths(const QString& widths) override;
  int32_t columnCount() const override { return QTreeWidget::columnCount(); }
  void doStatusChange() override { emit statusChange(); }

  // Edit > Select All: tells the window (doSelectAll) instead of selecting every row, and
  // returns false, so the command goes on.
  bool EditSelectAll_Action() override;
  void doSingleClick(int32_t row) { emit verifiedSingleClick(row); }

 signals:
  void verifiedSingleClick(int row);
  void statusChange();
  void doSelectAll();
  // The selection changed.
  void selectionChange();

 private:
  void tellSelectionChange();

  int32_t lastAdded = -1;
  int32_t noticesHeld = 0;
  bool changedWhileHeld = false;
  std::array<QIcon, 4> icons;  // by destPicture, made when first shown
};

}  // namespace quillet
