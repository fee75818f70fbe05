/*
 * Passes the main window's requests on to the application object `owner` and builds the widgets
 * that window needs. Parts that may be absent (the message road, node, messenger and idle timer)
 * are tested or handed on as null, while the stores are dereferenced outright. The composing field
 * and reminder button come back as thin wrappers: the caller owns the wrapper, the window owns the
 * Qt widget inside, so neither wrapper may be used once its window is gone.
 */
#include "app/appMainWindowHost.h"

#include <QWidget>

#include "admin/WindowAdmin.h"
#include "alerts/ZQzibBacks.h"
#include "alerts/reminderBevel.h"
#include "app/QuilletMessenger.h"
#include "app/app.h"
#include "app/appMenuHandlers.h"
#include "app/appMessageRoad.h"
#include "app/appResources.h"
#include "app/inactivePasswordTimer.h"
#include "archive/WindowArchivesNote.h"
#include "core/TextAttributes.h"
#include "core/ZQprefs.h"
#include "core/betaStuff.h"
#include "core/ui/ProcessDeclares.h"
#include "mainwindow/liveSpellingField.h"
#include "mainwindow/mainWindowView.h"
#include "mainwindow/reminderPopUp.h"
#include "spelling/SpellerStuff.h"
#include "spelling/field/speller.h"
#include "transport/XJnode.h"
#include "users/ZQgroups.h"
#include "widgets/HCMenu.h"

namespace quillet {

void appMainWindowHost::send(const outgoingMessage& message) {
  // With no message road the message is dropped, and the caller gets no sign of it.
  if (owner.road) owner.road->road.send(message);
}

QString appMainWindowHost::myName() { return owner.node ? owner.node->getMyname() : QString(); }

void appMainWindowHost::doResetIdle() {
  if (owner.myInactivePasswordTimer) owner.myInactivePasswordTimer->doReset();
}

void appMainWindowHost::hideApplication() { ProcessDeclares::ProcessShowHideApp(false); }

bool appMainWindowHost::quitting() { return owner.quitting(); }
// These four stores must exist before the main window asks for them; node() and messenger() below
// may return null instead.
preferences& appMainWindowHost::prefs() { return *owner.prefs; }
preferences& appMainWindowHost::winStates() { return *owner.winStates; }
preferencesOrdered& appMainWindowHost::zibBacks() { return *owner.zibBacks; }
preferences& appMainWindowHost::groups() { return *owner.groups; }
XJnode* appMainWindowHost::node() { return owner.node.get(); }
XJmessenger* appMainWindowHost::messenger() { return owner.messenger.get(); }

bool appMainWindowHost::canScanNetwork() {
  // No new scan is offered while the messenger still has a scanner, or once quitting has begun.
  // scanNetwork() does not repeat this test, so callers ask here first.
  return owner.messenger && !owner.messenger->scanner && !owner.quitting();
}

void appMainWindowHost::scanNetwork() { owner.scanNetwork(); }
// Goes straight to doEditGroups(), without the idle-timer reset that the Groups menu item makes
// first.
void appMainWindowHost::editGroups() { owner.menuHandlers->doEditGroups(); }

void appMainWindowHost::archiveNewMessage(std::shared_ptr<XJmessage> message,
                                          std::shared_ptr<XJenvelope> envelope) {
  owner.XJmessengerClientNewMessage(std::move(message), std::move(envelope));
}

void appMainWindowHost::archiveMessageChanged(std::shared_ptr<XJenvelope> envelope) {
  owner.XJmessengerClientMessageChanged(std::move(envelope));
}

void appMainWindowHost::archiveMessageAddedToFolder(std::shared_ptr<XJenvelope> envelope) {
  owner.XJmessengerClientMessageAddedToFolder(std::move(envelope));
}

bool appMainWindowHost::askArchiveNote(QString& note) {
  QWidget* parent = owner.theMainWin ? owner.theMainWin->widget() : nullptr;
  WindowArchivesNote window(*owner.prefs, parent);
  // Set before init(), because answerArchiveNote() can reach the note only while init() runs. The
  // window is a local, so the QPointer clears itself on return and a later answer does nothing.
  openNote = &window;
  return window.init(note);
}

void appMainWindowHost::answerArchiveNote() {
  if (openNote) openNote->answerAsTyped();
}

QString appMainWindowHost::transcriptOutOfViewFile() { return owner.transcriptOutOfViewFile; }

namespace {

// The composing field that marks misspelled words as they are typed.
class spellingCompositionField : public liveSpellingField {
 public:
  spellingCompositionField(QWidget* window, app& owner) : edit(new speller(window)), owner(owner) {}
  editFieldUndoable& field() override { return *edit; }
  void autoSpell(bool on) override { edit->autoSpell(on); }
  void forceFullSpellCorrection() override { edit->forceFullSpellCorrection(); }
  void replaceSpellErrorStyle(const TextAttributes&, const TextAttributes& now) override {
    // Only the new style's colour is used; the former style is ignored. The colour is set first,
    // then the marks already in the text are recoloured.
    SpellerStuff::setIncorrectColor(now.theColor);
    edit->recolorMarks();
  }
  // The dictionaries load once, whoever asks first; a later asker hears the same outcome.
  void startSpellInitialize(std::function<void(bool)> done) override {
    owner.startSpellInitialize(std::move(done));
  }

 private:
  speller* edit;  // owned by the window
  app& owner;
};

// The reminder button of the composition, with its menu of moments and its custom dialog.
class reminderButton : public reminderPopUp {
 public:
  reminderButton(QWidget* window, preferences& settings)
      : button(
            new reminderBevel(settings, appResources::clock(), appResources::clockon(), window)) {
    button->Menu->MousePlacement = 3;
    // `changed` is looked up at each signal, so it may be set or replaced after construction, and
    // an empty one is skipped. The connection lasts as long as the button, yet the slot works
    // through this wrapper, so the wrapper must still exist whenever the button signals.
    QObject::connect(button, &reminderBevel::changed, button, betaStuff::guardedSlot([this] {
                       if (changed) changed();
                     }));
  }
  QWidget* control() override { return button; }
  double reminderDelay() override { return button->reminderDelay; }
  void clearReminder() override { button->clearReminder(); }

 private:
  reminderBevel* button;  // owned by the window
};

}  // namespace

std::unique_ptr<liveSpellingField> appMainWindowHost::makeCompositionField(QWidget* window) {
  return std::make_unique<spellingCompositionField>(window, owner);
}

std::unique_ptr<reminderPopUp> appMainWindowHost::makeReminderPopUp(QWidget* window) {
  return std::make_unique<reminderButton>(window, *owner.prefs);
}

// Each drawer is made over the same `adminSide`, a member of this host.
std::unique_ptr<QWidget> appMainWindowHost::makeAdminDrawer(QWidget* parent,
                                                            std::function<void()> closed) {
  return std::make_unique<WindowAdmin>(adminSide, parent, std::move(closed));
}

}  // namespace quillet
