#pragma once
// The one window that edits an ordered list of named texts (the quick replies, the automatic
// replies): a two-column list of names and texts in the stored order, with New, Edit, Delete,
// Up, Down, row dragging, column sorting and Factory Defaults. All of it works on the rows
// only; OK replaces the store's whole content with the rows, in their order, and saves it once;
// Cancel (or closing the window by other means) leaves the store as it was.
//
// The window owns its handler and deletes itself once closed. The handler's finished runs after
// OK has closed the window, its cancelled as any other close is taken, both while the window
// still exists. A close is never refused, so that the application's quit always closes it.
// Main thread only.
#include <QPushButton>
#include <QTreeWidget>
#include <memory>

#include "widgets/preferencesOrderedHandler.h"
#include "widgets/winStateWindow.h"

namespace quillet {

class hash;

class WindowPreferencesOrdered : public winStateWindow {
 public:
  // Builds the window, fills it from the handler's store and shows it where it was left (its
  // place is saved in `winStates` under the handler's winStateKey).
  WindowPreferencesOrdered(std::unique_ptr<preferencesOrderedHandler> handler,
                           bool preventDeleteAll, bool columnSortable, preferences& winStates);
  ~WindowPreferencesOrdered() override;

  const std::unique_ptr<preferencesOrderedHandler> handler;
  const bool preventDeleteAll;
  const bool columnSortable;

  // Empties the list and fills it from `source`'s order and texts.
  void setup(hash& source);
  // Enables Edit, Delete, Up and Down for the present selection.
  void buttonEnabled();
  // Edits the selected row through the handler; nothing without a selection.
  void edit();
  // Exchanges two rows and moves the selection from `from` to `to`.
  void swapCell(int32_t from, int32_t to);
  // Whether a row has this name. Names compare as the store's keys do, without regard to case,
  // since two rows the store would take for one would lose an item on OK.
  bool nameExists(const QString& name);
  // The comparison nameExists uses, for the item dialog's test of a changed name.
  static bool sameName(const QString& a, const QString& b);

  // The button states as a table of the selection: row (-1 for none) and the row count.
  struct buttonStates {
    bool edit, del, up, down;
  };
  static buttonStates buttonsFor(int32_t selected, int32_t rows, bool preventDeleteAll);

  // Rows can be selected, edited through the dialog and dragged, but nothing drops into them.
  static constexpr Qt::ItemFlags rowFlags =
      Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;

  // The event handlers, as the buttons and the list call them.
  void OK_but_Action();
  void Cancel_but_Action();
  void New_but_Action();
  void Delete_but_Action();
  void Edit_but_Action() { edit(); }
  void up_but_Action();
  void down_but_Action();
  void factory_but_Action();
  bool QRlist_SortColumn(int column);
  bool QRlist_CellTextPaint(QPainter& g, int row, int column);

  QTreeWidget* QRlist;
  QPushButton *Edit_but, *New_but, *Delete_but, *up_but, *down_but, *factory_but, *Cancel_but,
      *OK_but;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Event_Open();
  int32_t selectedRow() const;
  bool done = false;
  Qt::SortOrder nextOrder = Qt::AscendingOrder;
};

}  // namespace quillet
