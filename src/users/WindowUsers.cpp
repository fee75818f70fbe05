/*
 * Fills a checkable tree from the directory once, at construction, and holds the user's edits in
 * the window until OK. A row keeps the bare name under Qt::UserRole, and later steps look the
 * destination up again by that name instead of keeping a pointer to it. Delete takes rows out and
 * appends their names to deleteNames. ok_but_Action then compares the boxes of the remaining rows
 * with the stored marks, hands the collected names to the host, and refreshes and saves the
 * directory if a mark changed.
 */
#include "users/WindowUsers.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalBlocker>

#include "core/SystemAlerts.h"
#include "core/betaStuff.h"
#include "core/ui/slicedTextInserter.h"
#include "directory/XJdestinationList.h"
#include "users/usersWindowHost.h"
#include "widgets/ListBoxSelectAllable.h"
#include "widgets/anchorLayout.h"

namespace quillet {

namespace {

// The order must match the header labels set in the constructor; the last entry is the number of
// columns, 5, not a column.
enum column { nameColumn, statusColumn, versionColumn, serverColumn, emptyColumn, columns };
// The same letter as serverKey but looked up elsewhere: this one in a destination's flags,
// serverKey among its data items.
const QString serverFlag = QStringLiteral("s");
const QString hiddenKey = QStringLiteral("h");
const QString serverKey = QStringLiteral("s");

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString statusOf(const XJdestination& dest) {
  // The order matters: an address is shown when isAvailable() holds, and only a destination that
  // fails this but is marked available is reported through its server, such as "on via Srv".
  if (dest.isAvailable()) return QStringLiteral("on at ") + dest.TCPIPdest.ipAddr;
  if (dest.TCPIPdest.available)
    return QStringLiteral("on via ") +
           slicedTextInserter::withControlsShown(dest.getData(serverKey));
  return QStringLiteral("off");
}

}  // namespace

WindowUsers::WindowUsers(usersWindowHost& host, bool optionHeld, QWidget* parent)
    : QDialog(parent), host(host) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Users"));
  QFont twelve = QGuiApplication::font();
  twelve.setPointSize(12);
  setFont(twelve);
  auto* layout = new anchorLayout(this, QSize(379, 310));
  using L = anchorLayout;
  users = new ListBoxSelectAllable;
  users->setObjectName(QStringLiteral("users"));
  users->setColumnCount(columns);
  users->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Status"),
                          QStringLiteral("Version"), QStringLiteral("Server"), QString()});
  users->setRootIsDecorated(false);
  users->setSelectionMode(QAbstractItemView::ExtendedSelection);
  users->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  users->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  layout->add(users, QRect(20, 21, 339, 243), L::lockAll);
  ok_but = new QPushButton(QStringLiteral("OK"));
  ok_but->setDefault(true);
  layout->add(ok_but, QRect(290, 276, 69, 20), L::lockRight | L::lockBottom);
  cancel_but = new QPushButton(QStringLiteral("Cancel"));
  cancel_but->setAutoDefault(false);
  layout->add(cancel_but, QRect(209, 276, 69, 20), L::lockRight | L::lockBottom);
  delete_but = new QPushButton(QStringLiteral("Delete"));
  delete_but->setAutoDefault(false);
  delete_but->hide();
  layout->add(delete_but, QRect(20, 276, 69, 20), L::lockLeft | L::lockBottom);
  setMinimumSize(layout->grown(QSize(275, 64)));
  setMaximumSize(layout->grown(QSize(600, 32000)));
  // The base size has to be set before users_Open, which widens the window from its current
  // width().
  resize(layout->sizeHint());

  users_Open(optionHeld);
  delete_but_Open();
  // No row is selected yet, so this leaves Delete disabled until the selection changes.
  enableButtons();

  connect(users, &QTreeWidget::itemSelectionChanged, this,
          betaStuff::guardedSlot([this] { enableButtons(); }));
  connect(delete_but, &QPushButton::clicked, this,
          betaStuff::guardedSlot([this] { delete_but_Action(); }));
  connect(ok_but, &QPushButton::clicked, this, betaStuff::guardedSlot([this] { ok_but_Action(); }));
  connect(cancel_but, &QPushButton::clicked, this,
          betaStuff::guardedSlot([this] { cancel_but_Action(); }));
}

void WindowUsers::users_Open(bool optionHeld) {
  QHeaderView* header = users->header();
  header->setStretchLastSection(false);
  header->setMinimumSectionSize(80);
  header->setSectionResizeMode(QHeaderView::Interactive);
  // The call above sets the mode of all sections, so this exception must follow it. The status
  // column takes the width the others leave.
  header->setSectionResizeMode(statusColumn, QHeaderView::Stretch);
  users->setColumnWidth(nameColumn, 200);
  // Version and Server get their texts in each row even while hidden, so showing them is a matter
  // of width alone.
  users->setColumnHidden(versionColumn, true);
  users->setColumnHidden(serverColumn, true);
  users->setColumnHidden(emptyColumn, true);
  XJdestinationList* directory = host.destinations();
  // Extra width for the window: 70 plain, 70 + 50 = 120 with Version, 120 + 100 = 220 with Server
  // as well.
  int wider = 70;
  if (optionHeld) {
    users->setColumnHidden(versionColumn, false);
    users->setColumnWidth(versionColumn, 50);
    wider += 50;
    if (directory &&
        directory->getFlagNamesList(serverFlag, false, false, false, QString()).len() >= 2) {
      users->setColumnHidden(serverColumn, false);
      users->setColumnWidth(serverColumn, 100);
      wider += 100;
    }
  }
  resize(width() + wider, height());
  // Without a directory the window still opens, with its columns set up and no rows.
  if (!directory) return;

  QStringList names;
  directory->getSortedDestinationList(names, host.sortLast(), false);
  for (const QString& name : names) {
    std::shared_ptr<XJdestination> dest = directory->getDestination(name);
    if (!dest) continue;
    const bool server = dest->flags.contains(serverFlag, Qt::CaseInsensitive);
    // Passing the tree to the constructor appends the row and makes the tree its owner.
    auto* row = new QTreeWidgetItem(users);
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setData(nameColumn, Qt::UserRole, name);
    row->setText(nameColumn, server ? name + QStringLiteral(" (server)") : name);
    // The box is the reverse of the stored mark: an empty value gives a checked box, any other
    // text an unchecked one.
    row->setCheckState(nameColumn,
                       dest->getData(hiddenKey).isEmpty() ? Qt::Checked : Qt::Unchecked);
    row->setText(statusColumn, statusOf(*dest));
    // The peer's own words: its directional controls shown, so that they reorder nothing.
    row->setText(versionColumn, slicedTextInserter::withControlsShown(dest->version));
    row->setText(serverColumn, slicedTextInserter::withControlsShown(dest->getData(serverKey)));
  }
}

void WindowUsers::delete_but_Open() {
  XJdestinationList* directory = host.destinations();
  // A null directory counts as no server seen, so Delete is then offered.
  const bool serverSeen =
      directory && directory->getFlagNamesList(serverFlag, false, true, true, QString()).len() > 0;
  delete_but->setVisible(host.amServer() || !serverSeen);
}

QString WindowUsers::rowName(int row, const ListBoxSelectAllable& list) {
  // topLevelItem gives null for a row outside the list, and the caller then gets an empty name.
  const QTreeWidgetItem* item = list.topLevelItem(row);
  return item ? item->data(nameColumn, Qt::UserRole).toString() : QString();
}

void WindowUsers::enableButtons() {
  const QList<QTreeWidgetItem*> selected = users->selectedItems();
  // Two or more rows enable Delete even when the local user is among them, because
  // delete_but_Action passes over that row. Alone, the local user's row leaves it disabled.
  bool enable = selected.size() >= 2;
  if (selected.size() == 1)
    enable = !sameName(selected.first()->data(nameColumn, Qt::UserRole).toString(), host.myName());
  delete_but->setEnabled(enable);
}

void WindowUsers::delete_but_Action() {
  XJdestinationList* directory = host.destinations();
  QStringList onNames;
  const QString me = host.myName();
  {
    // Each selected row taken out is a change of the selection; the buttons are set once, below.
    const QSignalBlocker quiet(users);
    // Counts down because taking a row out moves the later ones up: going upwards, removing row 2
    // would put row 3 in its place and skip it. Names are therefore collected from the bottom up.
    for (int row = users->topLevelItemCount() - 1; row >= 0; --row) {
      QTreeWidgetItem* item = users->topLevelItem(row);
      if (!item->isSelected()) continue;
      const QString name = rowName(row, *users);
      if (sameName(name, me)) continue;
      std::shared_ptr<XJdestination> dest = directory ? directory->getDestination(name) : nullptr;
      // A name the directory no longer knows is treated as off, so its row can still be taken out.
      if (dest && dest->TCPIPdest.available) {
        onNames << name;
        continue;
      }
      // takeTopLevelItem passes ownership to the caller; the unique_ptr frees the row at the end
      // of this pass.
      std::unique_ptr<QTreeWidgetItem> gone(users->takeTopLevelItem(row));
      deleteNames.append(name);
    }
  }
  const QString pleaseTurnOff = QStringLiteral("currently on.  Please turn off before deleting.");
  if (onNames.size() == 1) {
    SystemAlerts::SystemAlert(onNames.first() + QStringLiteral(" is ") + pleaseTurnOff);
  } else if (onNames.size() > 1) {
    const QString joined = onNames.join(QStringLiteral(", "));
    // Up to 72 characters of joined names are spelt out: "Srv, Ann Lee" has 12 and is listed. From
    // 73 on the alert names nobody.
    SystemAlerts::SystemAlert(joined.size() < 73
                                  ? joined + QStringLiteral(" are ") + pleaseTurnOff
                                  : QStringLiteral("Many users are ") + pleaseTurnOff);
  }
  enableButtons();
}

void WindowUsers::ok_but_Action() {
  XJdestinationList* directory = host.destinations();
  bool changed = false;
  for (int row = 0; directory && row < users->topLevelItemCount(); ++row) {
    std::shared_ptr<XJdestination> dest = directory->getDestination(rowName(row, *users));
    if (!dest) continue;  // left the directory while the window was open
    const bool shown = users->topLevelItem(row)->checkState(nameColumn) == Qt::Checked;
    const bool hidden = !dest->getData(hiddenKey).isEmpty();
    // The box still agrees with the stored mark, so nothing is written. A hidden user whose box is
    // now checked gives true against false and goes on to have the mark emptied.
    if (shown == !hidden) continue;
    dest->setData(hiddenKey, shown ? QString() : QStringLiteral("1"));
    changed = true;
  }
  // Independent of the boxes: collected names are sent even when no mark changed.
  if (deleteNames.len() > 0) host.sendControlMailToAllDeleteName(deleteNames);
  // Set only inside the loop, which needs a directory, so the pointer is not null here. One
  // refresh and one save cover all changed rows.
  if (changed) {
    directory->refreshStatusClients(QString());
    directory->save();
  }
  // Hidden first because QDialog's close event calls reject() on a visible dialog, which would
  // lead into cancel_but_Action. On a hidden one, close() just closes and lets the window delete
  // itself.
  hide();
  close();
}

void WindowUsers::cancel_but_Action() {
  hide();
  close();
}

// QDialog calls this for Escape and when a visible dialog is closed, so both take the same path as
// the Cancel button.
void WindowUsers::reject() {
  betaStuff::guarded([&] { cancel_but_Action(); });
}

}  // namespace quillet
