#include "mainwindow/destsListBox.h"

#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <algorithm>
#include <memory>

#include "core/ui/pictureFiles.h"

namespace quillet {

namespace {

constexpr int pictureRole = Qt::UserRole;
constexpr int firstTagRole = Qt::UserRole + 1;

QString fileOf(destPicture picture) {
  switch (picture) {
    case destPicture::destOn:
      return QStringLiteral(":/quillet5/destOn.png");
    case destPicture::destOff:
      return QStringLiteral(":/quillet5/destOff.png");
    case destPicture::destDash:
      return QStringLiteral(":/quillet5/destDash.png");
    case destPicture::none:
      break;
  }
  return {};
}

// A selected row has its first cell selected, and the selection holds each cell once.
bool isRowIndex(const QModelIndex& index) {
  return index.column() == 0 && !index.parent().isValid();
}

}  // namespace

destsListBox::destsListBox(QWidget* parent) : ListBoxSelectAllable(parent) {
  setColumnCount(1);
  setHeaderHidden(true);
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

int32_t destsListBox::rowCount() const { return topLevelItemCount(); }

// The selection model holds what is selected, not the whole list: every arriving message asks
// what is selected, and the list may hold thousands of users.
QList<int32_t> destsListBox::selectedRows() const {
  QList<int32_t> rows;
  for (const QModelIndex& index : selectionModel()->selectedIndexes())
    if (isRowIndex(index)) rows << index.row();
  return rows;
}

int32_t destsListBox::firstSelectedRow() const {
  const QList<int32_t> rows = selectedRows();
  return rows.isEmpty() ? -1 : *std::min_element(rows.begin(), rows.end());
}

int32_t destsListBox::selectedCount() const { return int32_t(selectedRows().size()); }

void destsListBox::addRow(const QString& text) {
  auto* item = new QTreeWidgetItem(QStringList{text});  // owned by the list from here on
  addTopLevelItem(item);
  lastAdded = topLevelItemCount() - 1;
}

void destsListBox::insertRow(int32_t row, const QString& text) {
  insertTopLevelItem(row, new QTreeWidgetItem(QStringList{text}));  // owned by the list
  lastAdded = row;
}

void destsListBox::removeRow(int32_t row) {
  std::unique_ptr<QTreeWidgetItem> taken(takeTopLevelItem(row));
  if (lastAdded > row) --lastAdded;
}

void destsListBox::deleteAllRows() {
  clear();
  lastAdded = -1;
}

QString destsListBox::cell(int32_t row, int32_t column) const {
  return topLevelItem(row)->text(column);
}

void destsListBox::setCell(int32_t row, int32_t column, const QString& text) {
  topLevelItem(row)->setText(column, text);
}

QVariant destsListBox::cellTag(int32_t row, int32_t column) const {
  return topLevelItem(row)->data(0, firstTagRole + column);
}

void destsListBox::setCellTag(int32_t row, int32_t column, const QVariant& tag) {
  topLevelItem(row)->setData(0, firstTagRole + column, tag);
}

destPicture destsListBox::rowPicture(int32_t row) const {
  return static_cast<destPicture>(topLevelItem(row)->data(0, pictureRole).toInt());
}

void destsListBox::setRowPicture(int32_t row, destPicture picture) {
  QTreeWidgetItem* item = topLevelItem(row);
  item->setData(0, pictureRole, static_cast<int>(picture));
  // Each picture is read once and shared by every row that shows it: a list of a hundred users
  // whose marks change at once would otherwise read a hundred files and keep a hundred copies.
  const auto kind = static_cast<size_t>(picture);
  if (kind < icons.size() && picture != destPicture::none && icons[kind].isNull())
    icons[kind] = pictureFiles::icon(fileOf(picture));
  item->setIcon(0, kind < icons.size() ? icons[kind] : QIcon());
}

bool destsListBox::selected(int32_t row) const { return topLevelItem(row)->isSelected(); }

void destsListBox::setSelected(int32_t row, bool on) { topLevelItem(row)->setSelected(on); }

int32_t destsListBox::scrollPosition() const { return verticalScrollBar()->value(); }

void destsListBox::setScrollPosition(int32_t row) {
  // The scroll bar learns its range from the laid-out rows; rows added just now are laid out
  // only later, and until then the range would clamp the position to the old one.
  doItemsLayout();
  verticalScrollBar()->setValue(row);
}

int32_t destsListBox::textLineHeight() const { return fontMetrics().height(); }

void destsListBox::setColumnWidths(const QString& widths) {
  const QStringList parts = widths.split(QLatin1Char(','));
  setColumnCount(parts.size());
  header()->setStretchLastSection(false);
  for (int column = 0; column < parts.size(); ++column) {
    const QString width = parts[column].trimmed();
    if (width == QLatin1String("*")) {
      header()->setSectionResizeMode(column, QHeaderView::Stretch);
    } else {
      header()->setSectionResizeMode(column, QHeaderView::Fixed);
      setColumnWidth(column, width.toInt());
    }
  }
}

bool destsListBox::EditSelectAll_Action() {
  emit doSelectAll();
  return false;
}

}  // namespace quillet
