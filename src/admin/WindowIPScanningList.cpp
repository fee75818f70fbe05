/*
 * Edits a comma-joined text of address ranges together with two numbers, working on its own copies
 * until the user confirms. The static init builds a window for one call; run fills it, blocks in
 * exec and afterwards rebuilds the text from the rows. Each row exists twice, as an item of the
 * tree and as a range in the rows vector, matched by position alone, so adding or removing must
 * change both at the same index. A range's active flag is shown as the item's check box and is
 * copied back into the range by rangeOfRow.
 */
#include "admin/WindowIPScanningList.h"

#include <QHeaderView>
#include <limits>

#include "admin/WindowIPScanning.h"
#include "admin/scanWindowsHost.h"
#include "core/IPscanRange.h"
#include "core/IPutilities.h"
#include "core/betaStuff.h"
#include "core/listUtilities.h"
#include "core/preferences.h"
#include "core/stringUtilities.h"
#include "widgets/anchorLayout.h"

namespace quillet {

namespace {

// Shared by all windows of this class. proposedPrefix and new_but_Action both test it for null
// before use.
scanWindowsHost* theHost = nullptr;

// Proposed by New while no host is set; with a host, its "listenPort" setting is used instead.
constexpr int32_t defaultPort = 3484;

editFieldUndoableKeyChecker* digitsField() {
  auto* field = new editFieldUndoableKeyChecker;
  field->setMultiLine(false);
  field->init(false, QStringLiteral("0123456789"));
  return field;
}

// The first three numbers, with their dots, of the address New proposes: the own network's.
QString proposedPrefix() {
  const QString own = theHost ? theHost->localIPaddress() : QString();
  // A missing, loopback or unparsable own address says nothing useful about the local network, so
  // a common private one stands in.
  if (own.isEmpty() || own == u"127.0.0.1" || !IPutilities::parseIPAddress(own)) {
    return QStringLiteral("192.168.1.");
  }
  return own.left(own.lastIndexOf(u'.') + 1);
}

}  // namespace

void WindowIPScanningList::setHost(scanWindowsHost* host) { theHost = host; }

bool WindowIPScanningList::init(QWidget* parent, QString& rangeList, int32_t& timeout,
                                int32_t& maxConnections) {
  WindowIPScanningList window(parent);
  return window.run(rangeList, timeout, maxConnections);
}

WindowIPScanningList::WindowIPScanningList(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("TCP/IP Scanning Addresses"));
  setModal(true);
  setSizeGripEnabled(true);

  new_but = new QPushButton(QStringLiteral("New"));
  edit_but = new QPushButton(QStringLiteral("Edit"));
  delete_but = new QPushButton(QStringLiteral("Delete"));
  // Auto-default buttons become the default when they get the focus; with that off, OK stays the
  // default.
  for (QPushButton* b : {new_but, edit_but, delete_but}) b->setAutoDefault(false);
  // Sorting stays off, as is Qt's default. Reordering the items would pair them with the wrong
  // entries of the rows vector.
  ranges = new QTreeWidget;
  ranges->setColumnCount(2);
  ranges->setHeaderLabels({QStringLiteral("IP Address"), QStringLiteral("Comments")});
  ranges->setRootIsDecorated(false);
  ranges->setSelectionMode(QAbstractItemView::SingleSelection);
  ranges->setColumnWidth(0, 140);
  ranges->header()->setStretchLastSection(true);
  ok_but = new QPushButton(QStringLiteral("OK"));
  ok_but->setDefault(true);
  cancel_but = new QPushButton(QStringLiteral("Cancel"));
  cancel_but->setAutoDefault(false);
  StaticText3 = new QLabel(QStringLiteral("Connection Timeout (seconds):"));
  StaticText3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  StaticText1 = new QLabel(QStringLiteral("Maximum Simultaneous Connections:"));
  StaticText1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  maxConnections = digitsField();
  timeout = digitsField();

  using L = anchorLayout;
  auto* layout = new anchorLayout(this, QSize(472, 273));
  layout->add(StaticText1, {10, 12, 228, 20});
  layout->add(maxConnections, {244, 10, 70, 24});
  layout->add(StaticText3, {10, 42, 228, 20});
  layout->add(timeout, {244, 40, 70, 24});
  layout->add(new_but, {10, 72, 80, 24});
  layout->add(edit_but, {96, 72, 80, 24});
  layout->add(delete_but, {182, 72, 80, 24});
  layout->add(ranges, {10, 104, 452, 128}, L::lockAll);
  layout->add(cancel_but, {296, 240, 80, 24}, L::lockRight | L::lockBottom);
  layout->add(ok_but, {382, 240, 80, 24}, L::lockRight | L::lockBottom);
  setMinimumSize(64, 64);

  setTabOrder(new_but, edit_but);
  setTabOrder(edit_but, delete_but);
  setTabOrder(delete_but, ranges);
  setTabOrder(ranges, ok_but);
  setTabOrder(ok_but, cancel_but);
  setTabOrder(cancel_but, maxConnections);
  setTabOrder(maxConnections, timeout);

  connect(new_but, &QPushButton::clicked, this,
          betaStuff::guardedSlot([this] { new_but_Action(); }));
  connect(edit_but, &QPushButton::clicked, this,
          betaStuff::guardedSlot([this] { edit_but_Action(); }));
  connect(delete_but, &QPushButton::clicked, this,
          betaStuff::guardedSlot([this] { delete_but_Action(); }));
  connect(ok_but, &QPushButton::clicked, this, betaStuff::guardedSlot([this] { ok_but_Action(); }));
  connect(cancel_but, &QPushButton::clicked, this,
          betaStuff::guardedSlot([this] { cancel_but_Action(); }));
  connect(ranges, &QTreeWidget::itemSelectionChanged, this,
          betaStuff::guardedSlot([this] { buttonEnabled(); }));
  connect(ranges, &QTreeWidget::itemDoubleClicked, this,
          betaStuff::guardedSlot([this] { ranges_DoubleClick(); }));
  // textChanged also fires when fill sets the texts. After the first of the two the other field is
  // still empty, so OK stays disabled until both hold a valid number.
  connect(maxConnections, &QTextEdit::textChanged, this,
          betaStuff::guardedSlot([this] { buttonEnabled(); }));
  connect(timeout, &QTextEdit::textChanged, this,
          betaStuff::guardedSlot([this] { buttonEnabled(); }));
  buttonEnabled();
}

WindowIPScanningList::~WindowIPScanningList() = default;

bool WindowIPScanningList::run(QString& rangeList, int32_t& timeoutValue,
                               int32_t& maxConnectionsValue) {
  try {
    fill(rangeList, timeoutValue, maxConnectionsValue);
    exec();

    // Both numbers are read into locals first, so that a failure in either leaves all three
    // arguments untouched.
    int32_t newTimeout = 0;
    int32_t newMaxConnections = 0;
    if (ok &&
        readNumber(*timeout, lowestTimeout, std::numeric_limits<int32_t>::max(), newTimeout) &&
        readNumber(*maxConnections, lowestMaxConnections, highestMaxConnections,
                   newMaxConnections)) {
      QStringList texts;
      for (int row = 0; row < ranges->topLevelItemCount(); ++row) {
        // Going through rangeOfRow, not the vector, picks up boxes the user ticked or cleared in
        // the list itself.
        texts << rangeOfRow(row)->serialize();
      }
      rangeList = texts.join(u',');
      timeoutValue = newTimeout;
      maxConnectionsValue = newMaxConnections;
    } else {
      // Keeps the result in step with the arguments: nothing was written, so run must return false
      // even after a press of OK.
      ok = false;
    }
  } catch (const std::exception& e) {
    betaStuff::betaException(e, "WindowIPScanningList:init");
    ok = false;
  }
  close();
  return ok;
}

// Appends to the rows already there without clearing them, so a second call on the same window
// would add its ranges below the first ones.
void WindowIPScanningList::fill(const QString& rangeList, int32_t timeoutValue,
                                int32_t maxConnectionsValue) {
  if (!rangeList.isEmpty()) {
    const list entries = listUtilities::splitList(rangeList, QStringLiteral(","));
    for (const variant& entry : entries.a) {
      auto range = std::make_shared<IPscanRange>();
      if (range->unserialize(entry.toString())) addRow(range);
    }
  }
  timeout->setText(stringUtilities::integerToString(timeoutValue));
  maxConnections->setText(stringUtilities::integerToString(maxConnectionsValue));
  buttonEnabled();
}

// The port is not part of the text, so ranges that differ only in port read the same here;
// new_but_Action compares these texts to find a row to replace.
QString WindowIPScanningList::makeAddress(const IPscanRange& range) {
  using stringUtilities::integerToString;
  QString address = range.prefix + integerToString(range.ipstart);
  if (range.ipend != range.ipstart) address += u'-' + integerToString(range.ipend);
  return address;
}

bool WindowIPScanningList::readNumber(const editFieldUndoableKeyChecker& field, int32_t lowest,
                                      int32_t highest, int32_t& value) {
  const QString text = field.text();
  if (text.isEmpty()) return false;
  // The comparison is made on the double, before the cast, so a number too large for int32, such
  // as 99999999999, is refused instead of overflowing. On failure value keeps what it had.
  const double number = stringUtilities::val(text);
  if (number < lowest || number > highest) return false;
  value = static_cast<int32_t>(number);
  return true;
}

void WindowIPScanningList::buttonEnabled() {
  try {
    const bool selected = selectedRow() >= 0;
    edit_but->setEnabled(selected);
    delete_but->setEnabled(selected);
    int32_t unused = 0;
    ok_but->setEnabled(
        readNumber(*timeout, lowestTimeout, std::numeric_limits<int32_t>::max(), unused) &&
        readNumber(*maxConnections, lowestMaxConnections, highestMaxConnections, unused));
  } catch (const std::exception& e) {
    betaStuff::betaException(e, "buttonEnabled");
  }
}

int WindowIPScanningList::selectedRow() const {
  const QList<QTreeWidgetItem*> chosen = ranges->selectedItems();
  return chosen.isEmpty() ? -1 : ranges->indexOfTopLevelItem(chosen.first());
}

// Besides looking up the range, this writes the row's box state into it. That works in a const
// method because the range is reached through a shared pointer.
std::shared_ptr<IPscanRange> WindowIPScanningList::rangeOfRow(int row) const {
  if (row < 0 || row >= static_cast<int>(rows.size())) return nullptr;
  rows[row]->active = ranges->topLevelItem(row)->checkState(0) == Qt::Checked;
  return rows[row];
}

int WindowIPScanningList::addRow(std::shared_ptr<IPscanRange> range) {
  auto* item = new QTreeWidgetItem;
  // The user can toggle the box in place, but the texts are not editable there; they change
  // through setRowValues.
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
  ranges->addTopLevelItem(item);
  rows.push_back(std::move(range));
  const int row = static_cast<int>(rows.size()) - 1;
  setRowValues(*rows.back(), row);
  return row;
}

void WindowIPScanningList::setRowValues(const IPscanRange& range, int row) {
  try {
    QTreeWidgetItem* item = ranges->topLevelItem(row);
    if (!item) return;
    item->setCheckState(0, range.active ? Qt::Checked : Qt::Unchecked);
    item->setText(0, makeAddress(range));
    item->setText(1, range.userComment);
  } catch (const std::exception& e) {
    betaStuff::betaException(e, "setRowValues");
  }
}

void WindowIPScanningList::new_but_Action() {
  auto range = std::make_shared<IPscanRange>();
  range->port =
      theHost ? theHost->networking().get(QStringLiteral("listenPort")).toInt() : defaultPort;
  range->active = true;
  range->prefix = proposedPrefix();
  // Equal start and end make the range dialog open with its Range box clear.
  range->ipstart = 1;
  range->ipend = 1;
  WindowIPScanning dialog(this);
  if (!dialog.init(*range)) return;

  // One row per address text for what New adds: the first row showing it takes the new range.
  const QString address = makeAddress(*range);
  for (int row = 0; row < ranges->topLevelItemCount(); ++row) {
    if (ranges->topLevelItem(row)->text(0) == address) {
      // Puts the new range object in the slot and drops this row's hold on the old one. The return
      // stops at the first match, so later rows with the same text stay as they are.
      rows[row] = range;
      setRowValues(*range, row);
      return;
    }
  }
  addRow(range);
}

void WindowIPScanningList::edit(int row) {
  try {
    // Row -1, which selectedRow gives for no selection, yields null here, so the handlers pass it
    // on unchecked.
    const std::shared_ptr<IPscanRange> range = rangeOfRow(row);
    if (!range) return;
    // The dialog works on a copy, and the row's range is overwritten only after a confirmed edit.
    // The copy already carries the current box state, so the dialog's Active box agrees with the
    // list.
    IPscanRange edited = *range;
    WindowIPScanning dialog(this);
    if (!dialog.init(edited)) return;
    *range = edited;
    setRowValues(*range, row);
  } catch (const std::exception& e) {
    betaStuff::betaException(e, "edit");
  }
}

void WindowIPScanningList::edit_but_Action() { edit(selectedRow()); }

void WindowIPScanningList::ranges_DoubleClick() { edit(selectedRow()); }

void WindowIPScanningList::delete_but_Action() {
  const int row = selectedRow();
  if (row < 0) return;
  rows.erase(rows.begin() + row);
  // takeTopLevelItem hands over ownership of the item, and the temporary unique_ptr deletes it at
  // once. The same index has just been erased from the vector, which keeps the two in step.
  std::unique_ptr<QTreeWidgetItem>(ranges->takeTopLevelItem(row));
  // Qt may move the selection to a neighbouring row on removal. Clearing it means another delete
  // needs a fresh choice.
  ranges->clearSelection();
  buttonEnabled();
}

// Only records the decision; run reads the rows and fields once exec has returned.
void WindowIPScanningList::ok_but_Action() {
  ok = true;
  hide();
  done(QDialog::Accepted);
}

void WindowIPScanningList::cancel_but_Action() {
  hide();
  done(QDialog::Rejected);
}

}  // namespace quillet
