#pragma once
// The rows of a list of users as the list handlers drive them, without a widget: cells of text,
// a tag per cell (also of a column beyond the shown ones), a picture per row, the selection and
// the scroll position. destsListBox is the one on screen. Rows and columns count from 0; a row
// argument must name an existing row. Event-loop thread only.
#include <QList>
#include <QString>
#include <QVariant>
#include <cstdint>

namespace quillet {

// The availability picture of a row.
enum class destPicture { none, destOn, destOff, destDash };

class destsList {
 public:
  virtual ~destsList() = default;

  virtual int32_t rowCount() const = 0;
  // The first selected row, -1 when none.
  virtual int32_t firstSelectedRow() const = 0;
  virtual int32_t selectedCount() const = 0;
  // Every selected row once, in ascending order.
  virtual QList<int32_t> selectedRows() const = 0;
  // The row that addRow or insertRow made last, -1 before any.
  virtual int32_t lastAddedRow() const = 0;
  // Appends a row whose first column holds `text` and the others nothing.
  virtual void addRow(const QString& text) = 0;
  // Puts a row whose first column holds `text` before `row` (at the end when it is the row
  // count); the rows from there on move down one, keeping their cells, tags and selection.
  virtual void insertRow(int32_t row, const QString& text) = 0;
  // Takes `row` away; the rows after it move up one, keeping their cells, tags and selection.
  virtual void removeRow(int32_t row) = 0;
  virtual void deleteAllRows() = 0;

  virtual QString cell(int32_t row, int32_t column) const = 0;
  virtual void setCell(int32_t row, int32_t column, const QString& text) = 0;
  // An invalid QVariant when nothing was stored.
  virtual QVariant cellTag(int32_t row, int32_t column) const = 0;
  virtual void setCellTag(int32_t row, int32_t column, const QVariant& tag) = 0;
  virtual destPicture rowPicture(int32_t row) const = 0;
  virtual void setRowPicture(int32_t row, destPicture picture) = 0;

  virtual bool selected(int32_t row) const = 0;
  virtual void setSelected(int32_t row, bool on) = 0;
  // Selects exactly `rows` (in any order, repeats allowed), as one change of the selection.
  virtual void setSelectedRows(const QList<int32_t>& rows) = 0;
  // Selects (`on`) or deselects `rows`, the others keeping their state, as one change.
  virtual void setRowsSelected(const QList<int32_t>& rows, bool on) = 0;

  // Whoever watches the selection hears of its changes once each; while notices are held (the
  // holds nest), it hears of all the changes made meanwhile once, when the last hold ends.
  virtual void holdSelectionNotices() = 0;
  virtual void releaseSelectionNotices() = 0;
  // Holds the notices of `list` for its own lifetime: a change made of several steps (rows made
  // anew, then selected) is then one change for the watchers.
  class heldSelectionNotices {
   public:
    explicit heldSelectionNotices(destsList& list) : list(list) { list.holdSelectionNotices(); }
    ~heldSelectionNotices() { list.releaseSelectionNotices(); }
    heldSelectionNotices(const heldSelectionNotices&) = delete;
    heldSelectionNotices& operator=(const heldSelectionNotices&) = delete;

   private:
    destsList& list;
  };

  // The top visible row.
  virtual int32_t scrollPosition() const = 0;
  virtual void setScrollPosition(int32_t row) = 0;
  // The list's height and the height of one line of its text, in pixels.
  virtual int32_t listHeight() const = 0;
  virtual int32_t textLineHeight() const = 0;

  // Column widths as a text of comma-separated pixel widths, "*" for the one that takes the
  // rest ("*,25"); sets the column count to the number of widths.
  virtual void setColumnWidths(const QString& widths) = 0;
  virtual int32_t columnCount() const = 0;

  // Tells whoever watches the list that a row's availability changed.
  virtual void doStatusChange() = 0;
};

}  // namespace quillet
