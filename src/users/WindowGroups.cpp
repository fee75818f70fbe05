/*
 * Edits the groups in `g`, while the check boxes hold the members of one group at a time, the one
 * named by `curGroupName`. A change of selection first moves the boxes into `g` under the old name
 * and then redraws them for the new one. New, Rename and Delete change `g`, the rows and
 * `curGroupName` in step, since a stale name would send the marks to the wrong group. OK moves the
 * last marks over and hands `g` to the store.
 */
#include "users/WindowGroups.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <memory>

#include "core/betaStuff.h"
#include "core/hashStuff.h"
#include "core/listUtilities.h"
#include "users/WindowGroupName.h"
#include "users/ZQgroups.h"
#include "widgets/anchorLayout.h"

namespace quillet {

namespace {

const QString editSelectAll = QStringLiteral("EditSelectAll");
// Members are kept as one string, such as "Ann;Bob", which selectDests splits and setGroupDests
// joins.
const QString separator = QStringLiteral(";");

}  // namespace

WindowGroups::WindowGroups(ZQgroups& store, const QStringList& users, preferences& winStates,
                           QWidget* parent)
    : winStateWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                 Qt::WindowMinMaxButtonsHint),
      store(store) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Groups"));
  QFont twelve = QGuiApplication::font();
  twelve.setPointSize(12);
  setFont(twelve);
  auto* layout = new anchorLayout(this, QSize(400, 293));
  using L = anchorLayout;
  new_but = new QPushButton(QStringLiteral("New"));
  layout->add(new_but, QRect(20, 14, 69, 20));
  rename_but = new QPushButton(QStringLiteral("Rename"));
  layout->add(rename_but, QRect(101, 14, 69, 20));
  delete_but = new QPushButton(QStringLiteral("Delete"));
  layout->add(delete_but, QRect(182, 14, 69, 20));
  StaticText1 = new QLabel(QStringLiteral("Groups:"));
  layout->add(StaticText1, QRect(20, 46, 100, 20));
  dests_txt = new QLabel;
  dests_txt->setTextFormat(Qt::PlainText);  // group names come from peers too
  layout->add(dests_txt, QRect(211, 46, 169, 20), L::lockLeft | L::lockTop | L::lockRight);
  groups = new QListWidget;
  groups->setSelectionMode(QAbstractItemView::SingleSelection);
  groups->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  layout->add(groups, QRect(20, 67, 170, 174), L::lockLeft | L::lockTop | L::lockBottom);
  dests = new QListWidget;
  dests->setSelectionMode(QAbstractItemView::NoSelection);
  dests->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  layout->add(dests, QRect(210, 67, 170, 174), L::lockAll);
  cancel_but = new QPushButton(QStringLiteral("Cancel"));
  layout->add(cancel_but, QRect(230, 253, 69, 20), L::lockRight | L::lockBottom);
  ok_but = new QPushButton(QStringLiteral("OK"));
  ok_but->setDefault(true);
  layout->add(ok_but, QRect(311, 253, 69, 20), L::lockRight | L::lockBottom);
  for (QPushButton* button : {new_but, rename_but, delete_but, cancel_but})
    button->setAutoDefault(false);
  setMinimumSize(layout->grown(QSize(400, 300)).expandedTo(layout->sizeHint()));
  // The maximum width may not fall below the minimum, which the layout's size hint can push past
  // the grown 500. The height is in effect unlimited.
  setMaximumSize(std::max(minimumWidth(), layout->grown(QSize(500, 300)).width()), 32000);
  resize(minimumSize());

  // dests_Open: every known user, unchecked.
  for (const QString& user : users) {
    auto* row = new QListWidgetItem(user, dests);
    // The flags leave out selecting and editing, so a row answers through its check box alone. The
    // box is drawn only once a check state has been set.
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    row->setCheckState(Qt::Unchecked);
  }
  // groups_Open: the store's groups in ascending order.
  QStringList names;
  store.keysAsStringList(names);
  // Letter case is ignored first, or "Zoo" would come before "ann". Names that differ in case
  // alone fall back to the exact comparison, which keeps their order definite.
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
  });
  groups->addItems(names);

  connect(groups, &QListWidget::itemSelectionChanged, this,
          betaStuff::guardedSlot([this] { groups_Change(); }));
  connect(groups, &QListWidget::itemDoubleClicked, this,
          betaStuff::guardedSlot([this] { renameCurGroup(); }));
  connect(new_but, &QPushButton::clicked, this,
          betaStuff::guardedSlot([this] { new_but_Action(); }));
  connect(rename_but, &QPushButton::clicked, this,
          betaStuff::guardedSlot([this] { renameCurGroup(); }));
  connect(delete_but, &QPushButton::clicked, this,
          betaStuff::guardedSlot([this] { delete_but_Action(); }));
  connect(ok_but, &QPushButton::clicked, this, betaStuff::guardedSlot([this] { ok_but_Action(); }));
  connect(cancel_but, &QPushButton::clicked, this,
          betaStuff::guardedSlot([this] { cancel_but_Action(); }));

  Constructor(winStates, QStringLiteral("groups"));
  // From here on edits go to `g`. No group is selected yet, so buttonEnabled starts with the
  // controls off and the plain header.
  hashStuff::copyHash(store, g);
  buttonEnabled();
}

void WindowGroups::buttonEnabled() {
  const bool selected = !groups->selectedItems().isEmpty();
  if (!selected) clearDestsHeader();
  for (QWidget* control : std::initializer_list<QWidget*>{delete_but, dests, rename_but})
    control->setEnabled(selected);
}

// Redraws the boxes from `g` and writes nothing. "Ann;Bob;Ghost" against the rows Ann, Bob and Cid
// checks the first two; an empty name unchecks every row.
void WindowGroups::selectDests(const QString& name) {
  const list members =
      name.isEmpty() ? list() : listUtilities::splitList(g.get(name).toString(), separator);
  for (int row = 0; row < dests->count(); ++row) {
    QListWidgetItem* item = dests->item(row);
    const bool member = listUtilities::inStringList(item->text(), members);
    item->setCheckState(member ? Qt::Checked : Qt::Unchecked);
  }
}

// Replaces the group's members with the checked rows, in row order, so a member without a row
// drops out. With nothing checked the group stays, with an empty string. An empty name means that
// no group is current, and nothing is stored.
void WindowGroups::setGroupDests(const QString& name) {
  if (name.isEmpty()) return;
  QStringList members;
  for (int row = 0; row < dests->count(); ++row)
    if (dests->item(row)->checkState() == Qt::Checked) members << dests->item(row)->text();
  g.set(name, members.join(separator));
}

void WindowGroups::setDestsHeader(const QString& name) {
  QString header = QStringLiteral("Users in \"$1\":");
  // replace makes a single pass, so a group name that itself contains "$1" is shown as it is.
  dests_txt->setText(header.replace(QStringLiteral("$1"), name));
}

void WindowGroups::clearDestsHeader() { dests_txt->setText(QStringLiteral("Users:")); }

// The members are read before the old entry goes. They are those last stored in `g`; newer marks
// stay in the boxes and follow under the new name later. The new entry goes in as an addition, so
// the group loses its place in the order of keys.
void WindowGroups::renameGroup(const QString& oldName, const QString& newName) {
  const QString members = g.get(oldName).toString();
  g.delete_(oldName);
  g.set(newName, members);
}

void WindowGroups::renameCurGroup() {
  if (curGroupName.isEmpty()) return;
  // The dialog works on a copy, so `curGroupName` still holds the old key for renameGroup.
  QString name = curGroupName;
  WindowGroupName dialog(this);
  if (!dialog.init(name, g)) return;
  if (name.compare(curGroupName, Qt::CaseInsensitive) == 0) return;
  renameGroup(curGroupName, name);
  // If the old name stayed here, the next change of selection would store the marks under it and
  // bring the old group back.
  curGroupName = name;
  setDestsHeader(name);
  // groups_Change and delete_but_Action take the group's name from the row's text, so the row has
  // to follow. The selection does not change, and the row keeps its place even if the new name
  // sorts elsewhere.
  if (QListWidgetItem* row = groups->currentItem(); row && row->isSelected()) row->setText(name);
}

void WindowGroups::groups_Change() {
  buttonEnabled();
  const QList<QListWidgetItem*> selected = groups->selectedItems();
  const QString newName = selected.isEmpty() ? QString() : selected.first()->text();
  lastGroupName = curGroupName;
  curGroupName = newName;
  // The boxes still show the group being left, so they are stored before selectDests overwrites
  // them. Going from "Sales" to "Night Shift" writes the marks under "Sales" first.
  if (!lastGroupName.isEmpty() && lastGroupName.compare(newName, Qt::CaseInsensitive) != 0)
    setGroupDests(lastGroupName);
  selectDests(curGroupName);
  setDestsHeader(curGroupName);
  // Needed a second time: with nothing selected, setDestsHeader has just written an empty name
  // between quotes, and this puts "Users:" back.
  buttonEnabled();
}

void WindowGroups::new_but_Action() {
  QString name;
  WindowGroupName dialog(this);
  if (!dialog.init(name, g)) return;
  // Runs groups_Change with nothing selected, which stores the marks of the group being left.
  groups->clearSelection();
  // The entry has to exist before its row is selected, because selecting runs groups_Change, which
  // reads the members from `g`.
  g.set(name, QString());
  groups->addItem(name);
  groups->setCurrentRow(groups->count() - 1, QItemSelectionModel::ClearAndSelect);
}

void WindowGroups::delete_but_Action() {
  const QList<QListWidgetItem*> selected = groups->selectedItems();
  if (selected.isEmpty()) return;
  g.delete_(selected.first()->text());
  // The deleted group's check marks are stored nowhere.
  curGroupName.clear();
  lastGroupName.clear();
  // Removing the row can change the selection and run groups_Change. With both names already
  // empty, that call cannot store the marks under the deleted name and revive it. takeItem hands
  // the row over, so it is freed here.
  std::unique_ptr<QListWidgetItem> gone(groups->takeItem(groups->row(selected.first())));
  groups->clearSelection();
  buttonEnabled();
  selectDests(QString());
}

void WindowGroups::ok_but_Action() {
  // The marks of the selected group are in the boxes alone until now; without this step the last
  // edits would be lost.
  setGroupDests(curGroupName);
  store.setAllGroups(g, false);
  recordState();
  hide();
  close();
}

void WindowGroups::cancel_but_Action() {
  recordState();
  hide();
  close();
}

// Changes the boxes, not `g`; the marks are stored with the next change of selection or OK. With
// no group selected they go nowhere.
bool WindowGroups::EditSelectAll_Action() {
  for (int row = 0; row < dests->count(); ++row) dests->item(row)->setCheckState(Qt::Checked);
  return true;
}

bool WindowGroups::hasMenuHandler(const QString& name) const {
  return name.compare(editSelectAll, Qt::CaseInsensitive) == 0;
}

bool WindowGroups::menuHandler(const QString& name) {
  return hasMenuHandler(name) && EditSelectAll_Action();
}

void WindowGroups::EnableMenuItems(const itemLookup& item) {
  // The lookup may give no action for this name, and then there is nothing to enable.
  if (QAction* action = item(editSelectAll)) action->setEnabled(dests->count() > 0);
}

}  // namespace quillet
