#include "widgets/messageList.h"

#include <QHeaderView>
#include <QPainter>
#include <QSet>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>
#include <vector>

#include "core/betaStuff.h"
#include "core/dateUtilities.h"
#include "core/iconText.h"
#include "core/preferences.h"
#include "core/storedHash.h"
#include "core/ui/fileIconUtilities.h"
#include "messages/XJenvelopeDelivery.h"
#include "messages/XJenvelopeIterator.h"
#include "messages/XJenvelopeStuff.h"
#include "messages/XJmessengerStuff.h"
#include "messages/ZQfHash.h"
#include "widgets/messageListStuff.h"

namespace quillet {

using namespace messageListStuff;

namespace {

// The tag (at kTagRole + 1) of cell 0 that carries a row's selection across a sort.
constexpr int kTagRole = Qt::UserRole + 1;
const QString kDeletedOnServer = QStringLiteral("message deleted manually on the server");

// Draws the status, icon and clip columns as pictures; their codes are never shown as text.
class messageListPainter : public QStyledItemDelegate {
 public:
  explicit messageListPainter(messageList& list) : QStyledItemDelegate(&list), owner(list) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const int column = index.column();
    const QString code = index.data().toString();
    if (column != kColStatus && column != kColIcon && (column != kColClip || code.isEmpty())) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    QStyledItemDelegate::paint(painter, background, index);
    const QPixmap picture = pictureFor(column, code);
    if (!picture.isNull()) {
      const int y = option.rect.top() + (column == kColStatus ? 2 : 0);
      painter->drawPixmap(option.rect.left(), y, picture);
    }
  }

 private:
  QPixmap named(const QString& name) const {
    return owner.pictures && !name.isEmpty() ? owner.pictures(name) : QPixmap();
  }
  QPixmap pictureFor(int column, const QString& code) const {
    if (column == kColStatus) return named(statusPictureName(code));
    if (column == kColClip)
      return named(code == QLatin1String("e") ? QStringLiteral("clip") : QStringLiteral("clipdim"));
    bool number = false;
    const int index = code.toInt(&number);
    const auto& icons = XJmessengerStuff::XJMpictureList();
    if (!number || index < 0 || index >= static_cast<int>(icons.size())) {
      return named(QStringLiteral("iconMail"));
    }
    return QPixmap::fromImage(
        fileIconUtilities::decodeIcon(iconText::encode(icons[static_cast<size_t>(index)])));
  }

  // Only the Notes column is typed into; what is typed is the owner's to store once committed.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    if (index.column() != kColNotes) return nullptr;
    return QStyledItemDelegate::createEditor(parent, option, index);
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override {
    QStyledItemDelegate::setModelData(editor, model, index);
    if (owner.cellAction) owner.cellAction(index.row(), index.column());
  }

  messageList& owner;
};

}  // namespace

messageList::messageList(QWidget* parent) : ListBoxSelectAllable(parent) {
  setColumnCount(kColumns);
  setHeaderLabels({QString(), QString(), QStringLiteral("Folder"), QStringLiteral("Who"),
                   QStringLiteral("Date"), QStringLiteral("Notes"), QString(), QString(),
                   QString()});
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSortingEnabled(false);
  setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  setItemDelegate(new messageListPainter(*this));
  header()->setSectionsClickable(true);
  header()->setSortIndicatorShown(true);
  header()->setStretchLastSection(false);
  header()->setMinimumSectionSize(0);  // the clip column is only 18 pixels wide
  QObject::connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
    if (column == sortColumn) setColumnSortDirection(column, -columnSortDirection(column));
    sortColumn = column;
    sort();
  });
  restoreColumnWidths(false);
}

// ---- the list box's part

QString messageList::cell(int32_t row, int32_t column) const {
  auto* item = topLevelItem(row);
  return item ? item->text(column) : QString();
}

bool messageList::cellItalic(int32_t row, int32_t column) const {
  auto* item = topLevelItem(row);
  return item && item->font(column).italic();
}

bool messageList::selected(int32_t row) const {
  auto* item = topLevelItem(row);
  return item && item->isSelected();
}

void messageList::setSelected(int32_t row, bool on) {
  if (auto* item = topLevelItem(row)) item->setSelected(on);
}

int32_t messageList::selCount() const {
  int32_t count = 0;
  for (int32_t row = 0; row < rowCount(); ++row) count += selected(row) ? 1 : 0;
  return count;
}

int32_t messageList::listIndex() const {
  for (int32_t row = 0; row < rowCount(); ++row) {
    if (selected(row)) return row;
  }
  return -1;
}

int32_t messageList::columnSortDirection(int32_t column) const {
  return column >= 0 && column < kColumns ? directions[static_cast<size_t>(column)] : 1;
}

void messageList::setColumnSortDirection(int32_t column, int32_t direction) {
  if (column >= 0 && column < kColumns) {
    directions[static_cast<size_t>(column)] = direction < 0 ? -1 : 1;
  }
}

void messageList::sort() {
  if (sortColumn < 0 || sortColumn >= kColumns) return;
  header()->setSortIndicator(
      sortColumn, columnSortDirection(sortColumn) < 0 ? Qt::DescendingOrder : Qt::AscendingOrder);
  if (Event_SortColumn(sortColumn)) return;
  sortRowsBy(sortColumn, columnSortDirection(sortColumn));
}

void messageList::sortRowsBy(int32_t column, int32_t direction) {
  // The rows are taken out, ordered stably and put back; their selection goes with them.
  std::vector<QTreeWidgetItem*> items;
  std::vector<bool> wasSelected;
  for (int32_t row = 0; row < rowCount(); ++row) wasSelected.push_back(selected(row));
  // All at once: taking the first row again and again moves every row after it each time.
  for (QTreeWidgetItem* item : invisibleRootItem()->takeChildren()) items.push_back(item);
  for (size_t i = 0; i < items.size(); ++i)
    items[i]->setData(0, kTagRole + 1, static_cast<bool>(wasSelected[i]));
  // Compare through the hook by row, as the list box does: put them back first as a scratch.
  insertTopLevelItems(0, QList<QTreeWidgetItem*>(items.begin(), items.end()));
  std::vector<int32_t> order(items.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i);
  // The date keys as numbers, read once: the same order compareDateKeys gives, without reading
  // two texts at every comparison.
  std::vector<qulonglong> dateKeys;
  if (column == kColDateKey) {
    dateKeys.reserve(items.size());
    for (QTreeWidgetItem* item : items) dateKeys.push_back(item->text(kColDateKey).toULongLong());
  }
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    int32_t result = 0;
    if (!dateKeys.empty()) {
      const qulonglong ka = dateKeys[static_cast<size_t>(a)], kb = dateKeys[static_cast<size_t>(b)];
      result = ka < kb ? -1 : (ka > kb ? 1 : 0);
    } else if (!Event_CompareRows(a, b, column, result)) {
      result = static_cast<int32_t>(QString::compare(cell(a, column), cell(b, column)));
      result = result < 0 ? -1 : (result > 0 ? 1 : 0);
    }
    return result * direction < 0;
  });
  invisibleRootItem()->takeChildren();
  QList<QTreeWidgetItem*> sorted;
  for (int32_t i : order) sorted.append(items[static_cast<size_t>(i)]);
  insertTopLevelItems(0, sorted);
  for (auto* item : sorted) {
    if (item->data(0, kTagRole + 1).toBool()) item->setSelected(true);
    item->setData(0, kTagRole + 1, QVariant());
  }
}

void messageList::setColumnWidths(const QString& text) {
  widths = text;
  applyWidths();
}

int messageList::neededWidth(int32_t column) const {
  // A cell's content is inset by the style's text margin on each side.
  const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
  if (column == kColStatus || column == kColIcon) return iconSize().width() + margins;
  if (column != kColDate) return 0;
  // The widest short date and time of the year: two-digit day, month and hour.
  const QDateTime widest(QDate(2028, 12, 28), QTime(22, 58, 58));
  const QString text = shortDateTime(dateUtilities::dateTimeToTotalSeconds(widest));
  return fontMetrics().horizontalAdvance(text) + margins + 2;
}

void messageList::applyWidths() {
  const QStringList entries = widths.split(QLatin1Char(','));
  for (int32_t column = 0; column < kColumns; ++column) {
    const QString entry = column < entries.size() ? entries[column].trimmed() : QString();
    if (entry == QLatin1String("*")) {
      header()->setSectionHidden(column, false);
      header()->setSectionResizeMode(column, QHeaderView::Stretch);
      continue;
    }
    // The picture columns, 0 in the widths, are as wide as their pictures; the date column
    // never cuts off a date, whatever the font and the stored width.
    const int width = std::max(entry.toInt(), neededWidth(column));
    header()->setSectionResizeMode(column, QHeaderView::Interactive);
    header()->setSectionHidden(column, width <= 0);
    if (width > 0) header()->resizeSection(column, width);
  }
}

int32_t messageList::columnWidth(int32_t column) const {
  if (header()->isSectionHidden(column)) return 0;
  return header()->sectionSize(column);
}

// ---- hooks

bool messageList::Event_CompareRows(int32_t row1, int32_t row2, int32_t column, int32_t& result) {
  if (column == kColDateKey) {
    result = compareDateKeys(cell(row1, column), cell(row2, column));
    return true;
  }
  result =
      compareRows(cell(row1, column), cell(row2, column), cell(row1, kColDateKey),
                  cell(row2, kColDateKey), lastDateSortDirection, columnSortDirection(sortColumn));
  return true;
}

bool messageList::Event_SortColumn(int32_t column) {
  if (column != kColDate) return false;
  if (!sorting) {
    sorting = true;
    lastDateSortDirection = columnSortDirection(kColDate);
    setColumnSortDirection(kColDateKey, lastDateSortDirection);
    sortColumn = kColDateKey;
    sortRowsBy(kColDateKey, lastDateSortDirection);
    sortColumn = kColDate;
    sorting = false;
  }
  return true;
}

// ---- rows

void messageList::setRowData(int32_t row, const XJenvelope& envelope) {
  if (auto* item = topLevelItem(row)) fillItem(*item, envelope);
}

void messageList::fillItem(QTreeWidgetItem& item, const XJenvelope& envelope) {
  const rowCells cells = cellsFor(envelope, [this](int32_t folder) {
    return messenger ? messenger->folderName(folder) : QString();
  });
  for (int column = 0; column < kColumns; ++column) item.setText(column, cells.text[column]);
  QFont who = font();
  who.setItalic(cells.whoItalic);
  item.setFont(kColWho, who);
}

void messageList::newRow(const XJenvelope& envelope) {
  auto* item = new QTreeWidgetItem();
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  addTopLevelItem(item);
  setRowData(rowCount() - 1, envelope);
}

void messageList::setRowStatusPicture(int32_t row, const QString& status) {
  if (auto* item = topLevelItem(row)) item->setText(kColStatus, status);
}

bool messageList::hasEnc(int32_t row) { return cell(row, kColClip) == QLatin1String("e"); }

void messageList::doSort() {
  if (sortColumn < 0) {
    sortColumn = kColDate;
    setColumnSortDirection(kColDate, -1);
  }
  sort();
}

// ---- operations

void messageList::initialize(messageListMessenger* theMessenger, QLabel* countLabel) {
  messenger = theMessenger;
  messageCount = countLabel;
}

void messageList::load(int32_t folderID) {
  betaStuff::guarded(QStringLiteral("messageList:load"), [&] {
    clear();
    if (!messenger) return;
    XJenvelopeIterator walk(messenger->envelopeStore());
    const bool server = messenger->amServer();
    std::shared_ptr<XJenvelope> envelope;
    std::vector<std::shared_ptr<XJenvelope>> shown;
    while (walk.nextEnvelope(envelope)) {
      if (!envelope) continue;
      const bool inView = folderID == XJenvelopeStuff::kFolderAll
                              ? XJenvelopeStuff::doesFolderAppearInAll(envelope->folderID)
                              : envelope->folderID == folderID;
      if (!inView) continue;
      if (server || (!envelope->isInternalMessage() &&
                     envelope->folderID != XJenvelopeStuff::kFolderSending)) {
        shown.push_back(envelope);
      }
    }
    // The rows are filled first and go in at once: one insertion for the view, not one a row.
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(shown.size()));
    for (const auto& one : shown) {
      auto* item = new QTreeWidgetItem();
      item->setFlags(item->flags() | Qt::ItemIsEditable);
      fillItem(*item, *one);
      items.append(item);
    }
    addTopLevelItems(items);
    doSort();
    updateMessageCountText();
  });
}

QString messageList::getRowMessageID(int32_t row) { return cell(row, kColID); }

QString messageList::getSelectedMessageID() {
  const int32_t row = listIndex();
  return row < 0 ? QString() : getRowMessageID(row);
}

int32_t messageList::getMessageIDrow(const QString& id) {
  for (int32_t row = 0; row < rowCount(); ++row) {
    if (QString::compare(cell(row, kColID), id, Qt::CaseInsensitive) == 0) return row;
  }
  return -1;
}

std::shared_ptr<XJmessage> messageList::getIDMessage(const QString& id) {
  if (!messenger || id.isEmpty()) return nullptr;
  return messenger->messageStore().getM(id);
}

std::shared_ptr<XJmessage> messageList::getRowMessage(int32_t row) {
  return getIDMessage(getRowMessageID(row));
}

std::shared_ptr<XJmessage> messageList::getSelectedMessage() {
  return getIDMessage(getSelectedMessageID());
}

std::shared_ptr<XJenvelope> messageList::getIDenvelope(const QString& id) {
  if (!messenger || id.isEmpty()) return nullptr;
  const variant stored = messenger->envelopeStore().get(id);
  return std::dynamic_pointer_cast<XJenvelope>(stored.toObject());
}

void messageList::setRowStatus(int32_t row, const QString& status) {
  if (messenger) messenger->setMessageStatus(getRowMessageID(row), status);
}

QStringList messageList::takeSelectedIDs() {
  // One pass, whatever the size of the selection: each row is looked at once.
  QStringList ids;
  for (int32_t row = 0; row < rowCount(); ++row)
    if (selected(row)) ids.append(getRowMessageID(row));
  clearSelection();
  return ids;
}

void messageList::transferSelectedRows(int32_t folderID, bool removeRows) {
  QStringList moved;
  QStringList toDelete;
  for (const QString& id : takeSelectedIDs()) {
    auto envelope = getIDenvelope(id);
    if (!envelope) {
      moved.append(id);
      continue;
    }
    auto delivery = std::dynamic_pointer_cast<XJenvelopeDelivery>(envelope);
    if (folderID == XJenvelopeStuff::kFolderTrash && delivery && delivery->isMessageNotDelvered()) {
      if (messenger->amServer()) {
        toDelete.append(id);
        continue;
      }
      messenger->abortMessageSend(id);
      delivery->deliveryAbort(QStringLiteral("delivery aborted by user"));
      delivery->status = QStringLiteral("11");
    }
    envelope->folderID = folderID;
    messenger->envelopeStore().set(id, variant(std::static_pointer_cast<Serializable>(envelope)));
    moved.append(id);
  }
  if (removeRows) {
    removeMessages(moved);
  } else {
    const QSet<QString> movedSet(moved.begin(), moved.end());
    for (int32_t row = 0; row < rowCount(); ++row) {
      const QString id = getRowMessageID(row);
      if (movedSet.contains(id)) updateRowWithMessage(row, id);
    }
    updateMessageCountText();
  }
  if (!toDelete.isEmpty()) {
    messenger->deleteMessages(toDelete, true, kDeletedOnServer);
    // Gone from the stores: the rows go from every view, "All" included.
    removeMessages(toDelete);
  }
}

void messageList::deleteSelectedRows() {
  const QStringList ids = takeSelectedIDs();
  if (!ids.isEmpty() && messenger) {
    messenger->deleteMessages(ids, messenger->amServer(), kDeletedOnServer);
  }
  removeMessages(ids);
}

void messageList::deleteFolder(int32_t folderID) {
  if (messenger) messenger->deleteFolder(folderID);
}

void messageList::removeListRow(int32_t row) { delete takeTopLevelItem(row); }

void messageList::removeMessages(const QStringList& ids) {
  if (ids.size() == 1) {
    const int32_t row = getMessageIDrow(ids.first());
    if (row >= 0) removeListRow(row);
  } else if (!ids.isEmpty()) {
    // Every row out and the kept ones back in one go: taking rows out one by one would move
    // the rows after each of them every time.
    const QSet<QString> gone(ids.begin(), ids.end());
    QList<QTreeWidgetItem*> kept;
    std::vector<bool> keptSelected;
    for (int32_t row = 0; row < rowCount(); ++row) keptSelected.push_back(selected(row));
    const QList<QTreeWidgetItem*> all = invisibleRootItem()->takeChildren();
    std::vector<bool> selectedAfter;
    for (qsizetype i = 0; i < all.size(); ++i) {
      if (gone.contains(all[i]->text(kColID))) {
        delete all[i];
      } else {
        kept.append(all[i]);
        selectedAfter.push_back(keptSelected[static_cast<size_t>(i)]);
      }
    }
    addTopLevelItems(kept);
    for (qsizetype i = 0; i < kept.size(); ++i)
      if (selectedAfter[static_cast<size_t>(i)]) kept[i]->setSelected(true);
  }
  updateMessageCountText();
}

void messageList::removeRow(int32_t row) {
  removeListRow(row);
  updateMessageCountText();
}

void messageList::messageIDwasDeleted(const QString& id) {
  const int32_t row = getMessageIDrow(id);
  if (row >= 0) removeRow(row);
}

void messageList::updateMessage(const QString& id) {
  const int32_t row = getMessageIDrow(id);
  if (row >= 0) updateRowWithMessage(row, id);
  updateMessageCountText();
}

void messageList::updateRowWithMessage(int32_t row, const QString& id) {
  if (auto envelope = getIDenvelope(id)) setRowData(row, *envelope);
}

void messageList::insertRow(const XJenvelope& envelope) {
  if (sortColumn < 0) {
    sortColumn = kColDate;
    setColumnSortDirection(kColDate, -1);
  }
  newRow(envelope);
  const int32_t added = rowCount() - 1;
  // The date column sorts by its hidden key, in the direction of the last sort by date.
  const bool byDate = sortColumn == kColDate;
  const int32_t column = byDate ? kColDateKey : sortColumn;
  const int32_t direction = byDate ? columnSortDirection(kColDate) : columnSortDirection(column);
  if (byDate) lastDateSortDirection = direction;
  auto before = [&](int32_t row) {  // whether the new row sorts before `row`
    int32_t result = 0;
    if (!Event_CompareRows(added, row, column, result)) {
      result = static_cast<int32_t>(QString::compare(cell(added, column), cell(row, column)));
      result = result < 0 ? -1 : (result > 0 ? 1 : 0);
    }
    return result * direction < 0;
  };
  // The rows are in order already: the new one goes after its equals, found by halving.
  int32_t low = 0;
  int32_t high = added;
  while (low < high) {
    const int32_t middle = low + (high - low) / 2;
    if (before(middle)) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  if (low != added) insertTopLevelItem(low, takeTopLevelItem(added));
  updateMessageCountText();
}

// ---- columns and count

void messageList::folderColumnVisible(bool visible) {
  const int32_t width = columnWidth(kColFolder);
  if ((visible && width >= 1) || (!visible && width == 0)) return;
  saveColumnWidths();
  restoreColumnWidths(visible);
  header()->setSectionResizeMode(kColFolder,
                                 visible ? QHeaderView::Interactive : QHeaderView::Fixed);
}

void messageList::restoreColumnWidths(bool showFolder) {
  auto setting = [this](const char* key, int32_t fallback) {
    return prefs ? prefs->get(QString::fromLatin1(key)).toInt() : fallback;
  };
  setColumnWidths(widthsString(showFolder, setting("colwFolder", 90), setting("colWwho", 120),
                               setting("colwDate", 120)));
}

void messageList::saveColumnWidths() {
  if (!prefs) return;
  prefs->set(QStringLiteral("colWwho"), variant(columnWidth(kColWho)));
  prefs->set(QStringLiteral("colwDate"), variant(columnWidth(kColDate)));
  if (columnWidth(kColFolder) > 0) {
    prefs->set(QStringLiteral("colwFolder"), variant(columnWidth(kColFolder)));
  }
  prefs->save();
}

void messageList::updateMessageCountText() {
  if (!messageCount) return;
  int32_t unread = 0;
  for (int32_t row = 0; row < rowCount(); ++row) {
    unread += cell(row, kColStatus) == QLatin1String("0") ? 1 : 0;
  }
  messageCount->setText(countText(rowCount(), unread));
}

}  // namespace quillet
