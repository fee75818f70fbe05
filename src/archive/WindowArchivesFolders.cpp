// The archive window's folders: the folder pop-up and its "Transfer To" submenu, loading a
// folder, and making, renaming and deleting the user's folders.
#include <algorithm>

#include "archive/WindowArchives.h"
#include "archive/ZQfolders.h"
#include "archive/archiveDialogs.h"
#include "archive/archiveHost.h"
#include "core/SystemAlerts.h"
#include "core/betaStuff.h"
#include "core/preferences.h"
#include "messages/XJenvelopeStuff.h"
#include "widgets/bevelPopUp.h"
#include "widgets/messageList.h"

namespace quillet {

namespace {

// These must match the texts buildFolderMenus gives the items: setupFoldersMenus compares the item
// at 4 with kTrash to learn whether the menu has its Trash items.
const QString kAll = QStringLiteral("All");
const QString kIn = QStringLiteral("In");
const QString kTrash = QStringLiteral("Trash");

std::shared_ptr<ConItem> item(const QString& text) { return std::make_shared<ConItem>(text); }

// Does no range check: `at` must lie from 0 to the number of items.
void insertItem(HCMenu& menu, int32_t at, const QString& text) {
  menu.Items.insert(menu.Items.begin() + at, item(text));
}

void removeItem(HCMenu& menu, int32_t at) {
  if (at >= 0 && at < static_cast<int32_t>(menu.Items.size()))
    menu.Items.erase(menu.Items.begin() + at);
}

bool same(const QString& a, const QString& b) {
  return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

}  // namespace

// Any value but 0 means a Trash is used, including -1, which also empties it at quit.
bool WindowArchives::trashInUse() { return prefs.get(QStringLiteral("trashOptions")).toInt() != 0; }

QString WindowArchives::folderCaption() { return folders_ftab->getCaption(); }

void WindowArchives::folders_ftab_Open() {
  folders_ftab->setIcon(host.picture(QStringLiteral("folder")));
}

// Builds the form with a Trash and no user folders: ten items, "Trash" at 4 and "Empty Trash"
// last. The offsets are still 0 here, so setupFoldersMenus must run before the handlers that work
// out places from them.
void WindowArchives::buildFolderMenus() {
  FolderMenu = std::make_shared<HCMenu>();
  FolderMenuTransfer = std::make_shared<HCMenu>();
  FolderMenuTransfer->SpaceForMark = false;
  for (const char* text : {"Transfer To", "-", "All", "In"})
    FolderMenu->Items.push_back(item(QString::fromUtf8(text)));
  for (const char* text : {"In", "Trash"})
    FolderMenuTransfer->Items.push_back(item(QString::fromUtf8(text)));
  for (const char* text :
       {"Trash", "-", "New Folder\u2026", "Rename Folder\u2026", "Delete Folder", "Empty Trash"})
    FolderMenu->Items.push_back(item(QString::fromUtf8(text)));
  FolderMenu->Items[0]->Hierarchical = true;
  FolderMenu->Items[0]->HierMenu = FolderMenuTransfer;
  folders_ftab->Menu = FolderMenu;
}

// Rebuilds the part of both menus that varies, then records the names in shownUserFolders. The
// offsets, that list and the items must always agree, since clicks are resolved by position alone.
void WindowArchives::setupFoldersMenus(const QString& current) {
  HCMenu& menu = *FolderMenu;
  HCMenu& transfer = *FolderMenuTransfer;
  // Read from the menu and not from the preference, which may have changed since the menus were
  // last set up.
  const bool trashShown = menu.Items.size() > 4 && menu.Items[4]->Text == kTrash;
  // The user items go first, so that the places of the trash items below are the fixed ones.
  const int32_t userItems = shownUserFolders.isEmpty() ? 0 : shownUserFolders.size() + 1;
  // Uses the offsets of the previous setup, so it must come before they are reassigned. Later
  // items shift down after each removal, so the same place is removed each time: two folders take
  // three rounds, one for their separator.
  for (int32_t i = 0; i < userItems; ++i) {
    removeItem(menu, FolderOffsetToUserItems);
    removeItem(transfer, FolderTransferOffsetToUserItems);
  }
  shownUserFolders.clear();
  if (!trashInUse()) {
    FolderOffsetToUserItems = 4;
    FolderTransferOffsetToUserItems = 1;
    TotalFolderMenuItems = 8;
    FolderBuiltInItemsCount = 2;
    if (trashShown) {
      removeItem(menu, 4);
      menu.Items.pop_back();
      removeItem(transfer, 1);
    }
  } else {
    FolderOffsetToUserItems = 5;
    FolderTransferOffsetToUserItems = 2;
    TotalFolderMenuItems = 10;
    FolderBuiltInItemsCount = 3;
    if (!trashShown) {
      insertItem(menu, 4, kTrash);
      menu.Items.push_back(item(QStringLiteral("Empty Trash")));
      insertItem(transfer, 1, kTrash);
    }
  }
  setDeleteButtonCaption();

  QStringList names;
  folders.keysAsStringList(names);
  // Names that differ only in case fall back to an exact comparison, which keeps the order
  // definite.
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    const int byName = QString::compare(a, b, Qt::CaseInsensitive);
    return byName != 0 ? byName < 0 : a < b;
  });
  // Without user folders no extra separator goes in, and shownUserFolders stays empty to match.
  if (names.isEmpty()) return;
  // With a Trash and two folders, the separator lands at 5, the names at 6 and 7, and the fixed
  // separator moves to 8, with "New Folder…" at 9.
  insertItem(menu, FolderOffsetToUserItems, QStringLiteral("-"));
  transfer.Items.push_back(item(QStringLiteral("-")));
  for (int32_t i = 0; i < names.size(); ++i) {
    // A name is shown as it is: "&" stays a letter (the presenter keeps it literal).
    insertItem(menu, FolderOffsetToUserItems + 1 + i, names[i]);
    transfer.Items.push_back(item(names[i]));
    // The rebuilt items carry no mark, so the current folder's is set again, and the caption takes
    // the store's spelling. If `current` is no user folder, the caption stays as it was.
    if (same(names[i], current)) {
      menu.Items[static_cast<size_t>(FolderOffsetToUserItems + 1 + i)]->Checked = true;
      folders_ftab->setCaption(names[i]);
    }
  }
  shownUserFolders = names;
}

// Sets what is enabled just before the menu is used: transfers need selected rows, while renaming
// and deleting need a user folder on show.
void WindowArchives::folders_ftab_MouseDown() {
  HCMenu& menu = *FolderMenu;
  HCMenu& transfer = *FolderMenuTransfer;
  const bool rows = message_lb->selCount() > 0;
  menu.Items[0]->Enabled = rows;
  menu.Items[1]->Enabled = rows;
  if (rows) {
    const int32_t shown = folders.getFolderID(folderCaption());
    const bool all = shown == ZQfolders::kAll;
    for (size_t i = 0; i < transfer.Items.size(); ++i) {
      const int32_t target = transferTarget(static_cast<int32_t>(i));
      // The folder on show is no target for its own rows; a target of 0, such as the separator, is
      // disabled too.
      transfer.Items[i]->Enabled = target != 0 && (all || target != shown);
    }
  }
  const int32_t n = shownUserFolders.size();
  // The place of the separator before "New Folder…", from which the commands are counted: 5 with a
  // Trash and no folders, 8 with two. folderClick counts the same way, so the two must change
  // together.
  const int32_t commands = FolderOffsetToUserItems + (n > 0 ? n + 1 : 0);
  const int32_t rename = commands + 2;
  const int32_t del = commands + 3;
  bool userShown = false;
  // Relies on the marks that cmdLoadFolder and setupFoldersMenus leave on the user items.
  for (int32_t i = 0; i < n; ++i)
    userShown =
        userShown || menu.Items[static_cast<size_t>(FolderOffsetToUserItems + 1 + i)]->Checked;
  menu.Items[static_cast<size_t>(rename)]->Enabled = userShown;
  menu.Items[static_cast<size_t>(del)]->Enabled = userShown;
}

// With a Trash the submenu is In, Trash, separator, folders: index 3 gives k = 0, the first user
// folder. Without one, index 2 does. The separator gives k = -1 and so 0.
int32_t WindowArchives::transferTarget(int32_t index) {
  if (index == 0) return ZQfolders::kIn;
  if (index == 1 && FolderTransferOffsetToUserItems == 2) return ZQfolders::kTrash;
  const int32_t k = index - FolderTransferOffsetToUserItems - 1;
  if (k < 0 || k >= shownUserFolders.size()) return 0;
  return folders.getFolderID(shownUserFolders[k]);
}

void WindowArchives::folders_ftab_Change(HCMenu* menu) {
  if (!menu || menu->SelectedItem < 0) return;
  const int32_t index = menu->SelectedItem;
  // Cleared before acting, so that a repeated call for the same choice returns at the check above.
  menu->SelectedItem = -1;
  if (menu == FolderMenu.get()) {
    folderClick(index);
  } else if (menu == FolderMenuTransfer.get()) {
    host.resetIdle();
    const int32_t target = transferTarget(index);
    if (target == 0) return;
    const bool all = folders.getFolderID(folderCaption()) == ZQfolders::kAll;
    // "All" keeps the moved rows, since they still belong to it, except those sent to the Trash.
    const bool remove = !all || target == ZQfolders::kTrash;
    // A transcript on show whose row leaves the list is closed first, as a deletion does, so that
    // the view never shows what the folder no longer holds.
    if (remove && isMessageOpen()) cmdOpenClose(true);
    message_lb->transferSelectedRows(target, remove);
  }
}

// Places that are neither a folder nor a command, such as separators, fall through to the default
// and do nothing.
void WindowArchives::folderClick(int32_t index) {
  host.resetIdle();
  const int32_t n = shownUserFolders.size();
  const int32_t commands = FolderOffsetToUserItems + (n > 0 ? n + 1 : 0);
  if (index == 2) return cmdLoadFolder(kAll);
  if (index == 3) return cmdLoadFolder(kIn);
  // Without a Trash, place 4 is a separator, hence the check of the offset.
  if (index == 4 && FolderOffsetToUserItems == 5) return cmdLoadFolder(kTrash);
  if (n > 0 && index > FolderOffsetToUserItems && index <= FolderOffsetToUserItems + n)
    return cmdLoadFolder(shownUserFolders[index - FolderOffsetToUserItems - 1]);
  switch (index - commands) {
    case 1:
      return folderNew();
    case 2:
      return folderRename();
    case 3:
      return cmdFolderDelete();
    case 4:
      if (FolderOffsetToUserItems == 5) cmdEmptyTrash();
      return;
    default:
      return;
  }
}

// The one route by which the menu, renaming aside, changes the folder on show. An open transcript
// is closed first, because it belongs to the list about to be replaced.
void WindowArchives::cmdLoadFolder(const QString& name) {
  host.resetIdle();
  if (isMessageOpen()) cmdOpenClose(true);
  const int32_t id = folders.getFolderID(name);
  message_lb->folderColumnVisible(same(name, kAll));
  message_lb->load(id);
  folders_ftab->setCaption(name);
  // Reads the folder's caption, so it must follow setCaption.
  setDeleteButtonCaption();
  HCMenu& menu = *FolderMenu;
  const int32_t n = shownUserFolders.size();
  // Starts after "Transfer To" and its separator. Every later item is set, not just the match,
  // which clears the old mark; separators and commands have no folder name and end unmarked.
  for (size_t i = 2; i < menu.Items.size(); ++i) {
    const int32_t at = static_cast<int32_t>(i);
    QString folder;
    if (at == 2) folder = kAll;
    if (at == 3) folder = kIn;
    if (at == 4 && FolderOffsetToUserItems == 5) folder = kTrash;
    if (n > 0 && at > FolderOffsetToUserItems && at <= FolderOffsetToUserItems + n)
      folder = shownUserFolders[at - FolderOffsetToUserItems - 1];
    menu.Items[i]->Checked = !folder.isEmpty() && same(folder, name);
  }
  message_lb->setFocus();
}

// With "All" on show, a folder counts as current too if its transcripts appear there. The answer
// stays false if the guarded part fails before setting it.
bool WindowArchives::isFolderCurrent(int32_t folderID) {
  bool current = false;
  betaStuff::guarded([&] {
    const int32_t shown = folders.getFolderID(folderCaption());
    current = shown == folderID ||
              (shown == ZQfolders::kAll && XJenvelopeStuff::doesFolderAppearInAll(folderID));
  });
  return current;
}

bool WindowArchives::nameFolder(QString& name) {
  return askFolderName ? askFolderName(name) : archiveDialogs::askFolderName(folders, name, this);
}

void WindowArchives::folderNew() {
  QString name;
  if (nameFolder(name)) cmdFolderNew(name);
}

// The old name is kept apart because nameFolder overwrites `name`, which starts as the current
// caption.
void WindowArchives::folderRename() {
  const QString old = folderCaption();
  QString name = old;
  if (nameFolder(name)) cmdFolderRename(old, name);
}

// The new folder is not opened: the menus are rebuilt around the present caption, since a name
// sorted in among the others shifts their places.
void WindowArchives::cmdFolderNew(const QString& name) {
  host.resetIdle();
  if (folders.defined(name) || !folders.nameRefusal(name, QString()).isEmpty()) return;
  if (folders.newFolder(name) == 0) return;
  setupFoldersMenus(folderCaption());
  folders.save();
}

void WindowArchives::cmdFolderRename(const QString& oldName, const QString& newName) {
  host.resetIdle();
  if (!folders.defined(oldName) || newName == oldName) return;
  // nameRefusal lets a folder change only the case of its letters; the store's keys ignore case,
  // so the old key goes first, or the new spelling would land on it and change nothing.
  if (!folders.nameRefusal(newName, oldName).isEmpty()) return;
  // The id is carried over to the new name. Lists are loaded by id, so the folder on show needs no
  // reloading.
  const int32_t id = folders.get(oldName).toInt();
  folders.delete_(oldName);
  // If the new name is not taken, the old one goes back with its id; the menus were not touched
  // yet and still hold.
  if (!folders.newFolder(newName, id)) {
    folders.newFolder(oldName, id);
    return;
  }
  // Marks the new name and makes it the caption, which suits folderRename, where the renamed
  // folder is the one on show.
  setupFoldersMenus(newName);
  folders.save();
}

// Deletes the folder on show, so the list's row count tells whether it is empty.
void WindowArchives::cmdFolderDelete() {
  host.resetIdle();
  if (message_lb->rowCount() > 0) {
    SystemAlerts::SystemAlert(
        SystemAlerts::noteAlert, QStringLiteral("This folder is not empty!"),
        QStringLiteral(
            "You must first delete all transcripts or transfer them to a different folder."));
    return;
  }
  const QString shown = folderCaption();
  // Only a user folder can go; the built-in ones are never in the store.
  if (!folders.defined(shown)) return;
  folders.delete_(shown);
  // Comes before the load, which places its check marks by shownUserFolders and must not meet the
  // deleted name there.
  setupFoldersMenus(kIn);
  cmdLoadFolder(kIn);
  folders.save();
}

}  // namespace quillet
