#pragma once
// What the main window asks of the application: its send operation, the local user's name, the
// stores the window reads (settings, window states, quick replies, groups), the messaging engine
// for the transcript's archive, and the windows of its own that the main window opens. The
// application implements it and hands it to the window when it makes it; tests give a fake.
// Event-loop thread only; the host outlives the window.
#include <QString>
#include <functional>
#include <memory>

#include "core/fileUtilities.h"
#include "core/list.h"
#include "mainwindow/outgoingMessage.h"

class QWidget;

namespace quillet {

class XJdestinationList;
class XJenvelope;
class XJmessage;
class XJmessenger;
class XJnode;
class liveSpellingField;
class preferences;
class preferencesOrdered;
class reminderPopUp;

class mainWindowHost {
 public:
  virtual ~mainWindowHost() = default;

  // Hands one message to the message road and returns at once; the window's messages answer
  // none and are no automatic replies.
  virtual void send(const outgoingMessage& message) = 0;
  // The local user's name.
  virtual QString myName() = 0;
  // A user action: the idle lock starts counting again.
  virtual void doResetIdle() = 0;
  // The close box: the whole program hides.
  virtual void hideApplication() = 0;
  // True once the program has decided to quit: the window may close for good.
  virtual bool quitting() = 0;

  // The main settings, the window-states store (the window's layout lives under "main"), the
  // quick replies in their order and the recipient groups.
  virtual preferences& prefs() = 0;
  virtual preferences& winStates() = 0;
  virtual preferencesOrdered& zibBacks() = 0;
  virtual preferences& groups() = 0;

  // The node and the messenger; null while they do not exist (tests without a network).
  virtual XJnode* node() = 0;
  virtual XJmessenger* messenger() = 0;
  // The directory of known users the recipient list shows: the node's, by default; null for
  // none.
  virtual XJdestinationList* destinations();

  // A network scan: whether one may start now (a messenger exists and none runs), and starting it.
  virtual bool canScanNetwork() = 0;
  virtual void scanNetwork() = 0;

  // The groups editor.
  virtual void editGroups() = 0;

  // What the archive does with a transcript the window stores: a new message, a changed one, a
  // row added to a folder, so the archive window shows it.
  virtual void archiveNewMessage(std::shared_ptr<XJmessage> message,
                                 std::shared_ptr<XJenvelope> envelope) = 0;
  virtual void archiveMessageChanged(std::shared_ptr<XJenvelope> envelope) = 0;
  virtual void archiveMessageAddedToFolder(std::shared_ptr<XJenvelope> envelope) = 0;
  // Asks for the note of a new archived transcript; false when the user cancels.
  virtual bool askArchiveNote(QString& note) = 0;
  // Closes the note dialog open now as its OK does, with what was typed so far; askArchiveNote
  // then returns true. Nothing when none is open.
  virtual void answerArchiveNote() {}
  // Where the transcript keeps its text out of view past its bound: a file of the program's own
  // for this run. Empty (the default) keeps all of it in memory.
  virtual QString transcriptOutOfViewFile() { return QString(); }

  // The file of sayings "Quillet Funnies.txt" in the program's resources folder, whether or not
  // it exists; empty without a resources folder.
  virtual QString getFunnyFile() {
    const QString folder = fileUtilities::fileUtilsGetResourcesFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/Quillet Funnies.txt");
  }

  // The composition field and the reminder pop-up, made as children of `window`.
  virtual std::unique_ptr<liveSpellingField> makeCompositionField(QWidget* window) = 0;
  virtual std::unique_ptr<reminderPopUp> makeReminderPopUp(QWidget* window) = 0;

  // The administration window, opened beside `parent`; `closed` runs when the user closes it.
  // Null when the program has none.
  virtual std::unique_ptr<QWidget> makeAdminDrawer(QWidget* parent,
                                                   std::function<void()> closed) = 0;
};

}  // namespace quillet
