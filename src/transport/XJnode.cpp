#include "transport/XJnode.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

#include "core/Dictionary.h"
#include "core/aHash.h"
#include "core/betaStuff.h"
#include "core/dateUtilities.h"
#include "core/exceptions.h"
#include "core/list.h"
#include "core/listUtilities.h"
#include "core/logger.h"
#include "core/nameRules.h"
#include "core/preferences.h"
#include "core/stringUtilities.h"
#include "directory/TCPIPaddress.h"
#include "directory/XJdestinationList.h"
#include "messages/XJattacher.h"
#include "messages/XJmessage.h"
#include "messages/messageIdGenerator.h"
#include "messages/textEncodings.h"
#include "transport/XJnodeClient.h"
#include "transport/XJnodeParameters.h"
#include "transport/XJreceiverClient.h"
#include "transport/XJsendConn.h"
#include "transport/XJsenderClient.h"
#include "transport/XJstuff.h"
#include "transport/cipherFraming.h"
#include "transport/helloPacket.h"

namespace quillet {

namespace {

const QString anyPlatform = QStringLiteral("any");

QString nameOf(const variant& v) { return v.toString(); }

}  // namespace

XJnode::XJnode(const connectionMakers& makers)
    : makeSendConn(makers.sendConns),
      makeTCPendpoint(makers.endpoints),
      pingRetries(std::make_unique<pingRetrier>([this](const QString& address) {
        return std::static_pointer_cast<XJconn>(ping(address, 0, helloNames.value(address)));
      })),
      helloAnswers(std::make_unique<helloAnswerer>([this](const QString& address) {
        return betaStuff::guarded(betaStuff::failWith(std::shared_ptr<XJconn>()), [&] {
          auto conn = std::static_pointer_cast<XJconn>(ping(address, 0, helloNames.value(address)));
          pingRetries->answering(address, conn);
          return conn;
        });
      })),
      provers(std::make_unique<addressProver>(
          [this](const QString& address, const QString& name) {
            return std::static_pointer_cast<XJconn>(ping(address, 0, name));
          },
          [this](const QString& address, const QString& name) { return unproven(address, name); })),
      byeChecks(std::make_unique<byeChecker>([this](const byeChecker::target& who) {
        // By its turn he may be off-line already, or recorded elsewhere: nothing to look into.
        const auto dest = destinations ? destinations->getDestination(who.name) : nullptr;
        if (!dest || !dest->isAvailable() || dest->TCPIPdest.ipAddr != who.address)
          return std::shared_ptr<XJconn>();
        return std::static_pointer_cast<XJconn>(ping(who.address, 0, dest->name));
      })),
      later(std::make_unique<QObject>()) {}

XJnode::XJnode(const XJnodeParameters& parameters, XJnodeClient* client)
    : XJnode(parameters.makers) {
  betaStuff::guarded([&] {
    if (!client) throw NilObjectException("XJnode needs a node client");
    nodeClient = client;
    setParams(parameters);
    // The list is this user's own file (0600, written by the store), never world-writable.
    destinations = std::make_unique<XJdestinationList>(
        parameters.destListFile, parameters.deletedNameFile, parameters.privateNotesFile, this);
    if (!destinations->getDestination(myname)) destinations->setDefault(true);
    // A server is a route only once it has answered a ping of ours; one heard from that has
    // not is asked at once, so that a client uses its server whichever of the two started first.
    destinations->unprovenServerHeard = [this](const QString& name, const QString& ip) {
      provers->prove(ip, name);
    };
  });
}

XJnode::~XJnode() = default;

void XJnode::setParams(const XJnodeParameters& parameters) {
  myname = parameters.myname;
  port = parameters.port;
  realSendToSelf = parameters.realSendToSelf;
  useCompression = parameters.useCompression;
  version = parameters.version;
  attachmentsFolder = parameters.attachmentsFolder;
}

void XJnode::registerReceiverClient(XJreceiverClient* client, const QString& type) {
  receiveClients.insert(type.toCaseFolded(), client);
}

XJreceiverClient* XJnode::receiverClientFor(const QString& type) const {
  return receiveClients.value(type.toCaseFolded(), nullptr);
}

messageOrigin XJnode::origin() const { return {XJstuff::XJNplatform(), version, myFlags, myname}; }

QByteArray XJnode::helloPacketText() {
  return helloPacket::build(myname, XJstuff::XJNplatform(), version, myFlags).packet;
}

// --- sending --------------------------------------------------------------------------------

std::shared_ptr<XJmessage> XJnode::makeIDMessage(const QString& id, const list& recipients,
                                                 const QString& text, XJattacher* attacher) {
  return betaStuff::guarded(betaStuff::failWith(std::shared_ptr<XJmessage>()), [&] {
    auto message = std::make_shared<XJmessage>(QStringLiteral("msg"), origin(),
                                               listUtilities::joinList(recipients, ";"),
                                               dateUtilities::nowTotalSeconds());
    message->set("id", id.isEmpty() ? messageIds().next() : id);
    message->set("text", text);
    // Our texts are always Unicode, sent as UTF-8.
    message->set("encoding", textEncodings::kUTF8);
    if (attacher && attacher->getCount() > 0) {
      const bool macbin = !getPlatformDests("mac", recipients).isEmpty();
      message->set("attachmentNames", attacher->getText(", "));
      auto bundle = attacher->bundleAttachments(attachmentsFolder, useCompression,
                                                macbin ? "macbin" : "none");
      if (bundle) message->setAttachments(bundle.get(), macbin);
    }
    return message;
  });
}

std::shared_ptr<XJsendConn> XJnode::send(const sendRequest& request) {
  if (!makeSendConn) {
    XJstuff::XJNlog(3, "XJnode", "no send connections can be made");
    return nullptr;
  }
  return makeSendConn(*this, request);
}

void XJnode::sendMessage(std::shared_ptr<XJmessage> message, const list& recipients,
                         XJtransferProgress* progress, XJsenderClient* senderClient,
                         std::shared_ptr<const storedMessageBytes> stored) {
  betaStuff::guarded([&] {
    if (!message) throw NilObjectException("sendMessage without a message");
    for (int32_t i = 0; i < recipients.len(); ++i) {
      const QString name = nameOf(recipients.get(i));
      if (!realSendToSelf && name.compare(myname, Qt::CaseInsensitive) == 0) {
        const QString type = message->get("type").toString();
        QString failure;
        if (auto* client = receiverClientFor(type)) {
          // Our user's copy has attachments of its own: the message goes on to the others, and
          // its bundle goes when they all have it, while he keeps his for as long as he likes.
          // Read back from the store, a message may have left its text there: our user is
          // handed it whole, as a peer's message arrives.
          auto whole = XJmessage::withWholeText(message);
          if (!whole) {
            failure = QLatin1String(XJsendConn::refusedByRecipient) +
                      QStringLiteral("its text could not be read back");
          } else if (auto own = whole->copyWithOwnBundles(failure)) {
            // Refused, it is not delivered. No peer answered, so it is held as a send that got
            // no answer: offered again 2 s later, then less and less often while he refuses it.
            const receiveReply reply = client->XJreceiverClientReceiveMessage(own, type, true);
            if (!reply.accepted) {
              own->deleteAttachments();
              failure = QLatin1String(XJsendConn::refusedByRecipient) + reply.text;
            }
          } else {
            // Refused by our own side: held as above, and back to its writer at the end of its
            // period.
            failure = QLatin1String(XJsendConn::refusedByRecipient) +
                      QStringLiteral("the attachments could not be kept: ") + failure;
          }
        }
        if (senderClient)
          senderClient->XJsenderClientFinished(nullptr, message->get("id").toString(), name,
                                               failure);
        continue;
      }
      if (!destinations) continue;
      auto dest = destinations->getDestination(name);
      if (!dest) continue;
      auto address = dest->makeAddress(port, makeTCPendpoint);
      if (!address) continue;
      send({message, address, dest->platform, progress, senderClient, stored});
    }
  });
}

void XJnode::sendMessage(std::shared_ptr<XJmessage> message, const QString& recipients) {
  betaStuff::guarded([&] {
    sendMessage(std::move(message), listUtilities::splitList(recipients, ";"), nullptr, nullptr);
  });
}

QString XJnode::getPlatformDests(const QString& platform, const list& names) {
  QStringList found;
  const QString prefix = platform.left(3);
  for (int32_t i = 0; i < names.len() && destinations; ++i) {
    const QString name = nameOf(names.get(i));
    auto dest = destinations->getDestination(name);
    if (dest && dest->platform.left(3).compare(prefix, Qt::CaseInsensitive) == 0) found << name;
  }
  return found.join(';');
}

// --- the send queue ---------------------------------------------------------------------------

void XJnode::clearSendQueue(int32_t batch) {
  betaStuff::guarded([&] {
    // Collected first: every abort takes its connection out of the queue.
    std::vector<std::shared_ptr<XJsendConn>> doomed;
    for (const auto& conn : sendQ)
      if (batch == 0 || conn->batchID == batch) doomed.push_back(conn);
    for (const auto& conn : doomed) conn->abort();
  });
}

int32_t XJnode::batchCount(int32_t batch) {
  return betaStuff::guarded(betaStuff::failWith(0), [&] {
    int32_t n = 0;
    for (const auto& conn : sendQ)
      if (conn->batchID == batch) ++n;
    return n;
  });
}

std::shared_ptr<XJsendConn> XJnode::isMessageInSendQueue(const QString& id) {
  for (const auto& conn : sendQ)
    if (conn->msgID == id) return conn;
  return std::shared_ptr<XJsendConn>();
}

void XJnode::abortMessageSend(const QString& id) {
  if (auto conn = isMessageInSendQueue(id)) conn->abort();
}

void XJnode::pollSendQueue() {
  betaStuff::guarded([&] {
    // Qt's sockets are served by the event loop; letting it run once handles what is pending.
    if (!sendQ.empty()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  });
}

void XJnode::close() {
  // Our own end of the checks' pings says nothing of their members.
  byeChecks->clear();
  clearSendQueue(0);
  pingRetries->clear();
  helloAnswers->clear();
  provers->clear();
  helloNames.clear();
  destinations.reset();
}

// --- presence and names -----------------------------------------------------------------------

std::shared_ptr<XJsendConn> XJnode::ping(const QString& address, int32_t batch,
                                         const QString& expected) {
  auto message = std::make_shared<XJmessage>(QStringLiteral("ping"), origin(), QString());
  auto conn =
      send({message, std::make_shared<TCPIPaddress>(address, port, makeTCPendpoint), anyPlatform});
  if (conn) {
    conn->batchID = batch;
    // Set before the event loop runs again, so before any answer can arrive.
    conn->answerer = expected;
  }
  return conn;
}

void XJnode::sendPing(const QString& address, int32_t batch, QString& label,
                      const QString& expected) {
  betaStuff::guarded([&] {
    label.clear();
    if (auto conn = ping(address, batch, expected)) label = conn->label;
  });
}

void XJnode::sendAnsweringPing(const QString& address, QString& label, const QString& name) {
  betaStuff::guarded([&] {
    label.clear();
    if (helloNames.size() >= maxHelloNames && !helloNames.contains(address))
      helloNames.removeIf([&](const auto& entry) {
        return !helloAnswers->isWaiting(entry.key()) && !pingRetries->isFollowed(entry.key());
      });
    if (name.isEmpty())
      helloNames.remove(address);
    else
      helloNames.insert(address, name);
    helloAnswers->hello(address);
  });
}

void XJnode::forgetHelloName(const QString& address) { helloNames.remove(address); }

bool XJnode::unproven(const QString& address, const QString& name) {
  if (!destinations || name.compare(myname, Qt::CaseInsensitive) == 0) return false;
  const auto dest = destinations->getDestination(name);
  return dest && !(dest->answeredPing && dest->TCPIPdest.ipAddr == address);
}

bool XJnode::keepsProvenAddress(const QString& name, const QString& address) {
  return betaStuff::guarded(betaStuff::failWith(false), [&] {
    // Without the office's key, no answer can show who gave it: a hello moves the entry as
    // it always did.
    if (!crypter || !destinations) return false;
    const auto dest = destinations->getDestination(name);
    if (!dest || !dest->answeredPing || dest->TCPIPdest.ipAddr == address) return false;
    provers->prove(address, dest->name, addressProver::claim::provenName);
    return true;
  });
}

void XJnode::pingEnded(const QString& address, const XJsendConn& conn,
                       pingRetrier::outcome result) {
  helloAnswers->ended(&conn);
  pingRetries->ended(address, &conn, result);
  provers->ended(&conn);
  // The name goes once no answer to the hello waits and none is followed any more.
  if (!helloAnswers->isWaiting(address) && !pingRetries->isFollowed(address))
    forgetHelloName(address);
  if (const auto checked = byeChecks->ended(&conn)) byeCheckEnded(*checked, conn, result);
}

void XJnode::peerSaidBye(const QString& address) {
  helloAnswers->forget(address);
  pingRetries->forget(address);
  forgetHelloName(address);
}

void XJnode::byeFromElsewhere(const QString& name, const QString& address) {
  betaStuff::guarded([&] {
    if (!destinations || name.compare(myname, Qt::CaseInsensitive) == 0) return;
    const auto dest = destinations->getDestination(name);
    if (!dest || !dest->isAvailable() || dest->TCPIPdest.ipAddr == address) return;
    if (byeChecks->check(dest->name, dest->TCPIPdest.ipAddr))
      XJstuff::XJNlog(5, "XJnode",
                      "bye from " + logger::peerText(name) + " at " + logger::peerText(address) +
                          ": pinged at " + dest->TCPIPdest.ipAddr);
  });
}

void XJnode::byeCheckEnded(const byeChecker::target& who, const XJsendConn& conn,
                           pingRetrier::outcome result) {
  const QString whom = logger::peerText(who.name) + " at " + who.address;
  // Enciphered, a taken answer carries his seal. Plain, nothing can prove who answered: the
  // name its hello gives is taken for it, so that whoever else holds the address now does not
  // keep him on-line.
  const bool his =
      result == pingRetrier::outcome::answered &&
      (conn.crypter ||
       helloPacket(conn.reply.mid(3)).name.compare(who.name, Qt::CaseInsensitive) == 0);
  if (his || result == pingRetrier::outcome::busy) {
    XJstuff::XJNlog(5, "XJnode",
                    whom + (his ? " answered after a bye from elsewhere"
                                : " is busy: stays after a bye from elsewhere"));
    return;
  }
  const auto dest = destinations ? destinations->getDestination(who.name) : nullptr;
  if (!dest || dest->TCPIPdest.ipAddr != who.address) return;
  XJstuff::XJNlog(4, "XJnode", whom + " did not answer after a bye from elsewhere: off-line");
  destinations->setUnavailable(who.name);
}

void XJnode::ownHelloSent() { helloAnswers->ownHelloSent(); }

void XJnode::peerPinged(const QString& address) {
  helloAnswers->forget(address);
  pingRetries->forget(address);
  forgetHelloName(address);
}

void XJnode::sendToAvailable(const std::shared_ptr<XJmessage>& message, bool skipOwnSubnet) {
  if (!destinations) return;
  list available;
  destinations->getAvailableList(available);
  // The machine's interfaces are read once for the whole list, not once for each of a large
  // office's peers.
  const destinationStuff::localAddress own =
      skipOwnSubnet ? localInterface() : destinationStuff::localAddress{};
  for (int32_t i = 0; i < available.len(); ++i) {
    auto dest = available.get(i).as<XJdestination>();
    if (!dest || dest->name.compare(myname, Qt::CaseInsensitive) == 0) continue;
    if (skipOwnSubnet && isAddressInSubnetOf(dest->TCPIPdest.ipAddr, own)) continue;
    if (auto address = dest->makeAddress(port, makeTCPendpoint))
      send({message, address, anyPlatform});
  }
}

void XJnode::sendGoodBye(bool skipOwnSubnet) {
  betaStuff::guarded([&] {
    sendToAvailable(std::make_shared<XJmessage>(QStringLiteral("bye"), origin(), QString()),
                    skipOwnSubnet);
  });
}

void XJnode::sendDeleteName(const QString& name) {
  betaStuff::guarded([&] {
    auto message = std::make_shared<XJmessage>(QStringLiteral("delname"), origin(), QString());
    message->set("name", name);
    sendToAvailable(message, false);
  });
}

void XJnode::doChangeName(const QString& oldName, const QString& newName, double date) {
  if (!nameRules::isValidUserName(newName)) {
    XJstuff::XJNlog(3, "XJnode", "rename refused: bad new name " + logger::peerText(newName));
    return;
  }
  changingName = true;
  destinations->changeName(oldName, newName, date);
  if (oldName.compare(myname, Qt::CaseInsensitive) == 0) {
    // Counted from now, whatever date the rename carries: peers that have not heard of it go on
    // sending to the old name for as long as the news travels, starting here.
    formerOwnNames former = formerNames();
    former.left(myname, newName, dateUtilities::nowTotalSeconds());
    if (identity) {
      aHash changes;
      changes.set("name", newName);
      changes.set(formerNamesKey, former.text());
      identity->applyChangesNoCallback(changes);
    } else {
      formerNamesHeld = former;
    }
    myname = newName;
  }
  destinations->saveSoon();
  changingName = false;
}

formerOwnNames XJnode::formerNames() {
  return identity ? formerOwnNames::fromText(identity->get(formerNamesKey).toString())
                  : formerNamesHeld;
}

QString XJnode::sealName(XJmessage* answered) {
  return betaStuff::guarded(betaStuff::failWith(myname), [&] {
    if (!answered) return myname;
    const QString meant = addressedAs(*answered);
    return meant.isEmpty() ? myname : meant;
  });
}

QString XJnode::addressedAs(XJmessage& message) {
  const ownAddressing& meant = addressingOf(message);
  return meant.handedTo.isEmpty() ? meant.recipient : meant.handedTo;
}

namespace {

static_assert(XJnode::maxNamesInMessage == XJdestinationList::maxNames);

// Whether `text`, names joined by any of `separators`, names more users than one message may.
// Counted in one pass before anything is read into names.
bool namesTooMany(QStringView text, std::initializer_list<char16_t> separators) {
  qsizetype names = text.isEmpty() ? 0 : 1;
  for (QChar c : text)
    if (std::find(separators.begin(), separators.end(), c.unicode()) != separators.end() &&
        ++names > XJnode::maxNamesInMessage)
      return true;
  return names > XJnode::maxNamesInMessage;
}

}  // namespace

const ownAddressing& XJnode::addressingOf(XJmessage& message) {
  if (message.addressing && message.addressing->readAs == myname) return *message.addressing;
  ownAddressing meant;
  meant.readAs = myname;
  const QString to = message.get("to").toString();
  const bool forwarded = message.defined("forward");
  const QString forward = forwarded ? message.get("forward").toString() : QString();
  // "forward" holds entries SERVER:NAMES joined by "/", the names joined by ";".
  meant.tooManyNames = namesTooMany(to, {u';'}) || namesTooMany(forward, {u';', u'/'});
  if (!meant.tooManyNames) {
    ownNames own(*this);
    // The writer sealed its check with the server it addressed, which is the first key of
    // "forward" that names us, whatever "to" says; that key's names are the last entry's under
    // it. Each entry is looked at in place.
    const QStringView all(forward);
    for (qsizetype from = 0; forwarded && from <= all.size();) {
      qsizetype end = all.indexOf(u'/', from);
      if (end < 0) end = all.size();
      const QStringView entry = all.mid(from, end - from);
      from = end + 1;
      const qsizetype colon = entry.indexOf(u':');
      if (colon < 0) continue;
      const QStringView key = entry.left(colon);
      if (meant.handedTo.isEmpty()) meant.handedTo = own.among(key);
      if (!meant.handedTo.isEmpty() && key.compare(meant.handedTo, Qt::CaseInsensitive) == 0)
        meant.handedNames = entry.mid(colon + 1).toString();
    }
    meant.recipient = own.among(to);
  }
  message.addressing = std::move(meant);
  return *message.addressing;
}

XJnode::ownNames::ownNames(XJnode& node)
    : node(node), former(node.formerNames()), now(dateUtilities::nowTotalSeconds()) {}

QString XJnode::ownNames::among(QStringView names) {
  for (QStringView one : names.split(u';', Qt::SkipEmptyParts))
    if (one.trimmed().compare(node.myname, Qt::CaseInsensitive) == 0) return node.myname;
  if (former.empty()) return {};
  return former.namedIn(names, now, [this](const QString& name) { return stillOurs(name); });
}

bool XJnode::ownNames::stillOurs(const QString& name) {
  const QString key = name.toCaseFolded();
  auto known = heldElsewhere.constFind(key);
  if (known == heldElsewhere.constEnd())
    known = heldElsewhere.insert(key, node.heldByAnother(name, [this] {
      if (!ownAddress) ownAddress = node.localInterface().address;
      return *ownAddress;
    }));
  return !*known;
}

bool XJnode::heldByAnother(const QString& name, const std::function<QString()>& localAddress) {
  const auto dest = destinations ? destinations->getDestination(name) : nullptr;
  if (!dest) return false;
  // An entry at our own address is what a peer that has not heard of our rename still tells
  // of us. One known by name alone (through a server's list of users) is a member all the same.
  const QString address = dest->TCPIPdest.ipAddr;
  if (address.isEmpty()) return true;
  const auto own = destinations->getDestination(myname);
  if (own && own->TCPIPdest.ipAddr == address) return false;
  return address != localAddress();
}

bool XJnode::doDeleteName(const QString& name, double date) {
  if (name.compare(myname, Qt::CaseInsensitive) == 0) return false;
  // Deletions come from peers one mail a name: the windows read the list once for a run of them.
  const bool listed = destinations->defined(name);
  destinations->delete_(name, date, false);
  if (listed) destinations->refreshStatusClientsSoon();
  destinations->saveSoon();
  return true;
}

void XJnode::doDeleteNames(const QStringList& names, double date) {
  QStringList others;
  others.reserve(names.size());
  for (const QString& name : names)
    if (name.compare(myname, Qt::CaseInsensitive) != 0) others << name;
  if (others.isEmpty()) return;
  destinations->deleteNames(others, date);
  destinations->saveSoon();
}

void XJnode::setOwnFlags() {
  if (auto own = destinations ? destinations->getDestination(myname) : nullptr)
    own->flags = myFlags;
  if (destinations) destinations->saveSoon();
}

void XJnode::myFlagsSet(const QString& flag) {
  if (flag.isEmpty() || myFlags.contains(flag, Qt::CaseInsensitive)) return;
  myFlags += flag;
  setOwnFlags();
}

void XJnode::myFlagsClear(const QString& flag) {
  if (flag.isEmpty() || !myFlags.contains(flag, Qt::CaseInsensitive)) return;
  myFlags.remove(flag, Qt::CaseInsensitive);
  setOwnFlags();
}

bool XJnode::isAddressInMySubnet(const QString& address) {
  return betaStuff::guarded(betaStuff::failWith(false),
                            [&] { return isAddressInSubnetOf(address, localInterface()); });
}

bool XJnode::isAddressInSubnetOf(const QString& address,
                                 const destinationStuff::localAddress& own) {
  return betaStuff::guarded(betaStuff::failWith(false), [&] {
    // The whole octets the mask covers: the length of the mask text before its first "0",
    // divided by four ("255.255.255." gives 3).
    const qsizetype zero = own.mask.indexOf('0');
    const qsizetype k = (zero < 0 ? 0 : zero) / 4;
    // No whole octet: nothing can be said to share our subnet.
    if (k == 0) return false;
    static const QRegularExpression octets[] = {
        QRegularExpression(R"([0-9]*\.)"), QRegularExpression(R"([0-9]*\.[0-9]*\.)"),
        QRegularExpression(R"([0-9]*\.[0-9]*\.[0-9]*\.)"),
        QRegularExpression(R"([0-9]*\.[0-9]*\.[0-9]*\.[0-9]*\.)")};
    const auto match = octets[std::min<qsizetype>(k, 4) - 1].match(address);
    if (!match.hasMatch()) return false;
    const QString m = match.captured(0);
    return own.address.left(m.size()) == m;
  });
}

// --- receiving --------------------------------------------------------------------------------

receiveReply XJnode::handleMessage(std::shared_ptr<XJmessage> message) {
  // A fault of ours while the message is handled is no answer to give as taken: its sender
  // would drop the message as delivered. Refused, it is offered again later.
  const auto failed = betaStuff::failWith(receiveReply::internalError());
  // After a bug the program only waits for its end, which skips the quit's steps: what it took
  // now could be lost. Turned away, every arrival stays with its sender, pings included (a "-"
  // tells the pinger we are there but take nothing, so it tries again later).
  if (betaStuff::bugCaught()) return receiveReply::internalError();
  return betaStuff::guarded(failed, [&]() -> receiveReply {
    if (!message || !message->defined("type"))
      return receiveReply::refused(QStringLiteral("no type!"));
    const QString type = message->get("type").toString();
    if (type.compare("ping", Qt::CaseInsensitive) == 0) {
      return receiveReply::taken(QString::fromUtf8(helloPacketText()));
    }
    if (type.compare("bye", Qt::CaseInsensitive) == 0) {
      const QString from = message->get("from").toString();
      if (!nameRules::isValidUserName(from)) {
        XJstuff::XJNlog(3, "XJnode", "bye with a bad name " + logger::peerText(from));
      } else {
        const double date = message->get("date").toDouble();
        const QByteArray key =
            date == 0 ? QByteArray()
                      : from.toCaseFolded().toUtf8() + '\n' + QByteArray::number(date, 'g', 17);
        QMetaObject::invokeMethod(
            later.get(), betaStuff::guardedSlot([this, from, address = message->arrivedFrom, key] {
              takeBye(from, address, key);
            }),
            Qt::QueuedConnection);
      }
      return receiveReply::taken();
    }
    if (type.compare("delname", Qt::CaseInsensitive) == 0) {
      const QString name = message->get("name").toString();
      const double date = message->get("date").toDouble();
      if (!nameRules::isValidUserName(name)) {
        XJstuff::XJNlog(3, "XJnode", "delname with a bad name " + logger::peerText(name));
      } else {
        QMetaObject::invokeMethod(later.get(), betaStuff::guardedSlot([this, name, date] {
                                    if (destinations) doDeleteName(name, date);
                                  }),
                                  Qt::QueuedConnection);
      }
      return receiveReply::taken();
    }
    message->setMesssageTextEncoding();
    auto* client = receiverClientFor(type);
    if (!client) return receiveReply::refused(QStringLiteral("unknown message type"));
    // Read once, here or in the seal before: a peer's lists may be long, and no step after
    // reads them again. One that names more users than an office holds is no honest writer's.
    if (addressingOf(*message).tooManyNames) {
      XJstuff::XJNlog(3, "XJnode",
                      "refused a message from " +
                          logger::peerText(message->get("from").toString()) + ": " + tooManyNames);
      return receiveReply::refused(QString::fromLatin1(tooManyNames));
    }
    // Whoever answers at an address a writer holds for a user gets his mail: an office hands
    // addresses on and sets machines up again under other names. Taken here, it would be shown
    // to the wrong person and counted delivered where the user it names never gets it.
    if (addressedAs(*message).isEmpty()) {
      XJstuff::XJNlog(4, "XJnode",
                      "refused a message for " + logger::peerText(message->get("to").toString()) +
                          " from " + logger::peerText(message->get("from").toString()) +
                          ": no user of that name here");
      return receiveReply::refused(QString::fromLatin1(notAddressedHere));
    }
    return client->XJreceiverClientReceiveMessage(message, type, false);
  });
}

bool XJnode::refreshesSender(std::shared_ptr<XJmessage> message) {
  return betaStuff::guarded(betaStuff::failWith(false), [&] {
    if (!message) return false;
    const QString type = message->get("type").toString();
    if (type.compare("bye", Qt::CaseInsensitive) == 0) return false;
    auto* client = receiverClientFor(type);
    if (!client) return true;
    // Known by its text as its client gets it.
    message->setMesssageTextEncoding();
    return !client->XJreceiverClientTakenBefore(*message);
  });
}

void XJnode::takeBye(const QString& from, const QString& address, const QByteArray& key) {
  if (!destinations) return;
  auto known = destinations->getDestination(from);
  if (!known) {
    XJstuff::XJNlog(5, "XJnode", "bye from " + logger::peerText(from) + " ignored: not known");
    return;
  }
  if (!key.isEmpty() && std::find(byesTaken.begin(), byesTaken.end(), key) != byesTaken.end()) {
    XJstuff::XJNlog(5, "XJnode", "bye from " + logger::peerText(from) + " arrived again; ignored");
    return;
  }
  // From elsewhere it is only a reason to look, and it is not kept as taken: dates go in whole
  // seconds, so a bye that anyone sent in his name must not hide his own one of that second.
  // Looking again costs one bounded ping.
  if (address.isEmpty() || known->TCPIPdest.ipAddr != address) {
    byeFromElsewhere(from, address);
    return;
  }
  if (!key.isEmpty()) {
    byesTaken.push_back(key);
    if (byesTaken.size() > maxByesTaken) byesTaken.pop_front();
  }
  peerSaidBye(address);
  destinations->setUnavailable(from);
}

int32_t XJnode::getCrypter(const QByteArray& opener, std::shared_ptr<XJencryption>& cipher,
                           QString& error) {
  return cipherFraming::getCrypter(opener, *this, cipher, error);
}

std::shared_ptr<XJencryption> XJnode::makeCrypter(const QString& type, QString& error) {
  if (!nodeClient) {
    error = QStringLiteral("unknown encryption type");
    return nullptr;
  }
  return nodeClient->XJnodeClientMakeCrypter(type, error);
}

}  // namespace quillet
