/*
 * Passes arrivals on to the transcript window and keeps in `selected` the names whose next message
 * continues an exchange. Messages and hang-ups share addMessage, which reads sender, text,
 * recipients and date out of the message; ready-made text is forwarded as it comes. The selection
 * methods and doHangup change `selected`, and isNewMessage reads it.
 */
#include "app/transcriptArrivals.h"

#include "app/mainWindowView.h"
#include "core/listUtilities.h"
#include "messages/XJmessage.h"
#include "messages/attachmentsStuff.h"

namespace quillet {

void transcriptArrivals::addMessage(XJmessage& message, const QString& note) {
  window.addMessageTextToTranscript(message.get("orig").toString(), message.get("text").toString(),
                                    note, listUtilities::splitList(message.getTo(), ";"),
                                    message.get("date").toDouble());
}

void transcriptArrivals::addMessageToTranscript(std::shared_ptr<XJmessage> message) {
  if (message) addMessage(*message, QString());
}

void transcriptArrivals::addMessageTextToTranscript(const QString& from, const QString& text,
                                                    const QString& note, const list& recipients,
                                                    double date) {
  window.addMessageTextToTranscript(from, text, note, recipients, date);
}

// A null message counts as new; otherwise case is ignored, so a message from "ANN" continues an
// exchange with a selected "ann".
bool transcriptArrivals::isNewMessage(std::shared_ptr<XJmessage> message) {
  return !message || !selected.contains(message->get("orig").toString(), Qt::CaseInsensitive);
}

void transcriptArrivals::doHangup(std::shared_ptr<XJmessage> message) {
  if (!message) return;
  addMessage(*message, QStringLiteral("Hang Up"));
  // Ignores case like isNewMessage; an entry left behind in other case would make the sender's
  // next message look like a continuation.
  selected.removeIf([&](const QString& name) {
    return name.compare(message->get("orig").toString(), Qt::CaseInsensitive) == 0;
  });
}

void transcriptArrivals::selectDestsFromString(const QString& names) {
  selected = names.split(';', Qt::SkipEmptyParts);
}

void transcriptArrivals::selectDest(const QString& name) {
  if (!selected.contains(name, Qt::CaseInsensitive)) selected << name;
}

void transcriptArrivals::addAttachments(const QString&, const QString& bundle,
                                        std::shared_ptr<attachmentsCatalog>) {
  window.addMessageTextToTranscript(
      QString(), QString(),
      "Attachments saved in " + attachmentsStuff::getAttachmentFolderFromBundle(bundle), list(), 0);
}

}  // namespace quillet
