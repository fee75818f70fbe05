#pragma once
// What an incoming-alert window needs of the application: its settings and stores, the road a
// reply or an answer takes, the main window's transcript, and being told when the window closes.
// The application implements it over its message road; tests use a fake.
//
// Pointers returned are not owned and may be null where said. Event-loop thread only.
#include <QPixmap>
#include <QString>
#include <memory>

#include "core/list.h"
#include "core/textSource.h"

namespace quillet {

class WindowAlert;
class XJmessage;
class preferences;
class preferencesOrdered;

class alertHost {
 public:
  virtual ~alertHost() = default;

  // The main settings ("saveZibBacks", "styleWebLink").
  virtual preferences& mainSettings() = 0;
  // The window-states store, where all alert windows share the place "passwordAlerts"; null
  // before there is one (the window then keeps no place).
  virtual preferences* windowStates() = 0;
  // The quick replies; null when there are none to offer.
  virtual preferencesOrdered* quickReplies() = 0;
  // The user's own name, for the transcript line of a reply.
  virtual QString ownName() = 0;
  // A picture of the program's own ("clip"); null when it has none.
  virtual QPixmap picture(const QString& name) = 0;
  // Where a new window keeps its conversation beyond what it holds in memory: a file of the
  // program's own that nothing else uses, made by the window when first needed and removed when
  // it closes. Empty keeps all of it in memory.
  virtual QString conversationFile() { return QString(); }

  // Sends `text` as a message of `type` to `recipients` in reply to `inReplyTo`: no attachment,
  // no reminder, no icon, not an automatic reply.
  virtual void send(const QString& type, const QString& text, const list& recipients,
                    const QString& inReplyTo) = 0;
  // Takes the message into the main window for an answer (the application's `answer`), `later`
  // (may be null) after its "text": a conversation is handed on a piece at a time, never whole.
  virtual void answer(std::shared_ptr<XJmessage> message, std::unique_ptr<textSource> later) = 0;
  // The next answer also detaches every attachment of the main window's well.
  virtual void setAutoDetach() = 0;
  // The main window's transcript: the message, then `later` (may be null) after its "text".
  virtual void addMessageToTranscript(std::shared_ptr<XJmessage> message,
                                      std::unique_ptr<textSource> later) = 0;
  virtual void addMessageTextToTranscript(const QString& from, const QString& text,
                                          const QString& note, const list& recipients,
                                          double date) = 0;
  // The window's close: it leaves the application's alerts, the pending attention request
  // goes, and the hide-and-lock handler hears of it (`answering`: the user answers it in the
  // main window). May let the last reference to the window go.
  virtual void alertClosed(WindowAlert* window, bool answering) = 0;
};

}  // namespace quillet
