#pragma once
// The archive window's list of transcripts: one row per envelope of the engine's envelope store,
// nine columns (messageListStuff.h), sorted by any column with the date as the tie-break, and a
// count label under it. The rows are rebuilt from the store on every load; the list keeps no
// data of its own.
#include <QLabel>
#include <QPixmap>
#include <QSet>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/textSource.h"
#include "messages/XJenvelope.h"
#include "widgets/ListBoxSelectAllable.h"
#include "widgets/messageListMessenger.h"

namespace quillet {

class XJmessage;
class preferences;

class messageList : public ListBoxSelectAllable {
 public:
  explicit messageList(QWidget* parent = nullptr);

  // The pictures of the status, icon and clip columns by name ("statusUnread", "iconMail",
  // "clip", ...); none drawn when it gives a null pixmap.
  std::function<QPixmap(const QString& name)> pictures;
  // The settings the column widths live in; none keeps the defaults and saves nothing.
  preferences* prefs = nullptr;

  // Hooks of the list: compare two rows for a sort by `column`, and take over a sort.
  bool Event_CompareRows(int32_t row1, int32_t row2, int32_t column, int32_t& result);
  bool Event_SortColumn(int32_t column);

  void initialize(messageListMessenger* messenger, QLabel* messageCount);
  void load(int32_t folderID);

  void setRowStatusPicture(int32_t row, const QString& status);
  void transferSelectedRows(int32_t folderID, bool removeRows);
  QString getRowMessageID(int32_t row);
  QString getSelectedMessageID();
  void doSort();
  void setRowData(int32_t row, const XJenvelope& envelope);
  void setRowStatus(int32_t row, const QString& status);
  bool hasEnc(int32_t row);
  int32_t getMessageIDrow(const QString& id);
  // The stored message `id` without a long text (ZQfHash::getMHead: `textLeftOut` says when
  // its text was left out), and its text a piece at a time: a transcript in the archive may be
  // far longer than memory should hold. Null when the store has none.
  std::shared_ptr<XJmessage> getIDMessageHead(const QString& id, bool* textLeftOut);
  std::unique_ptr<textSource> getIDTextReader(const QString& id, QString* why);
  std::shared_ptr<XJenvelope> getIDenvelope(const QString& id);
  void deleteFolder(int32_t folderID);
  void deleteSelectedRows();
  void updateMessage(const QString& id);
  void newRow(const XJenvelope& envelope);
  void insertRow(const XJenvelope& envelope);
  void messageIDwasDeleted(const QString& id);
  void folderColumnVisible(bool visible);
  void updateMessageCountText();
  void restoreColumnWidths(bool showFolder);
  void saveColumnWidths();
  void removeMessages(const QStringList& ids);
  void updateRowWithMessage(int32_t row, const QString& id);
  void removeRow(int32_t row);
  // The message IDs of the selected rows in list order; the selection is cleared.
  QStringList takeSelectedIDs();

  // Called once a cell edit is committed (only the Notes column is editable), never when the
  // list fills its cells.
  std::function<void(int32_t row, int32_t column)> cellAction;

  // The list box's part: rows, cells, selection and sorting by index.
  int32_t rowCount() const { return topLevelItemCount(); }
  QString cell(int32_t row, int32_t column) const;
  bool cellItalic(int32_t row, int32_t column) const;
  bool selected(int32_t row) const;
  void setSelected(int32_t row, bool on);
  int32_t selCount() const;
  int32_t listIndex() const;  // the first selected row, -1 when none
  int32_t sortedColumn() const { return sortColumn; }
  int32_t columnSortDirection(int32_t column) const;
  void setColumnSortDirection(int32_t column, int32_t direction);
  void setSortedColumn(int32_t column) { sortColumn = column; }
  // Asks the sort hook, then sorts by the sort column in its direction (the user's header
  // clicks come here too).
  void sort();
  // The widths string last set, and the actual width of a column.
  QString columnWidths() const { return widths; }
  void setColumnWidths(const QString& text);
  int32_t columnWidth(int32_t column) const;

  bool sorting = false;
  int32_t lastDateSortDirection = 0;
  messageListMessenger* messenger = nullptr;
  QLabel* messageCount = nullptr;

 private:
  void sortRowsBy(int32_t column, int32_t direction);
  // Orders rows out of the list stably by `column` in `direction`, as sortRowsBy does.
  void orderItems(std::vector<QTreeWidgetItem*>& items, int32_t column, int32_t direction);
  // The rows selected now.
  QSet<QTreeWidgetItem*> selectedRowItems() const;
  // Appends `items` to the list and makes those in `chosen` the selection.
  void putBack(const QList<QTreeWidgetItem*>& items, const QSet<QTreeWidgetItem*>& chosen);
  void applyWidths();
  struct fillContext;
  // Writes the envelope's cells into `item`, in the list or not yet.
  void fillItem(QTreeWidgetItem& item, const XJenvelope& envelope, fillContext& context);
  // The least width that shows column's content whole: the pictures, the longest date; 0 for
  // the others.
  int neededWidth(int32_t column) const;
  void removeListRow(int32_t row);

  int32_t sortColumn = -1;
  std::array<int32_t, 9> directions{1, 1, 1, 1, 1, 1, 1, 1, 1};
  QString widths;
};

}  // namespace quillet
