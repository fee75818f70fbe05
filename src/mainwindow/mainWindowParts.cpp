/*
 * Builds the working parts of the main window and returns each to its caller behind an interface.
 * The classes here are mostly thin adapters: a call from the window is passed to the object that
 * does the work, and what that object needs back from the window goes through a host. The widgets
 * they create are children of the window, while the parts themselves belong to whoever holds the
 * returned pointer. The attachments use the handler of the received-attachment well, so that well
 * must be available when they are made.
 */
#include "mainwindow/mainWindowParts.h"

#include <QLabel>
#include <QMouseEvent>
#include <QSaveFile>
#include <QToolButton>
#include <functional>
#include <optional>

#include "core/appContext.h"
#include "core/betaStuff.h"
#include "core/dateUtilities.h"
#include "core/logger.h"
#include "core/ui/textStyling.h"
#include "directory/XJdestinationList.h"
#include "editing/editFieldUndoable.h"
#include "editing/editFieldUndoableCore.h"
#include "mainwindow/WindowMain.h"
#include "mainwindow/XJattachmentWellHandler.h"
#include "mainwindow/conversationTranscript.h"
#include "mainwindow/funniesLine.h"
#include "mainwindow/mainWindowAttachments.h"
#include "mainwindow/mainWindowAttachmentsHost.h"
#include "mainwindow/mainWindowHost.h"
#include "mainwindow/recipientListPart.h"
#include "mainwindow/transcriptCommands.h"
#include "mainwindow/transcriptView.h"
#include "mainwindow/windowArchiveHost.h"
#include "messages/XJmessage.h"
#include "transport/XJnode.h"
#include "widgets/anchorLayout.h"

namespace quillet {

namespace {

// The transcript: the view, the conversation it shows, its four buttons' commands and the
// archive they store into through the window's host.
class transcriptPart : public mainTranscript {
 public:
  // Members are initialised in the order they are declared, and each needs the earlier ones: the
  // conversation writes into the view, and the commands refer to the conversation and the archive.
  // Reordering the fields would hand out references to objects not yet built.
  explicit transcriptPart(WindowMain& window)
      : host(window.host),
        view(new transcriptView(&window)),
        archive(window.host),
        conversation(*view, window.host.prefs(), senderColorFrom(window.host)),
        commands(conversation, archive, window.host.prefs()) {
    transcriptView::installLinkOpener();
    view->keepOutOfViewIn(window.host.transcriptOutOfViewFile());
    view->gotFocus = [this] { host.doResetIdle(); };
    QToolButton* const buttons[] = {window.transcriptArchive_but, window.transcriptClear_but,
                                    window.transcriptPrint_but, window.transcriptSaveAs_but};
    const std::function<void()> actions[] = {[this] { commands.transcriptArchive_but_Action(); },
                                             [this] { commands.transcriptClear_but_Action(); },
                                             [this] { commands.transcriptPrint_but_Action(); },
                                             [this] { commands.transcriptSaveAs_but_Action(); }};
    // Each slot copies its action, since the array is gone once the constructor returns. The view
    // is the context object, so the connections end when it is destroyed.
    for (int i = 0; i < 4; ++i) {
      QObject::connect(buttons[i], &QToolButton::clicked, view,
                       betaStuff::guardedSlot([this, action = actions[i]] {
                         host.doResetIdle();
                         action();
                       }));
    }
    // The lambda copies the four button pointers. Archive is switched on its own; Clear, Print and
    // Save As go together through the second flag.
    conversation.setButtonsEnabled = [buttons](bool archiveOn, bool others) {
      buttons[0]->setEnabled(archiveOn);
      for (int i = 1; i < 4; ++i) buttons[i]->setEnabled(others);
    };
    // Called after setButtonsEnabled is in place, so that the buttons start in the state that fits
    // the conversation.
    conversation.enableTranscriptButtons();
  }
  QWidget* control() override { return view; }
  void addMessageTextToTranscript(const QString& from, const QString& text, const QString& note,
                                  const list& recipients, double date) override {
    // The window's callers give an empty list for "no recipients".
    conversation.addMessageTextToTranscript(from, text, note,
                                            recipients.len() > 0 ? &recipients : nullptr, date);
  }
  // A null message is passed over without an error.
  void addMessageToTranscript(std::shared_ptr<XJmessage> message) override {
    if (message) conversation.addMessageToTranscript(*message);
  }
  // The buttons are evaluated again after the name changes.
  void setLastFrom(const QString& name) override {
    conversation.setLastFrom(name);
    conversation.enableTranscriptButtons();
  }
  void addConversationToTranscript(std::shared_ptr<XJmessage> message,
                                   std::unique_ptr<textSource> later) override {
    if (message) conversation.addConversationToTranscript(*message, std::move(later));
  }
  qint64 unarchivedTextOf(const QString& sender) const override {
    return conversation.unarchivedTextOf(sender);
  }
  void archiveTranscriptThen(bool atQuit, bool askNote,
                             std::function<void(const QString&)> done) override {
    commands.archiveTranscriptThen(atQuit, askNote, std::move(done));
  }
  void archiveNow(bool atQuit, bool askNote) override { commands.archiveNow(atQuit, askNote); }
  void archiveKeptTranscript(const QString& file, const QString& from, const QString& archived,
                             std::function<void(const QString&)> done) override {
    commands.archiveKeptTranscript(file, from, archived, std::move(done));
  }
  // Keeps the transcript's text in a file, with small files beside it for what the next start must
  // know: for a file "t" these are "t from" with the peer's name and, if there is one, "t archive"
  // with the ID of the existing archive. Returns true only if the whole text and the name were
  // written. A failure to write the archive ID is logged but does not change the result.
  bool keepForNextStart() override {
    QString failure;
    const bool kept = view->keepAllInFile(&failure);
    // A failure here does not end the method: the peer's name is still written, so that what did
    // reach the file can be attributed.
    if (!kept) logKept(failure);
    const QString file = host.transcriptOutOfViewFile();
    if (file.isEmpty()) return false;
    // The peer's name, so that the archive made from the file at the next start names him.
    if (const QString why = writeBeside(file + QStringLiteral(" from"), conversation.lastFrom);
        !why.isEmpty()) {
      logKept(why);
      return false;
    }
    // The archive the transcript has already (a hang-up's): the file holds all of it, and the
    // next start brings it up to date instead of storing its texts a second time. A file cut
    // short may hold less than that archive, and becomes an archive of its own.
    const QString archive = file + QStringLiteral(" archive");
    // Both conditions count. Kept whole with a known ID, the file is tied to its archive.
    // Otherwise an ID file left from before is removed, or the next start would take this text for
    // that older archive's.
    if (kept && !commands.lastArchiveID.isEmpty()) {
      if (const QString why = writeBeside(archive, commands.lastArchiveID); !why.isEmpty())
        logKept(why);
    } else {
      QFile::remove(archive);
    }
    return kept;
  }
  void cmdTranscriptArchiveAfterBug() override { commands.cmdTranscriptArchiveAfterBug(); }
  void stopAsking() override { commands.stopAsking(); }
  // This path does not pass through the button's slot, which restarts the idle count itself, so it
  // is done here.
  void cmdTranscriptPrint() override {
    host.doResetIdle();
    commands.cmdTranscriptPrint();
  }
  void cmdTranscriptSaveAs() override {
    host.doResetIdle();
    commands.cmdTranscriptSaveAs();
  }
  void ToolsTimestamps_Action() override { conversation.ToolsTimestamps_Action(); }
  void ToolsRecipients_Action() override { conversation.ToolsRecipients_Action(); }
  QString plainText() override { return view->plainText(); }
  void setShowTimestamps(bool on) override { conversation.showTimestamps = on; }
  void setShowRecipients(bool on) override { conversation.showRecipients = on; }
  void setTextStyle(const TextAttributes& style) override {
    textStyling::setEditFieldStyle(style, *view);
  }
  void replaceTranscriptStyle(const TextAttributes& oldStyle,
                              const TextAttributes& newStyle) override {
    // Mind the order: the styles come in as old, new and are passed on as new, view, old. Both
    // have the same type, so the compiler would not notice a swap.
    textStyling::setEditFieldStyleReplace(newStyle, *view, oldStyle);
  }

 private:
  // A known peer's display colour, from the node's directory.
  static conversationTranscript::colorLookup senderColorFrom(mainWindowHost& host) {
    // The node is looked up at each call, not once, so a node that appears or goes away later is
    // taken into account. No node, no directory or an unknown name all give no colour.
    return [&host](const QString& name) -> std::optional<color> {
      XJnode* node = host.node();
      if (!node || !node->destinations) return std::nullopt;
      const auto destination = node->destinations->getDestination(name);
      if (!destination) return std::nullopt;
      return destination->displayColor;
    };
  }

  // Writes `text` in `file`, whole or not at all: the empty text, else why not.
  static QString writeBeside(const QString& file, const QString& text) {
    // QSaveFile writes to a temporary file and puts it in place only at commit(), so an earlier
    // file survives a failed write. A short write counts as a failure, because the size is
    // compared before committing.
    QSaveFile beside(file);
    const QByteArray bytes = text.toUtf8();
    if (beside.open(QIODevice::WriteOnly) && beside.write(bytes) == bytes.size() && beside.commit())
      return QString();
    return beside.errorString();
  }

  static void logKept(const QString& failure) {
    if (auto* log = theApp().theLog)
      log->log(3, QStringLiteral("transcript"),
               QStringLiteral("The transcript could not be kept for the next start: ") + failure);
  }

  mainWindowHost& host;
  transcriptView* view;  // owned by the window
  windowArchiveHost archive;
  conversationTranscript conversation;
  transcriptCommands commands;
};

// A click on the line of sayings.
class pressWatcher : public QObject {
 public:
  // The watched widget is also the parent, so the watcher is deleted with it and nobody needs to
  // keep a pointer.
  pressWatcher(QWidget* watched, std::function<void(QPoint)> pressed)
      : QObject(watched), pressed(std::move(pressed)) {
    watched->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress)
      pressed(static_cast<QMouseEvent*>(event)->position().toPoint());
    // The press is only observed; returning false lets the widget handle it as usual.
    return false;
  }

 private:
  std::function<void(QPoint)> pressed;
};

// The well of received attachments over the node's attachments folder.
class receivedAttachmentWell : public mainAttachmentWell {
 public:
  // The handler is built last because it takes both widgets. The folder is read from the node
  // once, here; without a node the handler gets an empty path.
  explicit receivedAttachmentWell(WindowMain& window)
      : well(new imageWell(&window)),
        wellPicture(new XJattachmentWellPicture(&window)),
        wellHandler(well, wellPicture,
                    window.host.node() ? window.host.node()->attachmentsFolder : QString()) {}
  QWidget* control() override { return well; }
  QWidget* picture() override { return wellPicture; }
  void addAttachments(const QString& id, const QString& bundle,
                      std::shared_ptr<attachmentsCatalog> catalog) override {
    // Shown only after the handler has the new attachments. Callers that add need not show the
    // well themselves.
    wellHandler.addAttachments(id, bundle, std::move(catalog));
    wellHandler.setVisible(true);
  }
  bool isVisible() override { return wellHandler.isVisible(); }
  void setVisible(bool visible) override { wellHandler.setVisible(visible); }
  void close() override { wellHandler.close(); }
  XJattachmentWellHandler& handler() override { return wellHandler; }

 private:
  imageWell* well;
  XJattachmentWellPicture* wellPicture;
  XJattachmentWellHandler wellHandler;
};

// What the attachments ask of the window.
class windowAttachmentsHost : public mainWindowAttachmentsHost {
 public:
  explicit windowAttachmentsHost(WindowMain& window) : window(window) {}
  void enableOutBoxButtons() override { window.enableOutBoxButtons(); }
  void resetIdle() override { window.host.doResetIdle(); }
  void insertIntoOutBox(const QString& text) override {
    window.outBox->core().insertText(text, true);
  }
  // geometry() is relative to the parent widget, so this is in the window's coordinates as long as
  // inBox is a direct child of the window.
  QRect transcriptRect() override { return window.inBox->geometry(); }
  XJtransferProgress* transferProgress() override { return window.transferProgress.get(); }

 private:
  WindowMain& window;
};

// The attachments together with the host they ask, which lives as long as they do.
class windowAttachments : public mainWindowAttachments {
 public:
  // The base is initialised before ownHost, so host.get() is read while the parameter still owns
  // the host. The move into ownHost then changes the owner but not the address the base has
  // stored.
  windowAttachments(WindowMain& window, std::unique_ptr<windowAttachmentsHost> host)
      : mainWindowAttachments(&window, window.attachments_bvb, window.attachmentWell().handler(),
                              window.attachments, host.get()),
        ownHost(std::move(host)) {
    // A scroll area receives drops on its viewport, so that is the widget to watch.
    watchDrops(window.outBox->viewport());
  }

 private:
  std::unique_ptr<windowAttachmentsHost> ownHost;
};

}  // namespace

std::unique_ptr<mainTranscript> makeTranscript(WindowMain& window) {
  return std::make_unique<transcriptPart>(window);
}

std::unique_ptr<funniesLine> makeFunniesLine(WindowMain& window) {
  // The lambda asks for the sayings file when the line calls it, not when the line is made.
  auto line = std::make_unique<funniesLine>(*window.funnies_stxt, window.host.prefs(),
                                            [&host = window.host] { return host.getFunnyFile(); });
  // The controls the line pushes down while it shows; the three tall ones keep their bottoms.
  for (const char* name : {"transcriptArchive_but", "transcriptClear_but", "transcriptPrint_but",
                           "transcriptSaveAs_but", "attach_well_mac", "attach_well_pic",
                           "destGuessField", "groups_bvb"}) {
    // A name the window does not know gives null and is skipped, so a missing control simply does
    // not move.
    if (QWidget* control = window.control(QString::fromLatin1(name)))
      line->addRoomControl(control, false);
  }
  for (const char* name : {"inBox", "dests_lb", "v_div"}) {
    if (QWidget* control = window.control(QString::fromLatin1(name)))
      line->addRoomControl(control, true);
  }
  // Only the vertical shift and the change of height are passed on, with zero for the other two
  // amounts. The move goes through the window's layout table instead of setting the widget's
  // geometry directly.
  line->move = [&window](QWidget* control, int dTop, int dHeight) {
    window.layoutTable().moveBy(control, 0, dTop, 0, dHeight);
  };
  funniesLine* saying = line.get();
  // Not stored, because the label owns it.
  new pressWatcher(window.funnies_stxt,
                   [saying](QPoint at) { saying->funnies_stxt_MouseDown(at.x(), at.y()); });
  // Comes last, since the line needs its controls and the move function before it can make room
  // for itself.
  line->funnies_stxt_Open();
  return line;
}

std::unique_ptr<mainRecipientList> makeRecipientList(WindowMain& window) {
  return std::make_unique<recipientListPart>(window);
}

std::unique_ptr<mainAttachmentWell> makeAttachmentWell(WindowMain& window) {
  return std::make_unique<receivedAttachmentWell>(window);
}

std::unique_ptr<mainWindowAttachments> makeAttachments(WindowMain& window) {
  return std::make_unique<windowAttachments>(window,
                                             std::make_unique<windowAttachmentsHost>(window));
}

}  // namespace quillet
