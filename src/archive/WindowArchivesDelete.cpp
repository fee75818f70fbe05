// The archive window's deletion, Trash and status marks: deleting the selection for good or
// moving it to the Trash, emptying the Trash, the Delete button's caption, the buttons that act
// on the selection, and the status of the selected transcripts.
#include <QAction>

#include "archive/WindowArchives.h"
#include "archive/WindowPrefConfirm.h"
#include "archive/ZQfolders.h"
#include "archive/archiveHost.h"
#include "core/preferences.h"
#include "widgets/bevelPopUp.h"
#include "widgets/messageList.h"

namespace quillet {

namespace {
// Read before a permanent deletion, and also handed to the confirmation window together with the
// preferences.
const QString kConfirmDelete = QStringLiteral("confirmDelete");
// Paired by index with kStatusIDs, so both lists must keep the same length and order: "Checked" is
// at 4, and kStatusIDs[4] is "3".
const QStringList kStatusLabels = {QStringLiteral("Unread"),  QStringLiteral("*"),
                                   QStringLiteral("!"),       QStringLiteral("Read"),
                                   QStringLiteral("Checked"), QStringLiteral("?"),
                                   QStringLiteral("Replied")};
// Also indexed directly by the status menu's position, so the order here is the menu's order and
// not that of the ids.
const QStringList kStatusIDs = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                QStringLiteral("6"), QStringLiteral("3"), QStringLiteral("4"),
                                QStringLiteral("5")};

bool isTrash(const QString& caption) {
  return caption.compare(QStringLiteral("Trash"), Qt::CaseInsensitive) == 0;
}
}  // namespace

// A move to the Trash never asks; only a permanent deletion does, and only while the preference is
// on.
void WindowArchives::cmdDelete() {
  host.resetIdle();
  // Settled before the question is shown, so letting go of Option while it is up cannot turn a
  // deletion into a move.
  const bool forGood = isTrash(folderCaption()) || optionHeld() || !trashInUse();
  const int32_t selected = message_lb->selCount();
  if (selected == 0) return;
  if (forGood && prefs.get(kConfirmDelete).toBool()) {
    const QString question =
        selected == 1 ? QStringLiteral("Are you sure you want to delete this transcript?")
                      : QStringLiteral("Are you sure you want to delete the selected transcripts?");
    if (!WindowPrefConfirm::ask()(prefs, kConfirmDelete, question, this)) return;
  }
  // Taken before the rows go, so that the selection can land where it was: if rows 3 and 4 of ten
  // leave and this is 3, row 3 is then the former row 5. If the end of the list went, the index
  // equals the row count or exceeds it, and nothing is selected.
  const int32_t first = message_lb->listIndex();
  if (isMessageOpen()) cmdOpenClose(true);
  if (forGood) {
    message_lb->deleteSelectedRows();
  } else {
    message_lb->transferSelectedRows(ZQfolders::kTrash, true);
  }
  message_lb->clearSelection();
  if (first >= 0 && first < message_lb->rowCount()) message_lb->setSelected(first, true);
  enableInBoxButtons();
}

void WindowArchives::cmdEmptyTrash() {
  host.resetIdle();
  if (prefs.get(kConfirmDelete).toBool() &&
      !WindowPrefConfirm::ask()(
          prefs, kConfirmDelete,
          QStringLiteral("Are you sure you want to delete all the transcripts in the trash?"),
          this))
    return;
  doEmptyTrash();
}

// Asks nothing, so callers wanting a confirmation go through cmdEmptyTrash. The stored folder is
// emptied whatever is on show; the view and list are touched only when they show the Trash.
void WindowArchives::doEmptyTrash() {
  message_lb->deleteFolder(ZQfolders::kTrash);
  if (!isTrash(folderCaption())) return;
  if (isMessageOpen()) cmdOpenClose(false);
  message_lb->clear();
  message_lb->updateMessageCountText();
  enableInBoxButtons();
}

// Sets the resting caption, without regard to Option, which delCaption_timer_Action watches. It
// depends on the setting and the folder shown, so it must run again after either changes.
void WindowArchives::setDeleteButtonCaption() {
  const bool forGood = !trashInUse() || isTrash(folderCaption());
  delete_but->setText(forGood ? QStringLiteral("Delete") : QStringLiteral("Trash"));
}

// Open stays enabled without a selection while a transcript is open, because the same command
// closes it.
void WindowArchives::enableInBoxButtons() {
  const bool rows = message_lb->selCount() > 0;
  open_but->setEnabled(rows || isMessageOpen());
  delete_but->setEnabled(rows);
  print_but->setEnabled(rows);
  saveas_but->setEnabled(rows);
  if (refreshMenus) refreshMenus();
}

// The empty text is what both lookups below return for an unknown item, so such a choice changes
// nothing.
void WindowArchives::cmdSetMessagesStatus(const QString& status) {
  host.resetIdle();
  if (status.isEmpty()) return;
  // Without a selection a negative index becomes 0, and the walk then finds no selected row.
  for (int32_t row = std::max(0, message_lb->listIndex()); row < message_lb->rowCount(); ++row)
    if (message_lb->selected(row)) message_lb->setRowStatus(row, status);
}

QString WindowArchives::contextualMenuItemToStatusID(const QString& label) {
  const qsizetype at = kStatusLabels.indexOf(label);
  return at < 0 ? QString() : kStatusIDs[at];
}

QString WindowArchives::statusMenuItemToStatusID(int32_t position) {
  return position >= 0 && position < kStatusIDs.size() ? kStatusIDs[position] : QString();
}

// Option can go down or up while the mouse rests, so a timer polls it as long as the pointer is
// over the button.
void WindowArchives::delete_but_MouseEnter() {
  if (!trashInUse()) return;
  inDelButton = true;
  if (!delCaption_timer.isActive()) delCaption_timer.start();
}

// The timer is left running on purpose: its next turn puts "Trash" back if needed and then stops
// itself.
void WindowArchives::delete_but_MouseExit() { inDelButton = false; }

void WindowArchives::delCaption_timer_Action() {
  // Without a Trash the caption rests at "Delete", also when the setting changed mid-watch.
  if (!isTrash(folderCaption()) && trashInUse()) {
    const QString caption =
        optionHeld() && inDelButton ? QStringLiteral("Delete") : QStringLiteral("Trash");
    if (delete_but->text() != caption) delete_but->setText(caption);
  }
  if (!inDelButton) delCaption_timer.stop();
}

}  // namespace quillet
