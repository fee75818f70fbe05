/*
 * Shows the envelopes of the messenger's store as rows of text cells and keeps those rows in step
 * when messages are moved, deleted, changed or added. A load filters the envelopes, fills items
 * outside the list, adds them together, then sorts and recounts. Moves and deletions go to the
 * messenger or its store first, and the rows are removed or refilled afterwards. Sorting shares
 * the sort column, a direction per column and the last date direction between sort, its hooks and
 * insertRow; a sort by date is carried out on a separate key column. The messenger and count label
 * come from initialize, and the column widths from the preferences when there are some.
 */
#include "widgets/messageList.h"

#include <QHash>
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
#include "core/ui/slicedTextInserter.h"
#include "messages/XJenvelopeDelivery.h"
#include "messages/XJenvelopeIterator.h"
#include "messages/XJenvelopeStuff.h"
#include "messages/XJmessengerStuff.h"
#include "messages/ZQfHash.h"
#include "widgets/messageListStuff.h"
#include "widgets/shortDateTimeCache.h"

namespace quillet {

using namespace messageListStuff;

namespace {

const QString kDeletedOnServer = QStringLiteral("message deleted manually on the server");

// Draws the status, icon and clip columns as pictures; their codes are never shown as text.
class messageListPainter : public QStyledItemDelegate {
 public:
  // The list is also the delegate's QObject parent, so it owns the delegate that refers back to
  // it.
  explicit messageListPainter(messageList& list) : QStyledItemDelegate(&list), owner(list) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const int column = index.column();
    const QString code = index.data().toString();
    // An empty clip code falls back to ordinary painting, but an empty icon code does not: it goes
    // on to pictureFor, which answers with the iconMail picture.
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
  // A null pixmap comes back when no picture source is set or the name is empty, and paint then
  // draws no picture.
  QPixmap named(const QString& name) const {
    return owner.pictures && !name.isEmpty() ? owner.pictures(name) : QPixmap();
  }
  QPixmap pictureFor(int column, const QString& code) const {
    if (column == kColStatus) return named(statusPictureName(code));
    if (column == kColClip)
      return named(code == QLatin1String("e") ? QStringLiteral("clip") : QStringLiteral("clipdim"));
    bool number = false;
    // Text that is no number converts to 0, which is also a valid index, so the flag has to be
    // checked too. With three icons in the list, codes 0 to 2 choose one, while -1, 3 or an empty
    // code give iconMail.
    const int index = code.toInt(&number);
    const auto& icons = XJmessengerStuff::XJMpictureList();
    if (!number || index < 0 || index >= static_cast<int>(icons.size())) {
      return named(QStringLiteral("iconMail"));
    }
    // The list of pictures only grows, so a picture decoded once stays right for its index.
    if (decoded.size() < icons.size()) decoded.resize(icons.size());
    // The vector is resized before this reference is taken, because growing it may move its
    // elements. A null entry means not decoded yet.
    QPixmap& picture = decoded[static_cast<size_t>(index)];
    if (picture.isNull()) {
      picture = QPixmap::fromImage(
          fileIconUtilities::decodeIcon(iconText::encode(icons[static_cast<size_t>(index)])));
    }
    return picture;
  }

  // A note is at first a peer's first line: its directional controls are painted as the message
  // views show them, so that they reorder nothing in the cell. The cell keeps its text.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = slicedTextInserter::withControlsShown(option->text);
  }

  // Only the Notes column is typed into; what is typed is the owner's to store once committed.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    // The items carry the editable flag for the whole row, so this is where the other columns are
    // kept read-only: without an editor the view has nothing to type into.
    if (index.column() != kColNotes) return nullptr;
    return QStyledItemDelegate::createEditor(parent, option, index);
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override {
    // The model takes the new text before cellAction runs, so the callback can read the committed
    // note from the cell.
    QStyledItemDelegate::setModelData(editor, model, index);
    if (owner.cellAction) owner.cellAction(index.row(), index.column());
  }

  messageList& owner;
  // The senders' icons as painted, by their index in the messenger's list of pictures.
  mutable std::vector<QPixmap> decoded;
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
  // The widget's own sorting stays off because sort() orders the rows, with its date keys and
  // tie-break. This call also switches off the header's clicks and sort arrow, so the two header
  // calls that turn them on must come after it.
  setSortingEnabled(false);
  setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  setItemDelegate(new messageListPainter(*this));
  header()->setSectionsClickable(true);
  header()->setSortIndicatorShown(true);
  header()->setStretchLastSection(false);
  header()->setMinimumSectionSize(0);  // the clip column is only 18 pixels wide
  QObject::connect(header(), &QHeaderView::sectionClicked, this,
                   betaStuff::guardedSlot([this](int column) {
                     // Only a second click on the same column reverses it; another column keeps
                     // the direction it had last. If Who was left descending, a click on Folder
                     // and then one on Who sorts Who descending again. Before any sort the column
                     // is -1, so the first click reverses nothing.
                     if (column == sortColumn)
                       setColumnSortDirection(column, -columnSortDirection(column));
                     sortColumn = column;
                     sort();
                   }));
  // No preferences are set at this point, so this applies the default widths; stored ones come in
  // with a later restoreColumnWidths.
  restoreColumnWidths(false);
}

// ---- the list box's part

QString messageList::cell(int32_t row, int32_t column) const {
  // A row outside the list, such as -1, has no item and reads as an empty cell, so callers need no
  // range check of their own.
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
  // The fallback of 1 also covers the sort column's initial -1, which orderItems passes here when
  // nothing has been sorted yet.
  return column >= 0 && column < kColumns ? directions[static_cast<size_t>(column)] : 1;
}

void messageList::setColumnSortDirection(int32_t column, int32_t direction) {
  if (column >= 0 && column < kColumns) {
    // Directions are kept to exactly -1 or 1 because comparison results are multiplied by them; a
    // 0 would make all rows equal, so it is stored as 1.
    directions[static_cast<size_t>(column)] = direction < 0 ? -1 : 1;
  }
}

void messageList::sort() {
  if (sortColumn < 0 || sortColumn >= kColumns) return;
  header()->setSortIndicator(
      sortColumn, columnSortDirection(sortColumn) < 0 ? Qt::DescendingOrder : Qt::AscendingOrder);
  // The arrow is set before the hook runs, so a sort by date marks the date column even though the
  // hook orders by the key column. A true answer means the hook has done the sorting.
  if (Event_SortColumn(sortColumn)) return;
  sortRowsBy(sortColumn, columnSortDirection(sortColumn));
}

void messageList::sortRowsBy(int32_t column, int32_t direction) {
  // The rows are taken out all at once, ordered stably and put back; their selection goes with
  // them. Touching the rows one by one in the list would cost a search of the list for each.
  const QSet<QTreeWidgetItem*> chosen = selectedRowItems();
  // The selection has to be read before this, since taking the rows out loses it. The items now
  // belong to no list until putBack returns them.
  const QList<QTreeWidgetItem*> taken = invisibleRootItem()->takeChildren();
  std::vector<QTreeWidgetItem*> items(taken.begin(), taken.end());
  orderItems(items, column, direction);
  putBack(QList<QTreeWidgetItem*>(items.begin(), items.end()), chosen);
}

void messageList::orderItems(std::vector<QTreeWidgetItem*>& items, int32_t column,
                             int32_t direction) {
  // Each row's keys are read once, not at every comparison: the date key as its number, and
  // the sorted column's text.
  struct keyed {
    QTreeWidgetItem* item;
    qulonglong date;
    QString text;
  };
  std::vector<keyed> rows;
  rows.reserve(items.size());
  const bool byDateKey = column == kColDateKey;
  for (QTreeWidgetItem* item : items) {
    // A date key that is no number reads as 0 and sorts as the smallest.
    rows.push_back(
        {item, item->text(kColDateKey).toULongLong(), byDateKey ? QString() : item->text(column)});
  }
  const int32_t lastDate = lastDateSortDirection;
  const int32_t sortedDirection = columnSortDirection(sortColumn);
  // Multiplying by the direction turns the order round but leaves a 0 at 0, so equal rows keep
  // their present order both ways. For a result of -1, direction 1 puts a first, while direction
  // -1 gives 1 and a does not precede b.
  std::stable_sort(rows.begin(), rows.end(), [&](const keyed& a, const keyed& b) {
    const int32_t result =
        byDateKey ? compareNumbers(a.date, b.date)
                  : compareRowKeys(a.text, b.text, a.date, b.date, lastDate, sortedDirection);
    return result * direction < 0;
  });
  for (size_t i = 0; i < rows.size(); ++i) items[i] = rows[i].item;
}

// Items are remembered rather than row numbers, because reordering or removing rows changes the
// numbers while the item pointers stay the same.
QSet<QTreeWidgetItem*> messageList::selectedRowItems() const {
  QSet<QTreeWidgetItem*> chosen;
  for (const int32_t row : selectedRowNumbers()) chosen.insert(topLevelItem(row));
  return chosen;
}

void messageList::putBack(const QList<QTreeWidgetItem*>& items,
                          const QSet<QTreeWidgetItem*>& chosen) {
  // New rows start after those already there. The callers here have emptied the list, so first is
  // 0 and the item at index 2 becomes row 2.
  const int32_t first = topLevelItemCount();
  addTopLevelItems(items);
  if (chosen.isEmpty()) return;
  // One selection of runs of rows: one change for the selection's watchers, not one a row.
  QList<int32_t> rows;
  for (qsizetype row = 0; row < items.size(); ++row)
    if (chosen.contains(items[row])) rows << first + int32_t(row);
  selectExactlyRows(rows);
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

// Turns the comma-separated widths into header sections, one entry a column. A star takes the
// remaining space; a missing or non-numeric entry counts as 0. A Folder entry of 90 gives 90
// pixels and 0 hides the column, while a Date entry of 50 is raised to the width its longest text
// needs.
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
    // A column without width is hidden, and columnWidth reports it as 0; folderColumnVisible and
    // saveColumnWidths tell by that 0 whether the folder column is shown.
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
  // The key column is compared by its keys alone; other columns also pass both date keys for the
  // tie-break. The result ignores the direction asked for, which the caller multiplies in, as
  // insertRow does.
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
  // The flag keeps a nested call from sorting again; such a call still answers true, so sort()
  // does not go on to order the column by its displayed text.
  if (!sorting) {
    sorting = true;
    // Kept beyond this sort: later sorts by other columns pass it to the comparison for rows that
    // tie, so they follow the date order last chosen.
    lastDateSortDirection = columnSortDirection(kColDate);
    setColumnSortDirection(kColDateKey, lastDateSortDirection);
    // The key column stands in as the sort column only while the rows are ordered, so that
    // orderItems reads the matching direction. It is set back to the date column afterwards, which
    // is what the next header click is compared with.
    sortColumn = kColDateKey;
    sortRowsBy(kColDateKey, lastDateSortDirection);
    sortColumn = kColDate;
    sorting = false;
  }
  return true;
}

// ---- rows

// What the rows filled at once share, made once for all of them: the Who fonts, the names of
// the folders and, for a whole load, the date texts.
struct messageList::fillContext {
  explicit fillContext(messageList& list) : plain(list.font()), italic(list.font()) {
    plain.setItalic(false);
    italic.setItalic(true);
    folderName = [&list, this](int32_t folder) {
      // Each folder is asked of the messenger once per context, however many rows it has. An empty
      // name, as when there is no messenger, is remembered too.
      auto known = folderNames.constFind(folder);
      if (known == folderNames.constEnd()) {
        known = folderNames.insert(folder,
                                   list.messenger ? list.messenger->folderName(folder) : QString());
      }
      return *known;
    };
  }
  // The folderName function holds this object's address, so a copy would go on using the first
  // object's names; copying is therefore ruled out.
  fillContext(const fillContext&) = delete;
  fillContext& operator=(const fillContext&) = delete;

  QFont plain;
  QFont italic;
  QHash<int32_t, QString> folderNames;
  std::function<QString(int32_t)> folderName;
  std::function<QString(double)> dateText = shortDateTime;
};

void messageList::setRowData(int32_t row, const XJenvelope& envelope) {
  if (auto* item = topLevelItem(row)) {
    fillContext context(*this);
    fillItem(*item, envelope, context);
  }
}

void messageList::fillItem(QTreeWidgetItem& item, const XJenvelope& envelope,
                           fillContext& context) {
  const rowCells cells = cellsFor(envelope, context.folderName, context.dateText);
  // The last column first: the row's cells are made in one go, not grown one by one.
  for (int column = kColumns - 1; column >= 0; --column) item.setText(column, cells.text[column]);
  // The font is set in both cases, because a refilled row may still carry the italic of its
  // earlier contents.
  item.setFont(kColWho, cells.whoItalic ? context.italic : context.plain);
}

// Appends at the end without sorting or recounting; insertRow moves the row to its place and
// updates the label afterwards.
void messageList::newRow(const XJenvelope& envelope) {
  auto* item = new QTreeWidgetItem();
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  addTopLevelItem(item);
  setRowData(rowCount() - 1, envelope);
}

// Changes the cell alone: neither the store nor the unread count follows. Its counterpart
// setRowStatus does the reverse, passing the status to the messenger and leaving the cell as it
// is.
void messageList::setRowStatusPicture(int32_t row, const QString& status) {
  if (auto* item = topLevelItem(row)) item->setText(kColStatus, status);
}

bool messageList::hasEnc(int32_t row) { return cell(row, kColClip) == QLatin1String("e"); }

void messageList::doSort() {
  // The first sort is by date, descending. Once a column has been chosen, further loads keep it
  // and its direction.
  if (sortColumn < 0) {
    sortColumn = kColDate;
    setColumnSortDirection(kColDate, -1);
  }
  sort();
}

// ---- operations

void messageList::initialize(messageListMessenger* theMessenger, QLabel* countLabel) {
  // Both pointers are borrowed and never deleted here. Without a messenger a load leaves the list
  // empty, and without a label no count is written.
  messenger = theMessenger;
  messageCount = countLabel;
}

void messageList::load(int32_t folderID) {
  betaStuff::guarded([&] {
    clear();
    if (!messenger) return;
    XJenvelopeIterator walk(messenger->envelopeStore());
    const bool server = messenger->amServer();
    std::shared_ptr<XJenvelope> envelope;
    std::vector<std::shared_ptr<XJenvelope>> shown;
    while (walk.nextEnvelope(envelope)) {
      if (!envelope) continue;
      // The view of all folders asks of each envelope's own folder whether it belongs there; any
      // other view needs an exact match.
      const bool inView = folderID == XJenvelopeStuff::kFolderAll
                              ? XJenvelopeStuff::doesFolderAppearInAll(envelope->folderID)
                              : envelope->folderID == folderID;
      if (!inView) continue;
      // A server lists whatever is in view. Elsewhere internal messages and the sending folder
      // stay out, so loading that very folder gives no rows.
      if (server || (!envelope->isInternalMessage() &&
                     envelope->folderID != XJenvelopeStuff::kFolderSending)) {
        shown.push_back(envelope);
      }
    }
    // The rows are filled first and go in at once: one insertion for the view, not one a row.
    fillContext context(*this);
    shortDateTimeCache dates;
    // The function refers to the local cache, which is enough because the texts are made only in
    // the loop below.
    context.dateText = [&dates](double seconds) { return dates.text(seconds); };
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(shown.size()));
    for (const auto& one : shown) {
      auto* item = new QTreeWidgetItem();
      item->setFlags(item->flags() | Qt::ItemIsEditable);
      fillItem(*item, *one, context);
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

// Searches from the top and returns the first match, ignoring case, or -1. It costs a pass over
// the rows, so work on many messages uses a set of ids instead.
int32_t messageList::getMessageIDrow(const QString& id) {
  for (int32_t row = 0; row < rowCount(); ++row) {
    if (QString::compare(cell(row, kColID), id, Qt::CaseInsensitive) == 0) return row;
  }
  return -1;
}

std::shared_ptr<XJmessage> messageList::getIDMessageHead(const QString& id, bool* textLeftOut) {
  // Cleared first, so the caller finds a definite false even when no message is looked up.
  if (textLeftOut) *textLeftOut = false;
  if (!messenger || id.isEmpty()) return nullptr;
  return messenger->messageStore().getMHead(id, textLeftOut);
}

std::unique_ptr<textSource> messageList::getIDTextReader(const QString& id, QString* why) {
  if (!messenger || id.isEmpty()) {
    if (why) *why = QStringLiteral("the message is not there");
    return nullptr;
  }
  return messenger->textReader(id, why);
}

std::shared_ptr<XJenvelope> messageList::getIDenvelope(const QString& id) {
  if (!messenger || id.isEmpty()) return nullptr;
  const variant stored = messenger->envelopeStore().get(id);
  // An object that is not an envelope gives null, the same answer as no object at all.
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

// Moves the selected messages to a folder, sorting their ids into two groups. Undelivered ones
// bound for the trash on a server are collected in toDelete and deleted outright; the rest go to
// moved. If A is missing from the store, B is ordinary and C is undelivered, a server's move to
// the trash gives moved = A, B and toDelete = C. The selection is read as ids because row numbers
// shift once rows go.
void messageList::transferSelectedRows(int32_t folderID, bool removeRows) {
  QStringList moved;
  QStringList toDelete;
  for (const QString& id : takeSelectedIDs()) {
    auto envelope = getIDenvelope(id);
    // A message no longer in the store counts as moved, so that its row still goes when rows are
    // removed. Without a messenger every lookup ends here, which is why the code below can use the
    // pointer unchecked.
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
      // Away from the server the sending is aborted and the delivery marked before the envelope is
      // stored below, so the new status is saved along with the new folder.
      messenger->abortMessageSend(id);
      delivery->deliveryAbort(QStringLiteral("delivery aborted by user"));
      delivery->status = QStringLiteral("11");
    }
    envelope->folderID = folderID;
    // Must come before the rows are handled: the rows that stay are refilled from the store and
    // would otherwise show the old folder.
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
    // The list is filled only on a server, so true here agrees with the amServer() that
    // deleteSelectedRows passes.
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
  // The rows go even without a messenger; with nothing selected this only refreshes the count.
  removeMessages(ids);
}

void messageList::deleteFolder(int32_t folderID) {
  if (messenger) messenger->deleteFolder(folderID);
}

// Taking an item out hands over its ownership, hence the delete. A row outside the list yields
// null, which delete ignores.
void messageList::removeListRow(int32_t row) { delete takeTopLevelItem(row); }

void messageList::removeMessages(const QStringList& ids) {
  // A single message is the common short way: its row is removed in place, and the other rows and
  // their selection are not rebuilt.
  if (ids.size() == 1) {
    const int32_t row = getMessageIDrow(ids.first());
    if (row >= 0) removeListRow(row);
  } else if (!ids.isEmpty()) {
    // Every row out and the kept ones back in one go: taking rows out one by one would move
    // the rows after each of them every time.
    const QSet<QString> gone(ids.begin(), ids.end());
    const QSet<QTreeWidgetItem*> chosen = selectedRowItems();
    QList<QTreeWidgetItem*> kept;
    for (QTreeWidgetItem* item : invisibleRootItem()->takeChildren()) {
      if (gone.contains(item->text(kColID))) {
        // The set of chosen items may still hold this pointer, but putBack only looks the kept
        // items up in it and never follows its entries. With rows A, B, C, D, C selected and B and
        // D removed, C comes back as row 1 and is selected again.
        delete item;
      } else {
        kept.append(item);
      }
    }
    putBack(kept, chosen);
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
  // The row is refilled where it stands and not sorted anew, even if the cell it is sorted by has
  // changed.
  if (row >= 0) updateRowWithMessage(row, id);
  updateMessageCountText();
}

void messageList::updateRowWithMessage(int32_t row, const QString& id) {
  // When the store has no such envelope the row keeps its old cells.
  if (auto envelope = getIDenvelope(id)) setRowData(row, *envelope);
}

void messageList::insertRow(const XJenvelope& envelope) {
  if (sortColumn < 0) {
    sortColumn = kColDate;
    setColumnSortDirection(kColDate, -1);
  }
  // The row is appended first so that its cells can be compared by row number like those of the
  // others.
  newRow(envelope);
  const int32_t added = rowCount() - 1;
  // The date column sorts by its hidden key, in the direction of the last sort by date.
  const bool byDate = sortColumn == kColDate;
  const int32_t column = byDate ? kColDateKey : sortColumn;
  const int32_t direction = byDate ? columnSortDirection(kColDate) : columnSortDirection(column);
  // Recorded as a sort by date would do, so later ties are broken in the same direction.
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
  // The search covers the rows before the new one, which is last. With keys 50, 40, 20 in
  // descending order and a new 30, row 1 (40) stays ahead and low becomes 2; the new row precedes
  // row 2 (20), so high becomes 2 and 30 goes in there. A new 40 would land after the old one.
  int32_t high = added;
  while (low < high) {
    const int32_t middle = low + (high - low) / 2;
    if (before(middle)) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  // Taking out the last row shifts no other, so the position found still holds.
  if (low != added) insertTopLevelItem(low, takeTopLevelItem(added));
  updateMessageCountText();
}

// ---- columns and count

void messageList::folderColumnVisible(bool visible) {
  const int32_t width = columnWidth(kColFolder);
  if ((visible && width >= 1) || (!visible && width == 0)) return;
  // Saving comes first because restoring reads the widths from the preferences: a Who column
  // dragged to 150 would otherwise jump back to its stored width.
  saveColumnWidths();
  restoreColumnWidths(visible);
  header()->setSectionResizeMode(kColFolder,
                                 visible ? QHeaderView::Interactive : QHeaderView::Fixed);
}

void messageList::restoreColumnWidths(bool showFolder) {
  auto setting = [this](const char* key, int32_t fallback) {
    // The fallback serves only when there are no preferences at all; otherwise their value is used
    // as it comes.
    return prefs ? prefs->get(QString::fromLatin1(key)).toInt() : fallback;
  };
  setColumnWidths(widthsString(showFolder, setting("colwFolder", 90), setting("colWwho", 120),
                               setting("colwDate", 120)));
}

void messageList::saveColumnWidths() {
  if (!prefs) return;
  prefs->set(QStringLiteral("colWwho"), variant(columnWidth(kColWho)));
  prefs->set(QStringLiteral("colwDate"), variant(columnWidth(kColDate)));
  // A hidden folder column measures 0, and storing that would lose the width it should reappear
  // with.
  if (columnWidth(kColFolder) > 0) {
    prefs->set(QStringLiteral("colwFolder"), variant(columnWidth(kColFolder)));
  }
  prefs->save();
}

void messageList::updateMessageCountText() {
  if (!messageCount) return;
  int32_t unread = 0;
  for (int32_t row = 0; row < rowCount(); ++row) {
    // Unread is read from the status cell, not from the store, so the cells have to be up to date
    // before this is called.
    unread += cell(row, kColStatus) == QLatin1String("0") ? 1 : 0;
  }
  messageCount->setText(countText(rowCount(), unread));
}

}  // namespace quillet
