// Forwarding through server peers: the routing decision per recipient, the passing on of what
// arrives for us to forward, the hop limit, and re-routing when mail is re-queued.
#include <algorithm>

#include "core/betaStuff.h"
#include "core/listUtilities.h"
#include "core/logger.h"
#include "core/nameRules.h"
#include "core/stringUtilities.h"
#include "directory/XJdestinationList.h"
#include "messages/XJmessageWireReader.h"
#include "messaging/XJmessengerServer.h"
#include "messaging/receivedMessageIds.h"
#include "transport/XJnode.h"
#include "transport/XJstuff.h"

namespace quillet {

using betaStuff::guarded;

namespace {

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool isReturn(const std::shared_ptr<XJmessage>& message) {
  return sameName(message->get("ZQtype").toString(), "ret");
}

// The road of a message ("Mreceived"): the names of the peers from which the servers it passed
// got it, oldest first. A copy passes no more servers than the highest hop limit allows, so only
// that many names at the road's end matter, and no more of a peer's value is read than they can
// fill. Names that break the name rule are left out; `dropped` counts them.
constexpr qsizetype kRoadNames = XJmessengerServer::kHopLimitCeiling + 1;

QStringList roadOf(const std::shared_ptr<XJmessage>& message, int* dropped = nullptr) {
  const QString text = message->get("Mreceived").toString();
  if (text.isEmpty()) return {};
  constexpr qsizetype window = kRoadNames * (nameRules::maxUserNameBytes + 1);
  QStringView view(text);
  const bool cut = view.size() > window;
  if (cut) view = view.last(window);
  const QList<QStringView> parts = view.split(u';');
  QStringList road;
  // The first part of a road cut short may be the end of a name.
  for (qsizetype i = cut ? 1 : 0; i < parts.size(); ++i) {
    const QString name = parts[i].toString();
    if (nameRules::isValidUserName(name))
      road << name;
    else if (dropped)
      ++*dropped;
  }
  if (road.size() > kRoadNames) road.remove(0, road.size() - kRoadNames);
  return road;
}

}  // namespace

// --- the forwarding keys -----------------------------------------------------------------

std::optional<Dictionary> XJmessengerServer::getForwarding(std::shared_ptr<XJmessage> message) {
  if (!message || !message->defined("forward")) return std::nullopt;
  return stringUtilities::splitToDictionary(message->get("forward").toString(), ":", "/");
}

QString XJmessengerServer::getForwarding(const QString& messageID, const QString& serverName) {
  auto message = messages ? messages->getMHead(messageID) : nullptr;
  return message ? getForwarding(message, serverName) : QString();
}

QString XJmessengerServer::getForwarding(std::shared_ptr<XJmessage> message,
                                         const QString& serverName) {
  const std::optional<Dictionary> forwarding = getForwarding(message);
  return forwarding ? getForwarding(*forwarding, serverName) : QString();
}

QString XJmessengerServer::getForwarding(const Dictionary& forwarding, const QString& serverName) {
  return forwarding.lookup(serverName).toString();
}

void XJmessengerServer::setMessageForwarding(std::shared_ptr<XJmessage> message,
                                             const Dictionary& forwarding) {
  if (forwarding.Count() == 0) return;
  const int32_t hops =
      message->defined("hopCount") ? message->get("hopCount").toInt() + 1 : int32_t{0};
  message->set("hopCount", variant(hops));
  message->set("forward", stringUtilities::joinDictionary(forwarding, ":", "/"));
}

// --- the routing decision ----------------------------------------------------------------

QString XJmessengerServer::pickServer(const list& servers) {
  // Servers that are on now come first; the others only when none is.
  XJdestinationList* directory = node->destinations.get();
  list available;
  for (const variant& name : servers.a)
    if (directory->isAvailable(name.toString())) available.append(name);
  const list& from = available.len() > 0 ? available : servers;
  const int32_t last = from.ubound();
  if (last < 0) return {};
  return from.get(last == 0 ? 0 : myRandomGetter.getRandom(last, 0)).toString();
}

void XJmessengerServer::pushForForwarding(const QString& name, const QString& serverName, list&,
                                          Dictionary& forwarding) {
  const variant names = forwarding.lookup(serverName);
  forwarding.set(serverName, names.isNil() ? name : names.toString() + ";" + name);
}

QString XJmessengerServer::wayBack(std::shared_ptr<XJmessage> message) {
  if (!message || !isReturn(message)) return {};
  const QStringList road = roadOf(message);
  if (road.isEmpty()) return {};
  const QString back = road.last();
  if (sameName(back, node->myname) || !node->destinations->getDestination(back)) return {};
  return back;
}

list XJmessengerServer::shouldForward(std::shared_ptr<XJmessage> message, const list& recipients,
                                      std::optional<Dictionary>& forwarding) {
  list sendList;
  Dictionary found;
  forwarding.reset();
  XJdestinationList* directory = node ? node->destinations.get() : nullptr;
  if (!directory) return recipients;
  const QString myname = node->myname;
  const list servers = directory->getProvenServers(false, myname);
  const bool server = amServer();
  // A return to a writer we have no route to goes back the way its copy came; read only when a
  // recipient needs it.
  std::optional<QString> back;
  const auto wayBackTo = [&](const QString& name) {
    if (sameName(name, myname)) return QString();
    if (!back) back = wayBack(message);
    return sameName(*back, name) ? QString() : *back;
  };

  for (const variant& entry : recipients.a) {
    const QString name = entry.toString();
    auto dest = directory->getDestination(name);
    if (!dest) {
      const QString via = wayBackTo(name);
      if (via.isEmpty())
        sendList.append(name);
      else
        pushForForwarding(name, via, sendList, found);
      continue;
    }
    if (dest->lastTimeSeenByMe > 0) {
      const bool viaServer =
          !server && servers.len() > 0 && (directToServer || !dest->TCPIPdest.available);
      if (viaServer)
        pushForForwarding(name, pickServer(servers), sendList, found);
      else
        sendList.append(name);
      continue;
    }
    // Never heard from directly: through its own server when we know that one as a server,
    // else through a server we know. With no server known it goes direct.
    QString via = dest->getData("s");
    auto recorded = via.isEmpty() ? nullptr : directory->getDestination(via);
    const bool usable =
        recorded && (sameName(via, myname) ? XJstuff::XJNhasNodeFlag(recorded->flags, u"s")
                                           : recorded->isProvenServer());
    if (!usable) {
      via = wayBackTo(name);
      if (via.isEmpty() && servers.len() > 0) via = pickServer(servers);
    }
    if (via.isEmpty())
      sendList.append(name);
    else
      pushForForwarding(name, via, sendList, found);
  }

  for (qsizetype i = found.Count() - 1; i >= 0; --i) {
    const QString serverName = found.Key(i);
    const QString names = found.ValueAt(i).toString();
    if (sameName(serverName, myname)) {
      // We are these recipients' server ourselves.
      sendList.appendList(listUtilities::splitList(names, ";"));
      found.Remove(serverName);
    } else if (!listUtilities::inStringList(serverName, sendList)) {
      sendList.append(serverName);
    } else {
      // The server is a recipient itself: its one copy must also reach its own user.
      found.set(serverName, names + ";" + serverName);
    }
  }
  if (found.Count() > 0) forwarding = std::move(found);
  listUtilities::stringListRemoveDuplicates(sendList);
  return sendList;
}

// --- queueing ----------------------------------------------------------------------------

void XJmessengerServer::queueNewMessage(std::shared_ptr<XJmessage> message, const list& recipients,
                                        XJtransferProgress* progress, int32_t folderAfterSend) {
  list sendList;
  auto delivery = routeNewMessage(message, recipients, folderAfterSend, sendList);
  queueNewMessage(delivery, message, sendList, progress);
}

std::shared_ptr<XJenvelopeDelivery> XJmessengerServer::routeNewMessage(
    std::shared_ptr<XJmessage> message, const list& recipients, int32_t folderAfterSend,
    list& sendList) {
  std::optional<Dictionary> forwarding;
  sendList = shouldForward(message, recipients, forwarding);
  if (forwarding) setMessageForwarding(message, *forwarding);
  auto delivery =
      std::make_shared<XJenvelopeDelivery>(*message, createEnvelopeSubject(message), sendList,
                                           &recipients, getReturnAfterDelta(message));
  delivery->folderAfterSend = folderAfterSend;
  return delivery;
}

int32_t XJmessengerServer::hopLimit() const {
  return std::clamp(maxHopCount, int32_t{0}, kHopLimitCeiling);
}

void XJmessengerServer::queueNewMessageDoSend(std::shared_ptr<XJenvelopeDelivery> delivery,
                                              std::shared_ptr<XJmessage> message,
                                              const list& sendList, XJtransferProgress* progress) {
  // A message without "hopCount" has not been forwarded: it counts as 0.
  const int32_t hops = message->get("hopCount").toInt();
  if (hops > hopLimit()) {
    QString reason =
        QStringLiteral("hop count exceeded when forwarding message originally to $1, to $2");
    reason.replace("$1", message->getTo());
    reason.replace("$2", listUtilities::joinList(sendList, ", "));
    returnMessageToSender(delivery->id, reason);
    return;
  }
  XJmessenger::queueNewMessageDoSend(delivery, message, sendList, progress);
}

QString XJmessengerServer::createEnvelopeSubject(std::shared_ptr<XJmessage> message) {
  if (message && sameName(message->get("ZQtype").toString(), "ctrl"))
    return QStringLiteral("< control message >");
  return XJmessenger::createEnvelopeSubject(message);
}

double XJmessengerServer::getReturnAfterDelta(std::shared_ptr<XJmessage> message) {
  return guarded(betaStuff::failWith(returnAfterDelta), [&] {
    const double base = XJmessenger::getReturnAfterDelta(message);
    const QString kind = message ? message->get("ZQctrlType").toString() : QString();
    if (sameName(kind, "settings") || sameName(kind, "reqSettings")) return 300.0;
    if (sameName(kind, "settingsAdmin")) return controlChangePeriod;
    if (sameName(kind, "delName") || sameName(kind, "chgName"))
      return std::max(base, controlChangePeriod);
    return base;
  });
}

void XJmessengerServer::markEnvelopeAsDelivered(std::shared_ptr<XJenvelopeDelivery> delivery,
                                                const QString& destName) {
  const QString names = getForwarding(delivery->id, destName);
  if (names.isEmpty()) {
    XJmessenger::markEnvelopeAsDelivered(delivery, destName);
    return;
  }
  delivery->deliveredTo(destName, "Forwarded to $1 for delivery to " + names + " on $2");
}

QString XJmessengerServer::returnMessageResetKeys(std::shared_ptr<XJmessage> message,
                                                  std::shared_ptr<XJenvelopeDelivery> delivery,
                                                  const QString& reason) {
  message->delete_("hopCount");
  message->delete_("forward");
  return XJmessenger::returnMessageResetKeys(message, delivery, reason);
}

void XJmessengerServer::reQueueMessage(std::shared_ptr<XJmessage> message,
                                       std::shared_ptr<XJenvelopeDelivery> delivery) {
  // The base's steps route afresh through getDestinationsForRequeuing below.
  guarded([&] { XJmessenger::reQueueMessage(message, delivery); });
}

list XJmessengerServer::getDestinationsForRequeuing(std::shared_ptr<XJmessage> message,
                                                    std::shared_ptr<XJenvelopeDelivery> delivery) {
  list pending = delivery->getUndeliveredList();
  const std::optional<Dictionary> previous = getForwarding(message);
  const variant oldForward = message->get("forward");
  const variant oldHops = message->get("hopCount");
  if (const std::optional<Dictionary>& forwarding = previous) {
    // Each server the message went through gives back the recipients it was to serve.
    list expanded;
    for (const variant& name : pending.a) {
      const variant names = forwarding->lookup(name.toString());
      if (names.isNil())
        expanded.append(name);
      else
        expanded.appendList(listUtilities::splitList(names.toString(), ";"));
    }
    message->delete_("forward");
    pending = std::move(expanded);
    // The count is of servers passed, not of attempts: the hop this peer added when it routed
    // the message before is taken back before routing it again. A writer's first route made it
    // 0 from none, a server's made it one more than it arrived with.
    const int32_t ownHops = oldHops.toInt();
    if (ownHops <= 0)
      message->delete_("hopCount");
    else
      message->set("hopCount", variant(ownHops - 1));
  }
  std::optional<Dictionary> forwarding;
  const list sendList = shouldForward(message, pending, forwarding);
  if (forwarding) setMessageForwarding(message, *forwarding);

  const list current = delivery->getUndeliveredList();
  // A name whose send still runs cannot take a second copy under its one delivery state: the
  // route stays as it was until that send has ended.
  for (const variant& name : sendList.a) {
    if (delivery->getState(name.toString()) != XJenvelopeDelivery::kInProgress) continue;
    for (const auto& [key, value] : {std::pair{"forward", oldForward}, {"hopCount", oldHops}})
      if (value.isNil())
        message->delete_(key);
      else
        message->set(key, value);
    return current;
  }
  if (previous) {
    // A server whose copy is still under way (or already taken) keeps its entry, unless the new
    // route names it again: should that send fail, its recipients must be routed afresh, not
    // the server's own user given the message.
    Dictionary entries = forwarding ? *forwarding : Dictionary();
    bool kept = false;
    for (qsizetype i = 0; i < previous->Count(); ++i) {
      const QString serverName = previous->Key(i);
      if (listUtilities::inStringList(serverName, current) || entries.HasKey(serverName) ||
          delivery->getState(serverName) < 0)
        continue;
      entries.set(serverName, previous->ValueAt(i));
      kept = true;
    }
    if (kept) message->set("forward", stringUtilities::joinDictionary(entries, ":", "/"));
  }
  if (!listUtilities::listsSimilar(current, sendList)) {
    for (const variant& name : current.a)
      if (!listUtilities::inStringList(name.toString(), sendList))
        delivery->clearState(name.toString());
    for (const variant& name : sendList.a)
      delivery->setState(name.toString(), XJenvelopeDelivery::kPending);
    const QString id = message->get("id").toString();
    storeMessage(message);
    envelopes->set(id, variant(delivery));
  } else if (message->get("forward") != oldForward || message->get("hopCount") != oldHops) {
    // Sends go from the stored form: the route they carry is the one stored.
    storeMessage(message);
  }
  return sendList;
}

// --- arrivals ----------------------------------------------------------------------------

QString XJmessengerServer::whyTooLargeToPass(std::shared_ptr<XJmessage> message,
                                             const list& names) {
  using limits = XJmessageWireReader;
  const XJmessage::wireSizes sizes = message->wireValueSizes();
  int64_t namesBytes = 0;
  for (const variant& name : names.a) namesBytes += name.toString().toUtf8().size() + 2;
  // What the servers on its way set: their names ("from", its road "Mreceived"), their flags and
  // version, its hop count and the names each hands it on to ("forward").
  constexpr int64_t perName = nameRules::maxUserNameBytes + 2;
  const int64_t passing = (kRoadNames + 4) * perName + 256 + namesBytes + perName * names.len();
  // The keys they, or a return, may add to it (its road, hop count and forwarding, a fresh id's
  // "idorig", and those a peer left out that we write: "from", "to", "date" and the like).
  constexpr int32_t addedPairs = 16;
  if (sizes.largest > limits::kMaxValue || sizes.all + passing > limits::kMaxValues ||
      sizes.longestKey > limits::kMaxKeyLine || sizes.pairs + addedPairs > limits::kMaxPairs)
    return QStringLiteral("the message is too large to pass on");
  if (!canReturnThisMailType(message->get("ZQtype").toString())) return {};
  // A return's notice names those it did not reach and why: at most the hop limit's reason,
  // which names "to" and each server it went to.
  const int64_t notice =
      256 + 2 * namesBytes + perName * names.len() + message->get("to").toString().toUtf8().size();
  if (sizes.text + notice > limits::kMaxValue || sizes.all + notice > limits::kMaxValues)
    return QStringLiteral("the message is too large to return to its writer undelivered");
  return {};
}

void XJmessengerServer::followRoad(std::shared_ptr<XJmessage> message, const QString& writer) {
  int dropped = 0;
  QStringList road = roadOf(message, &dropped);
  if (dropped > 0)
    makeLogEntry(
        QStringLiteral("dropped %1 bad names from the road of a message from ").arg(dropped) +
            logger::peerText(writer),
        3);
  if (isReturn(message)) {
    // On its way back the road only gets shorter: our name, the last, is where the server
    // before us got its copy, and the name before ours is the next step back.
    if (!message->defined("Mreceived")) return;
    if (!road.isEmpty() && sameName(road.last(), node->myname)) road.removeLast();
  } else {
    const QString from = message->get("from").toString();
    if (nameRules::isValidUserName(from)) road << from;
    if (road.size() > kRoadNames) road.removeFirst();
  }
  if (road.isEmpty())
    message->delete_("Mreceived");
  else
    message->set("Mreceived", road.join(';'));
}

QString XJmessengerServer::returnUnpassed(std::shared_ptr<XJmessage> message, const list& names,
                                          const QString& reason) {
  // The return goes over the wire as any send does (to our own user too): one that no receiver
  // could take would wait for ever, so what could not come back is refused now, as a server
  // refuses what it could not pass on, and its writer keeps it. What is dropped rather than
  // returned (control mail) goes nowhere. A copy made to return has a bundle of its own, which
  // goes too.
  if (canReturnThisMailType(message->get("ZQtype").toString()) &&
      !whyTooLargeToPass(message, names).isEmpty()) {
    const QString tooLarge =
        QStringLiteral("the message is too large to return to its writer undelivered");
    makeLogEntry("refused a message from " + logger::peerText(message->get("orig").toString()) +
                     " for " + logger::peerText(listUtilities::joinList(names, ";")) + ": " +
                     tooLarge,
                 3);
    message->deleteAttachments();
    return tooLarge;
  }
  // Its sender counts it as passed on: mail goes back to its writer rather than vanish.
  message->delete_("forward");
  auto undelivered = std::make_shared<XJenvelopeDelivery>(*message, createEnvelopeSubject(message),
                                                          names, &names, returnAfterDelta);
  if (!fileToGoOn(undelivered, message)) return kNotStored;
  const int64_t failures = storeFailures;
  returnMessageToSender(undelivered->id, reason);
  return storeFailures == failures ? QString() : kNotStored;
}

bool XJmessengerServer::fileToGoOn(std::shared_ptr<XJenvelopeDelivery> delivery,
                                   std::shared_ptr<XJmessage> message) {
  const int64_t failures = storeFailures;
  queueNewMessageDoStore(delivery, message);
  if (storeFailures == failures) return true;
  // Its id was made unique here: whichever of the two was written is this message's alone. A
  // copy made to pass on has a bundle of its own, which goes too (an arrival's own goes with
  // the refusal where it was received in any case).
  const QString id = message->get("id").toString();
  messages->delete_(id);
  envelopes->delete_(id);
  message->deleteAttachments();
  return false;
}

int32_t XJmessengerServer::getFolderAfterSendingServerMail(std::shared_ptr<XJmessage> message) {
  if (deleteServerMailAfterDelivery) return 0;
  const QString type = message->get("ZQtype").toString();
  return sameName(type, "alert") || sameName(type, "mail") ? 2 : 0;
}

QString XJmessengerServer::deliverMessage(std::shared_ptr<XJmessage> message, bool local) {
  const QString myname = node ? node->myname : QString();
  // Taken before passing the message on, which may hand a copy to ourselves at once.
  const QByteArray shownKey = arrivingShownKey;
  const QByteArray passedKey = receivedMessageIds::passedOnKeyOf(arrivingKey);
  // The name under which the writer handed it to us: ours now, or one we left lately that it
  // has not heard of us leaving; read as the message arrived, with what "to" gives of us.
  const ownAddressing meant =
      node && !myname.isEmpty() ? node->addressingOf(*message) : ownAddressing();
  const QString& handedTo = meant.handedTo;
  if (!handedTo.isEmpty()) {
    const QString& namesText = meant.handedNames;
    const QString writer = message->get("orig").toString();
    list names;
    bool forUs = false;
    // Ours by the rule the arrival was taken by: a name we left lately that no other member
    // holds is our user's, and a copy passed on to it could go nowhere.
    XJnode::ownNames own(*node);
    for (const variant& entry : listUtilities::splitList(namesText, ";").a) {
      const QString name = entry.toString();
      if (!own.among(name).isEmpty()) {
        forUs = true;
      } else if (nameRules::isValidUserName(name)) {
        names.append(name);
      } else {
        makeLogEntry("refused to forward to a bad name " + logger::peerText(name) + " from " +
                         logger::peerText(writer),
                     3);
      }
    }
    // A writer that knows us under another name than the one it handed the mail to sends our
    // user's copy apart, alike to the byte: whichever comes first is his, shown once.
    if (!forUs) forUs = !meant.recipient.isEmpty();
    // Our own mail comes to us from a peer to pass on only round a loop of servers; anything else
    // that names our user as its writer is a peer's claim to be us, which those we passed it to
    // would take as ours. Either way it goes no further, and none of it is carried out here: the
    // loop ends with the message back at its writer and the reason (control mail is dropped).
    // A return of ours goes on back along its road: it is only ever shown, never carried out.
    if (!local && names.len() > 0 && amServer() && !isReturn(message) &&
        node->destinations->claimsOwnName(writer, message->arrivedFrom)) {
      makeLogEntry("refused a message in our own name from " +
                       logger::peerText(message->get("from").toString()) + " at " +
                       message->arrivedFrom + " for " + logger::peerText(namesText) +
                       ": not passed on",
                   3);
      // Its writer counts it as settled when we answer: a return we could not store is refused.
      return returnUnpassed(message, names,
                            QStringLiteral("it came back to its writer from a server"));
    }
    // Whatever we take to pass on reaches its recipients or comes back: a message that could do
    // neither within a receiver's limits is refused now, and its writer keeps it.
    if (!local && names.len() > 0 && amServer()) {
      const QString tooLarge = whyTooLargeToPass(message, names);
      if (!tooLarge.isEmpty()) {
        makeLogEntry("refused a message from " + logger::peerText(writer) + " for " +
                         logger::peerText(namesText) + ": " + tooLarge,
                     3);
        return tooLarge;
      }
    }
    // Our user's copy refused (a busy window, a full disk), its writer offers the message again,
    // alike to the byte: the others were given theirs the first time, and get no second one.
    const bool passedBefore = forUs && names.len() > 0 && received && received->seen(passedKey);
    // What goes on to others is a copy with attachments of its own, so that what our user does
    // with his (shows, saves, deletes, or drops as a repeat) never takes theirs, nor the reverse.
    // Our user keeps the message as it arrived: a refusal takes its bundle with it.
    std::shared_ptr<XJmessage> passOn = message;
    if (forUs && names.len() > 0 && !passedBefore) {
      QString why;
      passOn = message->copyWithOwnBundles(why);
      if (!passOn) {
        makeLogEntry("refused a message from " + logger::peerText(writer) + " for " +
                         logger::peerText(namesText) + ": " + why,
                     3);
        // Its writer keeps it and offers it again, rather than have it half taken.
        return QStringLiteral("the attachments could not be kept: ") + why;
      }
      passOn->arrivedEnciphered = message->arrivedEnciphered;
      passOn->arrivedFrom = message->arrivedFrom;
    }
    if (passedBefore) {
      makeLogEntry("Message from " + logger::peerText(writer) + " for " +
                       logger::peerText(namesText) + " arrived again; passed on once",
                   loggingLevelMessages);
    } else if (!amServer()) {
      if (names.len() > 0) {
        makeLogEntry("refused to forward a message from " + logger::peerText(writer) + " to " +
                         logger::peerText(namesText) + ": this peer is not a server",
                     3);
        const QString refused =
            returnUnpassed(passOn, names, QStringLiteral("this peer is not a server"));
        if (!refused.isEmpty()) return refused;
      }
    } else if (names.len() > 0) {
      followRoad(passOn, writer);
      passOn->delete_("forward");
      // A missing or negative count would let a message circle between servers for ever.
      passOn->set("hopCount", variant(std::max(passOn->get("hopCount").toInt(), 0)));
      makeLogEntry("Arrival from " + logger::peerText(writer) + " for forwarding to " +
                       logger::peerText(namesText),
                   loggingLevelUserStatus);
      passOn->set("from", myname);
      passOn->set("fromFlags", node->myFlags);
      passOn->set("plat", XJstuff::XJNplatform());
      passOn->set("vers", node->version);
      // Its writer counts it as passed on when we answer: what we could not store is refused,
      // and goes nowhere from here, since the previous hop offers it again.
      // What is settled at once (returned to its writer or dropped at the hop limit) is taken:
      // a refusal would have the previous hop offer it again at every tick.
      list sendList;
      auto delivery =
          routeNewMessage(passOn, names, getFolderAfterSendingServerMail(passOn), sendList);
      if (!fileToGoOn(delivery, passOn)) return kNotStored;
      const int64_t failures = storeFailures;
      queueNewMessageDoSend(delivery, passOn, sendList, nullptr);
      if (storeFailures != failures) return kNotStored;
    }
    if (!forUs) return QString();
    if (names.len() > 0 && received) received->add(passedKey);
    // Our own copy is delivered here as what it is, an arrival from a peer, never as a copy
    // our own node hands over, which would count as our own user's mail.
    message->delete_("forward");
    ensureUniqueMessageID(message);
    local = false;
  }
  return deliverToUserOnce(*message, shownKey, [&] {
    QString result;
    if (handleMessageTypes(message, message->get("ZQtype").toString(), result)) return result;
    return XJmessenger::deliverMessage(message, local);
  });
}

}  // namespace quillet
