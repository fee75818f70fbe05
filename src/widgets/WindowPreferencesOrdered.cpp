/*
 * Keeps an ordered list of names and texts as rows of a tree widget, which are the working copy
 * until the user decides. setup turns a source's order into rows and lets the handler fill each
 * one; the buttons, header clicks and drags then change nothing but those rows. OK hands the rows
 * to the store through rowCells before it closes the window. Each close ends in closeEvent, where
 * the done flag tells a confirmed close from a cancelled one. Button states depend on the selected
 * row and the row count, so code that changes the count without a selection signal calls
 * buttonEnabled itself.
 */
#include "widgets/WindowPreferencesOrdered.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QStyledItemDelegate>

#include "core/Dictionary.h"
#include "core/PreferencesStuff.h"
#include "core/aHash.h"
#include "core/betaStuff.h"
#include "core/preferencesOrdered.h"
#include "widgets/anchorLayout.h"

namespace quillet {

namespace {

// The store reads the rows through this.
class rowCells : public listBoxCells {
 public:
  // Holds a reference, so the tree must outlive this object; OK_but_Action keeps it just for the
  // length of the load.
  explicit rowCells(QTreeWidget& list) : list(list) {}
  int32_t ListCount() override { return list.topLevelItemCount(); }
  QString List(int32_t row) override { return Cell(row, 0); }
  QString Cell(int32_t row, int32_t column) override {
    // topLevelItem gives null for a row outside the list, and such a row reads as an empty text.
    QTreeWidgetItem* item = list.topLevelItem(row);
    return item ? item->text(column) : QString();
  }

 private:
  QTreeWidget& list;
};

// Lets the handler paint a cell's text itself.
class handlerPaintedCells : public QStyledItemDelegate {
 public:
  // The window is made the parent because a view does not take ownership of its delegate.
  handlerPaintedCells(WindowPreferencesOrdered& window)
      : QStyledItemDelegate(&window), window(window) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    // The handler may change the pen, font or clip; restoring before the fallback below lets the
    // default painting start from the painter state Qt passed in.
    painter->save();
    const bool drawn = window.QRlist_CellTextPaint(*painter, index.row(), index.column());
    painter->restore();
    if (!drawn) QStyledItemDelegate::paint(painter, option, index);
  }

 private:
  WindowPreferencesOrdered& window;
};

QPushButton* button(const QString& caption, const char* name) {
  auto* b = new QPushButton(caption);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoDefault(false);
  return b;
}

}  // namespace

// handlerIn is empty once the member has been moved from it, so the body must use the member
// handler.
WindowPreferencesOrdered::WindowPreferencesOrdered(
    std::unique_ptr<preferencesOrderedHandler> handlerIn, bool preventDeleteAllIn,
    bool columnSortableIn, preferences& winStates)
    : winStateWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                  Qt::WindowMinimizeButtonHint),
      handler(std::move(handlerIn)),
      preventDeleteAll(preventDeleteAllIn),
      columnSortable(columnSortableIn) {
  // An accepted close only schedules the deletion for the event loop, which is why OK_but_Action
  // can still use its members after close(). The window must therefore be created with new.
  setAttribute(Qt::WA_DeleteOnClose);

  QRlist = new QTreeWidget;
  QRlist->setObjectName(QStringLiteral("QRlist"));
  QRlist->setColumnCount(2);
  QRlist->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Text")});
  QRlist->setRootIsDecorated(false);
  QRlist->setSelectionMode(QAbstractItemView::SingleSelection);
  QRlist->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A drag reorders the items in the widget itself, and OK reads them from top to bottom, so no
  // separate order has to be kept in step.
  QRlist->setDragDropMode(QAbstractItemView::InternalMove);
  QRlist->setDefaultDropAction(Qt::MoveAction);
  QRlist->setEditTriggers(QAbstractItemView::NoEditTriggers);
  QRlist->header()->setSectionResizeMode(QHeaderView::Fixed);
  // The name column keeps its 120 pixels and the text column takes the rest, so the columns fill
  // the view without a horizontal scroll bar.
  QRlist->header()->setStretchLastSection(true);
  QRlist->header()->setSectionsClickable(columnSortable);
  QRlist->setColumnWidth(0, 120);
  QRlist->setItemDelegate(new handlerPaintedCells(*this));

  Edit_but = button(QStringLiteral("Edit"), "Edit_but");
  New_but = button(QStringLiteral("New"), "New_but");
  Delete_but = button(QStringLiteral("Delete"), "Delete_but");
  up_but = button(QStringLiteral("Up"), "up_but");
  down_but = button(QStringLiteral("Down"), "down_but");
  factory_but = button(QStringLiteral("Factory Defaults"), "factory_but");
  Cancel_but = button(QStringLiteral("Cancel"), "Cancel_but");
  OK_but = button(QStringLiteral("OK"), "OK_but");
  OK_but->setDefault(true);

  using L = anchorLayout;
  // The rectangles below are laid out for a 462 by 255 window with margins of 20: OK ends at 373 +
  // 69 = 442 across and 215 + 20 = 235 down.
  auto* layout = new anchorLayout(this, QSize(462, 255));
  layout->add(Edit_but, {20, 14, 69, 20});
  layout->add(New_but, {101, 14, 69, 20});
  layout->add(Delete_but, {182, 14, 69, 20});
  layout->add(up_but, {320, 14, 55, 20}, L::lockRight | L::lockTop);
  layout->add(down_but, {387, 14, 55, 20}, L::lockRight | L::lockTop);
  layout->add(QRlist, {20, 46, 422, 157}, L::lockAll);
  layout->add(factory_but, {20, 215, 150, 20}, L::lockLeft | L::lockBottom);
  layout->add(Cancel_but, {292, 215, 69, 20}, L::lockRight | L::lockBottom);
  layout->add(OK_but, {373, 215, 69, 20}, L::lockRight | L::lockBottom);
  setMinimumSize(layout->grown(QSize(405, 200)));
  setMaximumSize(layout->grown(QSize(1000, 32000)));
  // Each call puts its second widget right after its first, so the calls have to follow the chain
  // from the list to Factory Defaults.
  setTabOrder(QRlist, OK_but);
  setTabOrder(OK_but, Cancel_but);
  setTabOrder(Cancel_but, New_but);
  setTabOrder(New_but, Delete_but);
  setTabOrder(Delete_but, Edit_but);
  setTabOrder(Edit_but, up_but);
  setTabOrder(up_but, down_but);
  setTabOrder(down_but, factory_but);

  connect(OK_but, &QPushButton::clicked, this, betaStuff::guardedSlot([this] { OK_but_Action(); }));
  connect(Cancel_but, &QPushButton::clicked, this,
          betaStuff::guardedSlot([this] { Cancel_but_Action(); }));
  connect(New_but, &QPushButton::clicked, this,
          betaStuff::guardedSlot([this] { New_but_Action(); }));
  connect(Delete_but, &QPushButton::clicked, this,
          betaStuff::guardedSlot([this] { Delete_but_Action(); }));
  connect(Edit_but, &QPushButton::clicked, this,
          betaStuff::guardedSlot([this] { Edit_but_Action(); }));
  connect(up_but, &QPushButton::clicked, this, betaStuff::guardedSlot([this] { up_but_Action(); }));
  connect(down_but, &QPushButton::clicked, this,
          betaStuff::guardedSlot([this] { down_but_Action(); }));
  connect(factory_but, &QPushButton::clicked, this,
          betaStuff::guardedSlot([this] { factory_but_Action(); }));
  connect(QRlist, &QTreeWidget::itemSelectionChanged, this,
          betaStuff::guardedSlot([this] { buttonEnabled(); }));
  connect(QRlist, &QTreeWidget::itemDoubleClicked, this,
          betaStuff::guardedSlot([this] { edit(); }));
  connect(QRlist->header(), &QHeaderView::sectionClicked, this,
          betaStuff::guardedSlot([this](int column) {
            // True means the click is dealt with and the rows keep their order. Otherwise the rows
            // are sorted and the direction flips for the next click. Both columns share that
            // direction: after an ascending sort by name, a click on the text column sorts
            // descending.
            if (QRlist_SortColumn(column)) return;
            QRlist->sortItems(column, nextOrder);
            nextOrder = nextOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
          }));
  // The window's default and cancel buttons.
  for (auto key : {Qt::Key_Return, Qt::Key_Enter})
    connect(new QShortcut(key, this), &QShortcut::activated, OK_but, &QPushButton::click);
  // The shortcuts click the buttons rather than call the actions, so keys and mouse take the same
  // guarded path.
  connect(new QShortcut(Qt::Key_Escape, this), &QShortcut::activated, Cancel_but,
          &QPushButton::click);

  // Without a saved place the window comes up in the middle of the main screen.
  resize(layout->sizeHint());
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect r(QPoint(), size());
    r.moveCenter(screen->availableGeometry().center());
    setGeometry(r);
  }
  // Title and rows are in place before Constructor takes over the window, and the centred geometry
  // above is already set by then.
  Event_Open();
  Constructor(winStates, handler->winStateKey());
}

WindowPreferencesOrdered::~WindowPreferencesOrdered() = default;

void WindowPreferencesOrdered::Event_Open() {
  setWindowTitle(handler->title());
  setup(handler->thePrefs());
  // Filling the list selects nothing, so no selection signal arrives; without this call the four
  // row buttons would stay enabled from their creation.
  buttonEnabled();
}

// Takes any hash, so the store and the factory defaults go through the same code. An order of Yes,
// No gives row 0 "Yes" and row 1 "No". A source without an order leaves the list empty, though the
// handler's init still runs.
void WindowPreferencesOrdered::setup(hash& source) {
  QRlist->clear();
  const std::optional<list> order = PreferencesStuff::prefrencesGetOrder(source);
  handler->init(*this);
  if (!order) return;
  for (int32_t i = 0; i < order->len(); ++i) {
    const QString name = order->get(i).toString();
    auto* item = new QTreeWidgetItem(QStringList{name});  // owned by the list
    item->setFlags(rowFlags);
    QRlist->addTopLevelItem(item);
    // The item has to be in the list first, because setCell finds it by row number; the one just
    // added is the last, at count - 1.
    handler->setCell(source, *QRlist, QRlist->topLevelItemCount() - 1, name);
  }
}

// Single selection mode means the first selected item is the sole one; -1 stands for no selection.
int32_t WindowPreferencesOrdered::selectedRow() const {
  const QList<QTreeWidgetItem*> selected = QRlist->selectedItems();
  return selected.isEmpty() ? -1 : QRlist->indexOfTopLevelItem(selected.first());
}

WindowPreferencesOrdered::buttonStates WindowPreferencesOrdered::buttonsFor(int32_t selected,
                                                                            int32_t rows,
                                                                            bool preventDeleteAll) {
  // Down needs this test as well: with -1 selected of 3 rows, -1 < 2 would otherwise enable it.
  // Row 2 of 3 gets Edit, Delete and Up, but not Down, since 2 < 2 fails. With preventDeleteAll a
  // single row can be edited but not deleted.
  const bool any = selected >= 0;
  return {any, any && (!preventDeleteAll || rows >= 2), selected > 0, any && selected < rows - 1};
}

void WindowPreferencesOrdered::buttonEnabled() {
  const buttonStates s = buttonsFor(selectedRow(), QRlist->topLevelItemCount(), preventDeleteAll);
  Edit_but->setEnabled(s.edit);
  Delete_but->setEnabled(s.del);
  up_but->setEnabled(s.up);
  down_but->setEnabled(s.down);
}

void WindowPreferencesOrdered::edit() {
  if (selectedRow() >= 0) handler->edit(*QRlist, *this);
}

// Exchanges the texts and leaves the two items where they are; both carry the same rowFlags, so
// nothing else has to move. A row outside the list makes this do nothing.
void WindowPreferencesOrdered::swapCell(int32_t from, int32_t to) {
  QTreeWidgetItem* a = QRlist->topLevelItem(from);
  QTreeWidgetItem* b = QRlist->topLevelItem(to);
  if (!a || !b) return;
  for (int column : {0, 1}) {
    const QString t = a->text(column);
    a->setText(column, b->text(column));
    b->setText(column, t);
  }
  // The selection follows the moved text, so repeated clicks on Up carry the same entry further.
  // The selection signal also refreshes the buttons for the new row.
  a->setSelected(false);
  QRlist->setCurrentItem(b);
  b->setSelected(true);
}

bool WindowPreferencesOrdered::sameName(const QString& a, const QString& b) {
  return Dictionary::fold(a) == Dictionary::fold(b);
}

// Looks at every row, including the one being edited, so a caller that edits a row must first rule
// out its own old name with sameName.
bool WindowPreferencesOrdered::nameExists(const QString& name) {
  for (int32_t row = 0; row < QRlist->topLevelItemCount(); ++row)
    if (sameName(QRlist->topLevelItem(row)->text(0), name)) return true;
  return false;
}

void WindowPreferencesOrdered::New_but_Action() {
  handler->newItem(*QRlist, *this);
  // A new row changes the count but not necessarily the selection. With row 1 of 2 selected Down
  // is off; after an addition 1 < 2 holds and it must come on.
  buttonEnabled();
}

void WindowPreferencesOrdered::Delete_but_Action() {
  // buttonsFor already disables Delete for a single protected row; this holds the rule for direct
  // calls too.
  if (preventDeleteAll && QRlist->topLevelItemCount() == 1) {
    QApplication::beep();
    return;
  }
  const int32_t row = selectedRow();
  if (row < 0) return;
  // takeTopLevelItem hands the item to the caller, so the pointer here deletes it when the method
  // returns.
  std::unique_ptr<QTreeWidgetItem> gone(QRlist->takeTopLevelItem(row));
  buttonEnabled();
}

void WindowPreferencesOrdered::up_but_Action() {
  // The bounds in this method and the next also cover the -1 of an empty selection.
  const int32_t i = selectedRow();
  if (i > 0) swapCell(i, i - 1);
}

void WindowPreferencesOrdered::down_but_Action() {
  const int32_t i = selectedRow();
  if (i >= 0 && i < QRlist->topLevelItemCount() - 1) swapCell(i, i + 1);
}

void WindowPreferencesOrdered::factory_but_Action() {
  // The defaults go into a temporary hash and from there into the rows, so the store is not
  // written here.
  aHash defaults;
  handler->thePrefs().getDefaults(defaults);
  setup(defaults);
  // Clearing the list resets its selection without a signal, so the buttons are refreshed by hand.
  buttonEnabled();
}

bool WindowPreferencesOrdered::QRlist_SortColumn(int) { return !columnSortable; }

bool WindowPreferencesOrdered::QRlist_CellTextPaint(QPainter& g, int row, int column) {
  return handler->cellTextPaint(g, *QRlist, row, column);
}

void WindowPreferencesOrdered::OK_but_Action() {
  rowCells rows(*QRlist);
  // The rows are stored before anything closes: if this throws, done stays false and the window
  // stays open with its rows.
  handler->thePrefs().loadFromListBox(rows);
  recordState();
  // Must be set before close(), because closeEvent takes a close with done still false for a
  // cancel.
  done = true;
  close();
  handler->finished();
}

void WindowPreferencesOrdered::Cancel_but_Action() { close(); }

void WindowPreferencesOrdered::closeEvent(QCloseEvent* event) {
  betaStuff::guarded([&] {
    // The window has no close box; a close that OK did not start (Cancel, the window manager,
    // the application's quit) is a Cancel, so the handler always hears how the window ended.
    // The close is never refused: Qt gives up a whole quit when one window refuses to close.
    const bool cancelling = !done;
    // The state before the change is kept in cancelling, since the cancelled call below needs it
    // after done is set. Setting done also keeps a second close event from reporting a second
    // cancel.
    if (cancelling) {
      recordState();
      done = true;
    }
    winStateWindow::closeEvent(event);
    // Comes after the base handler so that its verdict on the event cannot stand as a refusal.
    event->accept();
    if (cancelling) handler->cancelled();
  });
}

}  // namespace quillet
