#include "mainwindow/destsListBox.h"

#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <algorithm>
#include <memory>
#include <vector>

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

// A range of the selection that holds first cells of rows.
bool holdsRows(const QItemSelectionRange& range) {
  return range.isValid() && range.left() == 0 && !range.parent().isValid();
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
  connect(this, &QTreeWidget::itemSelectionChanged, this, [this] { tellSelectionChange(); });
}

void destsListBox::tellSelectionChange() {
  if (noticesHeld > 0)
    changedWhileHeld = true;
  else
    emit selectionChange();
}

void destsListBox::releaseSelectionNotices() {
  if (--noticesHeld > 0 || !changedWhileHeld) return;
  changedWhileHeld = false;
  emit selectionChange();
}

int32_t destsListBox::rowCount() const { return topLevelItemCount(); }

// The selection model holds what is selected, as ranges of rows, not the whole list: every
// arriving message asks what is selected, and the list may hold thousands of users. A selected
// row has its first cell selected, and the selection holds each cell once.
QList<int32_t> destsListBox::selectedRows() const { return selectedRowNumbers(); }

int32_t destsListBox::firstSelectedRow() const {
  int32_t first = -1;
  for (const QItemSelectionRange& range : selectionModel()->selection())
    if (holdsRows(range) && (first < 0 || range.top() < first)) first = range.top();
  return first;
}

int32_t destsListBox::selectedCount() const {
  int32_t count = 0;
  for (const QItemSelectionRange& range : selectionModel()->selection())
    if (holdsRows(range)) count += range.height();
  return count;
}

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

void destsListBox::setSelectedRows(const QList<int32_t>& rows) {
  std::vector<bool> chosen(size_t(rowCount()), false);
  for (const int32_t row : rows) chosen[size_t(row)] = true;
  const QList<int32_t> wanted = rowNumbers(chosen);
  if (wanted != selectedRows()) selectExactlyRows(wanted);
}

void destsListBox::setRowsSelected(const QList<int32_t>& rows, bool on) {
  std::vector<bool> chosen(size_t(rowCount()), false);
  for (const int32_t row : selectedRows()) chosen[size_t(row)] = true;
  bool changed = false;
  for (const int32_t row : rows) {
    changed = changed || chosen[size_t(row)] != on;
    chosen[size_t(row)] = on;
  }
  if (changed) selectExactlyRows(rowNumbers(chosen));
}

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
