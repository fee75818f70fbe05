#include "app/messageRoad.h"

#include <QElapsedTimer>

#include "alerts/WindowARactive.h"
#include "alerts/WindowAlert.h"
#include "app/messageRoadHost.h"
#include "core/appContext.h"
#include "core/betaStuff.h"
#include "core/listUtilities.h"
#include "core/logger.h"
#include "core/notifyParams.h"
#include "core/preferences.h"
#include "core/storedHash.h"
#include "core/textSource.h"
#include "core/ui/fileIconUtilities.h"
#include "core/ui/slicedTextInserter.h"
#include "directory/XJdestinationList.h"
#include "mainwindow/arrivalMainWindow.h"
#include "messages/XJdetacherThread.h"
#include "messages/XJenvelope.h"
#include "messages/XJmessage.h"
#include "messages/messageIdGenerator.h"
#include "messages/textSpill.h"
#include "messaging/XJmessenger.h"

namespace quillet {

namespace {

bool sameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString textOf(XJmessage& message, const char* key) {
  return message.get(QString::fromLatin1(key)).toString();
}

}  // namespace

messageRoad::messageRoad(messageRoadHost& host, XJmessenger& messenger, messageRoadFields fields)
    : startDetacher(&XJdetacherThread::start), host(host), messenger(messenger), fields(fields) {}

// --- sending ---------------------------------------------------------------------------------

void messageRoad::send(const outgoingMessage& message) {
  if (!message.isAutoReply && host.mainSettings().get("sendSoundActive").toBool())
    host.playSendSound();

  // Two sends within one tick must not share an identifier, so ours come from the program's one
  // generator rather than the tick count; it also steps over identifiers still stored.
  storedHash* envelopes = messenger.envelopes.get();
  const QString id = messageIds().next(
      [envelopes](const QString& candidate) { return envelopes && envelopes->defined(candidate); });

  auto extraKeys = std::make_shared<Dictionary>();
  extraKeys->set("ZQtype", message.type);
  if (!message.inReplyTo.isEmpty()) {
    markReplied(message.inReplyTo);
    extraKeys->set("ZQinReplyTo", message.inReplyTo);
  }
  if (message.delay > 0) extraKeys->set("Mdelay", message.delay);
  if (message.icon && !message.icon->isNull())
    extraKeys->set("Micon", fileIconUtilities::encodeIcon(*message.icon));
  if (message.isAutoReply) extraKeys->set("ZQisAutoReply", true);

  messenger.sendAsync(id, message.text, message.recipients, message.progress, message.attacher,
                      std::move(extraKeys), 0);
}

void messageRoad::markReplied(const QString& id) {
  storedHash* envelopes = messenger.envelopes.get();
  if (!envelopes || !envelopes->defined(id)) return;
  if (auto envelope = envelopes->get(id).as<XJenvelope>()) {
    envelope->status = QStringLiteral("5");  // "Replied"
    envelopes->set(id, envelope);
  }
  host.refreshArchiveRow(id);
}

// --- arrival ---------------------------------------------------------------------------------

bool messageRoad::isAutoReplyFor(XJmessage& message) const {
  return !fields.autoReplyActive.isEmpty() && !message.defined("ZQisAutoReply");
}

QString messageRoad::refusalOf(XJmessage& message) const {
  if (closing || theApp().quitting) return QString::fromLatin1(closingRefusal);
  switch (textSpill::overflowKind()) {
    case textSpill::overflow::diskFull:
      return QString::fromLatin1(diskFullRefusal);
    case textSpill::overflow::fileUnusable:
      return QString::fromLatin1(fileTroubleRefusal);
    case textSpill::overflow::none:
      break;
  }
  const QString sender = textOf(message, "orig");
  const QString text = textOf(message, "text");
  if (const qint64 kept = keptTextOf(sender); kept > 0) {
    // A text takes at least a byte a unit and at most three: the exact count only when it
    // decides.
    const qint64 room = keptTextLimit() - kept;
    if (text.size() > room ||
        (3 * qint64(text.size()) > room && textSource::utf8Length(text) > room))
      return QString::fromLatin1(keptTextRefusal);
  }
  return waitingText.refusal(sender, text.size());
}

qint64 messageRoad::keptTextLimit() const {
  const int32_t megabytes = host.mainSettings().get("keptTextLimitMB").toInt();
  return qint64(megabytes > 0 ? megabytes : 1024) * 1024 * 1024;
}

qint64 messageRoad::keptTextOf(const QString& sender) const {
  qint64 kept = queuedText.value(sender.toCaseFolded());
  if (arrivalMainWindow* mainWin = host.mainWindow()) kept += mainWin->unarchivedTextOf(sender);
  for (const std::shared_ptr<WindowAlert>& window : std::as_const(fields.alerts))
    if (window && sameText(window->from(), sender)) kept += window->keptBytes();
  return kept;
}

void messageRoad::handleMessageArrival(std::shared_ptr<XJmessage> message) {
  if (!message) return;
  arrival entry{message};
  const QString sender = textOf(*message, "orig");
  const QString text = textOf(*message, "text");
  entry.waiting = waitingText.wait(sender, text.size());
  entry.queuedBytes = textSource::utf8Length(text);
  if (entry.queuedBytes > 0) queuedText[sender.toCaseFolded()] += entry.queuedBytes;
  if (isAutoReplyFor(*message)) {
    // Answered, not announced: no sound, no attention request, no alert window.
    entry.autoReplied = true;
    if (!sameText(textOf(*message, "ZQtype"), "hang")) entry.replyText = sendAutoReply(message);
  }
  queueArrival(std::move(entry));
}

void messageRoad::queueReturnedNote(const QString& note) {
  arrival entry;
  entry.note = note;
  queueArrival(std::move(entry));
}

void messageRoad::queueArrival(arrival entry) {
  pending.push_back(std::move(entry));
  queueTurn();
}

void messageRoad::queueTurn() {
  if (turnQueued || pending.empty() || !host.mainWindow()) return;
  turnQueued = true;
  QMetaObject::invokeMethod(&turns, betaStuff::guardedSlot([this] { showTurn(); }),
                            Qt::QueuedConnection);
}

void messageRoad::showTurn() {
  turnQueued = false;
  // Inside a nested loop of the turn under way: that turn asks for the next once it returns.
  if (showing) return;
  QElapsedTimer clock;
  clock.start();
  showQueued([&clock] { return clock.elapsed() < turnMilliseconds; });
  queueTurn();
}

void messageRoad::showPendingArrivals() {
  showQueued([] { return true; });
}

void messageRoad::showQueued(const std::function<bool()>& more) {
  // A window that runs a nested loop while it shows one arrival must not have the next one shown
  // inside it, out of order.
  if (showing) return;
  showing = true;
  do {
    if (pending.empty() || !host.mainWindow()) break;
    const arrival entry = std::move(pending.front());
    pending.pop_front();
    if (entry.queuedBytes > 0) {
      // From here on the view or the alert window that takes it counts it.
      const QString key = textOf(*entry.message, "orig").toCaseFolded();
      if ((queuedText[key] -= entry.queuedBytes) <= 0) queuedText.remove(key);
    }
    show(entry);
  } while (more());
  showing = false;
}

void messageRoad::show(const arrival& entry) {
  // What the views take of it keeps it counted until it is in.
  slicedTextInserter::holdWhileShowing held(entry.waiting);
  arrivalMainWindow* mainWin = host.mainWindow();
  if (!entry.message) {
    mainWin->addMessageTextToTranscript(QString(), QString(), entry.note, list(), 0);
    return;
  }
  // Before any window takes the message (an alert window holds a copy for a long time).
  std::shared_ptr<attachmentsCatalog> whole = keepShownItems(*entry.message);
  if (entry.autoReplied) {
    mainWin->addMessageToTranscript(entry.message);
    if (!entry.replyText.isEmpty())
      mainWin->addMessageTextToTranscript(host.ownName(), entry.replyText, QString(), list(), 0);
  } else {
    notifyMessageArrival(entry.message);
  }
  unpackAttachments(*entry.message, std::move(whole));
}

QString messageRoad::sendAutoReply(std::shared_ptr<XJmessage> message) {
  const QString sender = textOf(*message, "orig");
  if (sender.isEmpty()) return QString();  // nobody to answer
  QString reply = fields.autoReplyActiveWin ? fields.autoReplyActiveWin->replyText() : QString();
  reply += QString::fromLatin1(autoReplySuffix);
  outgoingMessage answer{QStringLiteral("hang"), reply};
  answer.recipients.append(sender);
  // A hang-up marked as an automatic reply: the other side answers neither.
  answer.isAutoReply = true;
  send(answer);
  return reply;
}

std::shared_ptr<attachmentsCatalog> messageRoad::keepShownItems(XJmessage& message) {
  // Only a bundle that arrived with its catalog is unpacked.
  if (!message.hasAttachments()) return nullptr;
  auto catalog = message.get("encsCat").as<attachmentsCatalog>();
  if (!catalog) return nullptr;
  // The unpacking has the whole catalog; the message keeps only what shows the items, so the
  // rest goes once the unpacking is done.
  message.set("encsCat", catalog->topLevelItems());
  return catalog;
}

void messageRoad::unpackAttachments(XJmessage& message,
                                    std::shared_ptr<attachmentsCatalog> catalog) {
  auto bundle = message.get("encs").as<fileItem>();
  if (!catalog || !bundle || !startDetacher) return;
  startDetacher(std::move(catalog), bundle->path, this);
}

void messageRoad::finished(const QString& bundle,
                           const std::shared_ptr<attachmentsCatalog>& catalog,
                           const QString& /*folder*/) {
  arrivalMainWindow* mainWin = host.mainWindow();
  if (!mainWin) return;
  mainWin->addAttachments(messageIds().next(), bundle, catalog);
  mainWin->setAttachmentWellVisible(true);
}

void messageRoad::mainWindowReady() { queueTurn(); }

void messageRoad::addToTranscript(std::shared_ptr<XJmessage> message,
                                  std::unique_ptr<textSource> later) {
  arrivalMainWindow* mainWin = host.mainWindow();
  if (!message || !mainWin) return;
  if (later && later->size() > 0)
    mainWin->addConversationToTranscript(std::move(message), std::move(later));
  else
    mainWin->addMessageToTranscript(std::move(message));
}

void messageRoad::answer(std::shared_ptr<XJmessage> message, std::unique_ptr<textSource> later) {
  arrivalMainWindow* mainWin = host.mainWindow();
  if (!message || !mainWin) return;
  addToTranscript(message, std::move(later));
  selectForAnswer(*message);
  if (fields.autoDetach) {
    fields.autoDetach = false;
    mainWin->detatchAll(false);
  }
}

void messageRoad::selectForAnswer(XJmessage& message) {
  arrivalMainWindow* mainWin = host.mainWindow();
  if (!mainWin) return;
  const QString sender = textOf(message, "orig");
  if (XJdestinationList* users = host.knownUsers()) {
    auto destination = users->getDestination(sender);
    if (destination && !destination->getData("h").isEmpty()) {
      users->changeData(sender, "h", QString(), QString());
      users->refreshStatusClients(QString());
    }
  }

  mainWin->clearAllSelections();
  if (host.mainSettings().get("selectAllRecipients").toBool()) {
    list names = listUtilities::splitList(sender + ";" + textOf(message, "to"), ";");
    listUtilities::removeFromStringList(host.ownName(), names);
    mainWin->selectDestsFromString(listUtilities::joinList(names, ";"));
  } else {
    mainWin->selectDest(sender);
  }
}

void messageRoad::setAutoReplyActive(const QString& name) {
  if (sameText(name, fields.autoReplyActive)) return;
  auto& window = fields.autoReplyActiveWin;
  if (name.isEmpty()) {
    window = nullptr;  // its close event is the caller
  } else {
    if (!window)
      window = host.makeAutoReplyWindow(name);
    else
      window->setup(name);
    if (window) window->showWindow();
  }
  fields.autoReplyActive = name;
}

// --- notification ------------------------------------------------------------------------------

void messageRoad::notifyMessageArrival(std::shared_ptr<XJmessage> message) {
  arrivalMainWindow* mainWin = host.mainWindow();
  if (!message) return;
  if (!mainWin) {
    queueArrival(arrival{std::move(message)});
    return;
  }
  preferences& prefs = host.mainSettings();
  const bool isNew = mainWin->isNewMessage(message);  // before anything changes the selection
  const bool isHangup = sameText(textOf(*message, "ZQtype"), "hang");

  if (isHangup) {
    mainWin->doHangup(message);
    if (textOf(*message, "text").isEmpty()) {
      if (prefs.get("hangupSoundActive").toBool())
        host.playNamedSound(prefs.get("hangupSound").toString(),
                            prefs.get("hangupSoundVolume").toInt());
      return;
    }
  }

  auto params = prefs.get(isNew ? "notifyAlert" : "notifyMail").as<notifyParams>();
  if (!params) {
    // The store always holds one; a damaged value announces by the transcript alone.
    if (auto* l = theApp().theLog)
      l->log(3, "notify", "The notification setting could not be read.");
    params = std::make_shared<notifyParams>();
  }
  if (!isNew && !isHangup) mainWin->addMessageToTranscript(message);
  if (params->soundActive) host.playNamedSound(params->sound, params->volume);
  if (params->icon && !params->open) notifyWithIcon();

  if (!host.isStartingUp()) {
    if (params->alert)
      notifyWithAlert(message, params->open);
    else if (params->open)
      host.handleNotification(true, false, nullptr);
  } else {
    if (params->open) fields.bringToFront = true;
    if (params->alert) fields.alertsToDeliver.push_back(message);
  }

  if (isNew && !params->alert) {
    // A hang-up is in the transcript already, with its note.
    if (isHangup)
      selectForAnswer(*message);
    else
      answer(message);
  }
}

void messageRoad::notifyWithAlert(std::shared_ptr<XJmessage> message, bool open) {
  betaStuff::guarded([&] {
    if (!message) return;
    const QString sender = textOf(*message, "orig");
    WindowAlert* window = nullptr;
    for (WindowAlert* candidate : host.alertWindowsFrontToBack()) {
      if (candidate && sameText(candidate->from(), sender)) {
        window = candidate;
        break;
      }
    }
    if (!window && fields.alerts.size() >= maxAlertWindows) {
      recordBeyondAlertLimit(message);
      return;
    }
    if (!window) {
      auto made = host.makeAlertWindow(message);
      if (!made) return;
      window = made.get();
      fields.alerts.insert(textOf(*message, "id"), std::move(made));
    } else {
      window->addToConversation(textOf(*message, "text"));
      window->setTitle(textOf(*message, "date"));
      window->ids().append(textOf(*message, "id"));
    }
    host.handleNotification(open, true, window);
  });
}

void messageRoad::recordBeyondAlertLimit(std::shared_ptr<XJmessage> message) {
  // A flood of senders would otherwise cover the screen with windows and fill the memory; the
  // message is kept where the person looks next, and the request tells them to look.
  if (arrivalMainWindow* mainWin = host.mainWindow()) {
    // A hang-up's text is in the transcript already, with its note.
    if (!sameText(textOf(*message, "ZQtype"), "hang")) mainWin->addMessageToTranscript(message);
  } else {
    queueArrival(arrival{std::move(message)});
    return;
  }
  notifyWithIcon();
}

void messageRoad::notifyWithIcon() {
  if (!host.attentionPending() && host.isInBackground()) host.requestAttention();
}

void messageRoad::closeAllAlerts(bool record) {
  while (!fields.alerts.isEmpty()) {
    const QString key = fields.alerts.constBegin().key();
    // Held here so that the window outlives its own close event's removal of its entry.
    std::shared_ptr<WindowAlert> window = fields.alerts.constBegin().value();
    if (record && window) {
      alertConversation conversation = window->takeConversation();
      addToTranscript(std::move(conversation.message), std::move(conversation.later));
    }
    if (window) window->closeWindow();
    fields.alerts.remove(key);
  }
}

void messageRoad::deliverHeldAlerts() {
  const auto held = fields.alertsToDeliver;
  for (const auto& message : held) notifyWithAlert(message, fields.bringToFront);
}

void messageRoad::alertClosed(WindowAlert* window, bool answering) {
  for (auto it = fields.alerts.begin(); it != fields.alerts.end();) {
    if (it.value().get() == window)
      it = fields.alerts.erase(it);
    else
      ++it;
  }
  host.letAttentionGo();
  host.windowAlertClosing(window, answering);
}

}  // namespace quillet
