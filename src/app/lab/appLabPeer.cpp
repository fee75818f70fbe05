// A test peer of the program's lab tests, run inside a lab namespace. It speaks the peer protocol
// through the transport library, enciphered with the networking default pass phrase as the
// program is:
//   appLabPeer ping NAME ADDRESS PEER PEERADDRESS SECONDS
//     pings PEERADDRESS; prints "hello PEER" once PEER answered with its hello packet;
//   appLabPeer send NAME ADDRESS PEER PEERADDRESS TEXT SECONDS [ORIG]
//     sends PEER an alert with TEXT (written by ORIG, NAME by default); prints "delivered" when
//     PEER took it. With QUILLET_LAB_ATTACH set to a file or folder, the alert carries it;
//   appLabPeer sendfile NAME ADDRESS PEER PEERADDRESS FILE SECONDS [ORIG]
//     as "send", with the text of FILE (UTF-8), for texts too long for a command line. With
//     QUILLET_LAB_TO_FILE or QUILLET_LAB_FORWARD_FILE set to a file, "send" and "sendfile" give
//     the alert that file's text as its "to" or its "forward" (the send still goes to PEER);
//   appLabPeer flood NAME ADDRESS PEER PEERADDRESS FILE SECONDS
//     sends PEER alerts back to back for SECONDS, each as soon as the one before was answered
//     (whatever the answer): "flood N", a line break and the text of FILE with every "{N}" in it
//     made N, N from 1 (so that any stretch of an alert can tell which it is); prints "taken N"
//     or "refused N: ERROR" for each, and at the end "flood taken T refused R";
//   appLabPeer ids NAME ADDRESS PEER PEERADDRESS FILE SECONDS
//     sends PEER a short alert for each line "ID IDORIG" of FILE, one after another, with that
//     "id" and "idorig" (as a writer whose ids meet the ones PEER keeps), for at most SECONDS;
//     prints "refused N: ERROR" for each one refused and at the end "ids taken T refused R";
//   appLabPeer push NAME ADDRESS PEER PEERADDRESS ORIG USER SECONDS
//     sends PEER a name list that answers no request (control mail "settings" with
//     "ZQnameList+", no "ZQreqSettingsID"), written by ORIG and naming USER on-line, as a server
//     pushes its list; prints "delivered" when PEER took it (taken is not merged: PEER logs
//     what it refuses). With QUILLET_LAB_HAND_ON set, PEER is handed the push to pass on to
//     those names (joined by ";"; its "to", and "forward" PEER:NAMES, without a hop count);
//   appLabPeer rename NAME ADDRESS PEER PEERADDRESS ORIG OLD NEW SECONDS
//     sends PEER control mail "chgName" of OLD to NEW, written by ORIG, as a user's program
//     announces his new name; prints "delivered" when PEER took it (taken is not carried out);
//   appLabPeer delname NAME ADDRESS PEER PEERADDRESS ORIG USER SECONDS
//     sends PEER control mail "delName" of USER, written by ORIG, as the users window announces
//     a deletion; prints "delivered" when PEER took it;
//   appLabPeer hangup NAME ADDRESS PEER PEERADDRESS SECONDS
//     sends PEER a hang-up without text; prints "delivered" when PEER took it;
//   appLabPeer bye NAME ADDRESS PEER PEERADDRESS SECONDS
//     says good-bye to PEER at PEERADDRESS, without a ping first (so that the bye is the one
//     connection it makes); prints "bye sent" once that connection has ended;
//   appLabPeer converse NAME ADDRESS PEER PEERADDRESS TEXT SECONDS
//     listens on ADDRESS, sends as "send" does, then prints each message that arrives as
//     "received ZQTYPE FROM autoreply=0|1: TEXT" until one came or SECONDS passed;
//     A message that carries a reminder ("Mdelay") is followed by the line "Mdelay SECONDS"
//     (total seconds, whole);
//   appLabPeer forward NAME ADDRESS SERVER SERVERADDRESS RECIPIENT TEXT SECONDS [PEER PEERADDRESS]
//     listens on ADDRESS, pings SERVER (and PEER, so that it knows NAME at ADDRESS as every peer
//     of an office does from NAME's hellos), then hands SERVER an alert with TEXT to pass on to
//     RECIPIENT, as a client of SERVER sends to a user it has never heard from ("forward"
//     SERVER:RECIPIENT, "hopCount" 0); prints "delivered" when SERVER took it, then each message
//     that arrives as "converse" does until returned mail came ("returned after MS ms", from the
//     send) or SECONDS passed. With QUILLET_LAB_TO set, "to" is that text (names joined by ";")
//     instead of RECIPIENT; with QUILLET_LAB_ATTACH set, the alert carries it;
//   appLabPeer hand NAME ADDRESS SERVER SERVERADDRESS RECIPIENTS COUNT SECONDS
//     listens on ADDRESS, pings SERVER, then hands SERVER COUNT alerts one after another to pass
//     on to RECIPIENTS (names joined by ";": its "to", and "forward" SERVER:RECIPIENTS, "hopCount"
//     0), each as soon as the one before was answered (with QUILLET_LAB_HAND_SECONDS set, for at
//     most that many seconds from the first): alert N's text is "[hand N]", the text of the
//     file QUILLET_LAB_TEXT_FILE (UTF-8) and "[end N]", its "note" the text of the file
//     QUILLET_LAB_NOTE_FILE when that is set; with QUILLET_LAB_VALUES set to "COUNTxCHARS", it
//     carries COUNT more values "value1" to "valueCOUNT" of CHARS characters each, value K of
//     alert N the words "[alert N value K] " over and over. Prints "taken N MS" (MS from its send
//     to SERVER's answer) or "refused N: ERROR" for each, then, with QUILLET_LAB_RETURN_SECONDS
//     set, until that many seconds more (within SECONDS) passed or every alert taken came back,
//     "returned N MS whole" for each that came back as returned mail with its text whole after
//     the notice and its note and values as sent, MS from its send (or "returned N MS cut: WHAT",
//     WHAT the first that was not), and "passed N MS whole" (or "cut: WHAT") for each that SERVER
//     passed on to NAME itself (one of RECIPIENTS), its text, note and values as sent; at the end
//     "hand taken T returned R" (R counting both);
//   appLabPeer tworoads NAME ADDRESS PEER PEERADDRESS SERVER SERVERADDRESS TEXT SECONDS ORDER
//     sends PEER one alert with TEXT by two roads, one id: direct, and handed to SERVER to pass
//     on ("forward" SERVER:PEER), in ORDER "direct-first" or "server-first"; prints "direct
//     delivered" and "server delivered" (or "not delivered: ERROR") as each was taken. With
//     QUILLET_LAB_TO set, "to" of both is that text; with QUILLET_LAB_HAND_ON set, SERVER is
//     handed the copy to pass on to those names (joined by ";") instead of PEER; with
//     QUILLET_LAB_ATTACH set, each copy carries it, packed into a bundle of its own;
//   appLabPeer listen NAME ADDRESS PEER PEERADDRESS SECONDS TEXT
//     listens on ADDRESS, pings PEER (so that each has the other's hello) and prints "hello
//     PEER", then prints each message that arrives as "converse" does until one with TEXT came
//     or SECONDS passed (what PEER still had queued for NAME may come first);
//   appLabPeer refuse NAME ADDRESS PEER PEERADDRESS SECONDS TEXT
//     listens on ADDRESS as NAME and pings PEER, then again every second (so that PEER holds
//     NAME on-line at ADDRESS whatever took him off-line), and answers every message that
//     arrives with the refusal "- TEXT" (TEXT as given, blanks included); counts them for
//     SECONDS from the first, printing "refused N BYTES" at each of the first ten and every
//     hundredth (N so far, BYTES its attachments), then "refused N in SECONDS s, BYTES bytes
//     attached, M messages" (M different ones; exits 1 when none came within 60 s);
//   appLabPeer hello NAME ADDRESS PEERADDRESS SECONDS TEXT
//     listens on ADDRESS and says hello to PEERADDRESS by a UDP datagram as the program does
//     (again every 3 s until that peer's ping came, which it prints as "pinged by PEERADDRESS"),
//     pinging nobody itself; then prints each message that arrives as "converse" does until one
//     with TEXT came or SECONDS passed;
//   appLabPeer udp ADDRESS SECONDS
//     prints every UDP datagram that reaches port 3484 as "udp WORD FROM" (WORD its first line);
//   appLabPeer pings NAME ADDRESS ROUNDS PEERADDRESS...
//     pings each PEERADDRESS in turn, ROUNDS times over, one ping at a time (after one that is
//     not timed, so that the first connection's set-up is not counted), and prints each as
//     "ping PEERADDRESS MS" when the peer answered with its hello packet, else
//     "unanswered PEERADDRESS";
//   appLabPeer watch NAME ADDRESS PEERADDRESS SECONDS
//     pings PEERADDRESS every 200 ms (one ping at a time) for SECONDS, printing each as "pings"
//     does, then "longest MS" over them all; with QUILLET_LAB_UNTIL_FILE set, it ends sooner
//     once that file is there.
// A hostile host, without the pass phrase, speaks only bytes:
//   appLabPeer impostor NAME ADDRESS PEERADDRESS SECONDS
//     announces NAME by a UDP hello datagram to PEERADDRESS every second, and answers every
//     connection to ADDRESS with a plain "+" as soon as bytes come, printing "answered FROM";
//     stops after SECONDS;
//   appLabPeer relay ADDRESS PEERADDRESS FOLDER SECONDS
//     passes every connection to ADDRESS on to PEERADDRESS and back, writing what the caller
//     sent into FOLDER/1, FOLDER/2, ... (one file per connection, once it ended) and printing
//     "recorded N BYTES"; stops after SECONDS;
//   appLabPeer replay ADDRESS PEERADDRESS FILE SECONDS
//     connects from ADDRESS to PEERADDRESS, writes the bytes of FILE and prints the answer's
//     first line as "answer LINE"; exits 0 once an answer came.
// Exits 0 when what it waited for came, 1 when the time ran out (pings: when one went
// unanswered).
// With QUILLET_LAB_PLAIN set, it speaks plain, as an office without a pass phrase does. With
// QUILLET_LAB_ADDRESS_AS set, PEER (and SERVER) is the name the test peer writes to at the
// address given even when the hello from there gives another name, as a copy that has not heard
// of a rename or of a machine set up again holds it ("hello PEER as NAME").
// A send that PEER refused prints "not delivered: ERROR", with PEER's error text.
// "--help" or "-h" prints the usage (exit 0); so does (exit 2) any other argument beginning with
// "-" up to the fifth, where the mode, names and addresses go (a text may begin with one).
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QNetworkDatagram>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include "core/CRLFstuff.h"
#include "core/ZQnetworking.h"
#include "core/aHash.h"
#include "core/dateUtilities.h"
#include "core/hashStuff.h"
#include "core/list.h"
#include "core/listUtilities.h"
#include "directory/XJdestination.h"
#include "directory/XJdestinationList.h"
#include "messages/XJattacher.h"
#include "messages/XJmessage.h"
#include "transport/UDPnotifier.h"
#include "transport/XJencryptionStandard.h"
#include "transport/XJnode.h"
#include "transport/XJnodeClient.h"
#include "transport/XJreceiverClient.h"
#include "transport/XJsendConn.h"
#include "transport/XJsenderClient.h"
#include "transport/XJserver.h"
#include "transport/XJstuff.h"
#include "transport/lab/labToolUsage.h"
#include "transport/nodeFolderSupport.h"

using namespace quillet;

namespace {

constexpr int32_t port = 3484;

void spinFor(int ms, const std::function<bool()>& done) {
  QDeadlineTimer deadline(ms);
  while (!done() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

void say(const QString& line) {
  std::printf("%s\n", qPrintable(line));
  std::fflush(stdout);
}

// The pass phrase every peer has until the office sets its own.
QString defaultPassPhrase(const QString& folder) {
  ZQnetworking defaults(folder);
  return defaults.get(QStringLiteral("netPass")).toString();
}

struct peer : XJnodeClient, XJsenderClient, XJreceiverClient {
  std::shared_ptr<XJencryption> XJnodeClientMakeCrypter(const QString& type,
                                                        QString& error) override {
    if (type.compare(QStringLiteral("std"), Qt::CaseInsensitive) == 0)
      return std::make_shared<XJencryptionStandard>(passPhrase);
    error = QStringLiteral("unknown encryption type");
    return nullptr;
  }
  void XJsenderClientFinished(XJsendConn*, const QString&, const QString&,
                              const QString& error) override {
    finished = true;
    sendError = error;
  }
  void XJsenderClientStarting(XJsendConn*, const QString&, const QString&) override {}
  receiveReply XJreceiverClientReceiveMessage(std::shared_ptr<XJmessage> m, const QString&,
                                              bool) override {
    if (refusing) return refuse(*m);
    auto text = [&m](const char* key) { return m->get(QString::fromLatin1(key)).toString(); };
    if (handed) {
      handedCameBack(*m);
      return receiveReply::taken();
    }
    say(QStringLiteral("received %1 %2 autoreply=%3: %4")
            .arg(text("ZQtype"), text("orig"))
            .arg(m->get(QStringLiteral("ZQisAutoReply")).toBool() ? 1 : 0)
            .arg(text("text")));
    if ((awaitedType.isEmpty() || text("ZQtype") == awaitedType) &&
        (awaited.isEmpty() || text("text") == awaited))
      awaitedCame = true;
    const QString delayKey = QStringLiteral("Mdelay");
    if (m->defined(delayKey))
      say(QStringLiteral("Mdelay %1").arg(m->get(delayKey).toDouble(), 0, 'f', 0));
    return receiveReply::taken();
  }

  receiveReply refuse(XJmessage& m) {
    qint64 bytes = 0;
    for (const QString& path : m.bundlePaths()) bytes += QFileInfo(path).size();
    m.deleteAttachments();
    refusedIds.insert(m.get(QStringLiteral("id")).toString());
    if (refused == 0) sinceFirstRefused.start();
    ++refused;
    refusedBytes += bytes;
    if (refused <= 10 || refused % 100 == 0)
      say(QStringLiteral("refused %1 %2").arg(refused).arg(bytes));
    return receiveReply::refused(refusal);
  }

  // An alert of "hand" that came back, returned or passed on to this peer as one of its
  // recipients: said with its number, time and whether its text, note and values are as sent.
  void handedCameBack(XJmessage& m) {
    const QString text = m.get(QStringLiteral("text")).toString();
    const QString type = m.get(QStringLiteral("ZQtype")).toString();
    const bool isReturn = type == QLatin1String("ret");
    if (!isReturn && type != QLatin1String("alert")) return;
    for (auto it = handed->begin(); it != handed->end(); ++it) {
      const handedAlert& sent = it.value();
      if (!text.endsWith(QStringView(sent.text).right(64))) continue;
      QString cut;
      if (isReturn ? text.size() <= sent.text.size() || !text.endsWith(sent.text) ||
                         !text.startsWith(QLatin1String("Delivery Failed\r"))
                   : text != sent.text)
        cut = QStringLiteral("text");
      else if (m.defined(QStringLiteral("note")) != !sent.note.isNull() ||
               m.get(QStringLiteral("note")).toString() != sent.note)
        cut = QStringLiteral("note");
      for (int k = 1; cut.isEmpty() && k <= sent.values; ++k) {
        const QString key = QStringLiteral("value%1").arg(k);
        if (!m.defined(key) || m.get(key).toString() != handValue(it.key(), k, sent.chars))
          cut = key;
      }
      say(QStringLiteral("%1 %2 %3 %4")
              .arg(isReturn ? QStringLiteral("returned") : QStringLiteral("passed"))
              .arg(it.key())
              .arg(sent.since.elapsed())
              .arg(cut.isEmpty() ? QStringLiteral("whole") : QStringLiteral("cut: ") + cut));
      handed->erase(it);
      ++returned;
      return;
    }
    say(QStringLiteral("%1 unknown: %2")
            .arg(isReturn ? QStringLiteral("returned") : QStringLiteral("passed"), text.left(120)));
  }

  // Value `k` of alert `n` of "hand", `chars` characters long.
  static QString handValue(int n, int k, int chars) {
    const QString words = QStringLiteral("[alert %1 value %2] ").arg(n).arg(k);
    QString value;
    value.reserve(chars + words.size());
    while (value.size() < chars) value += words;
    value.truncate(chars);
    return value;
  }

  struct handedAlert {
    QString text;
    QString note;  // null when it carries none
    int values = 0, chars = 0;
    QElapsedTimer since;
  };
  // The alerts of "hand" taken and not yet back, by number; null in every other mode.
  std::unique_ptr<QMap<int, handedAlert>> handed;
  int returned = 0;
  QString passPhrase;
  bool refusing = false;  // every message is answered "- " + refusal
  QString refusal;
  qint64 refused = 0, refusedBytes = 0;
  QSet<QString> refusedIds;
  QElapsedTimer sinceFirstRefused;
  bool finished = false;
  QString sendError;
  QString awaited;      // the text whose arrival ends the wait; any text when empty
  QString awaitedType;  // with it, only a message of this "ZQtype" ends the wait
  bool awaitedCame = false;
};

bool knows(XJnode& node, const QString& name) { return node.destinations->isAvailable(name); }

int udp(const QString& address, int seconds) {
  QUdpSocket socket;
  if (!socket.bind(QHostAddress::AnyIPv4, port, QUdpSocket::ShareAddress)) {
    say(QStringLiteral("cannot bind UDP %1").arg(port));
    return 1;
  }
  say(QStringLiteral("listening for UDP on %1:%2").arg(address).arg(port));
  spinFor(seconds * 1000, [&] {
    while (socket.hasPendingDatagrams()) {
      const QNetworkDatagram d = socket.receiveDatagram();
      const QString word = QString::fromUtf8(d.data()).section(QStringLiteral("\r\n"), 0, 0);
      say(QStringLiteral("udp %1 %2").arg(word, d.senderAddress().toString()));
    }
    return false;
  });
  return 0;
}

bool availableAt(XJnode& node, const QString& address) {
  list available;
  node.destinations->getAvailableList(available);
  for (int32_t i = 0; i < available.len(); ++i) {
    auto dest = available.get(i).as<XJdestination>();
    if (dest && dest->TCPIPdest.ipAddr == address) return true;
  }
  return false;
}

// One ping, timed from the moment it is queued to the moment its connection has left the send
// queue; nothing when the peer did not answer with its hello packet.
std::optional<double> pingTime(XJnode& node, const QString& address, int32_t batch) {
  node.destinations->reset();  // so that only this ping's answer marks the peer again
  QElapsedTimer clock;
  clock.start();
  QString label;
  node.sendPing(address, batch, label);
  spinFor(10000, [&] { return node.batchCount(batch) == 0; });
  const double ms = double(clock.nsecsElapsed()) / 1e6;
  node.clearSendQueue(batch);
  if (!availableAt(node, address)) return std::nullopt;
  return ms;
}

bool sayPing(const QString& address, std::optional<double> ms) {
  if (ms)
    say(QStringLiteral("ping %1 %2").arg(address).arg(*ms, 0, 'f', 3));
  else
    say(QStringLiteral("unanswered %1").arg(address));
  return ms.has_value();
}

// One ping at a time, so that each one's time is its own.
int pings(XJnode& node, const QStringList& addresses, int rounds) {
  bool allAnswered = true;
  int32_t batch = 0;
  if (!addresses.isEmpty()) pingTime(node, addresses.first(), ++batch);
  for (int round = 0; round < rounds; ++round)
    for (const QString& address : addresses)
      allAnswered = sayPing(address, pingTime(node, address, ++batch)) && allAnswered;
  return allAnswered ? 0 : 1;
}

// Says hello as the program does and lets the peer at `peerAddress` ping us (its answer to our
// hello), so that the peer has heard our answer at our address; then waits for `text`.
int sayHello(XJnode& node, XJserver& server, peer& client, const QString& peerAddress, int seconds,
             const QString& text) {
  server.startUDPnotifier();
  client.awaited = text;
  QDeadlineTimer deadline(seconds * 1000);
  bool pinged = false;
  while (!deadline.hasExpired() && !client.awaitedCame) {
    if (!pinged && server.notifier) server.notifier->sendHello();
    spinFor(std::min<int>(3000, int(deadline.remainingTime())),
            [&] { return client.awaitedCame || (!pinged && availableAt(node, peerAddress)); });
    if (!pinged && availableAt(node, peerAddress)) {
      pinged = true;
      say(QStringLiteral("pinged by %1").arg(peerAddress));
    }
  }
  // As "listen": the sender hears "+" only once the answer has gone out.
  spinFor(500, [] { return false; });
  server.stopListening();
  node.close();
  return client.awaitedCame ? 0 : 1;
}

// A ping every 200 ms for `seconds` (the next one waits for the one before), as someone whose
// program keeps asking would see the peer.
int watch(XJnode& node, const QString& address, int seconds) {
  bool allAnswered = true;
  double longest = 0;
  int32_t batch = 0;
  QDeadlineTimer end(seconds * 1000);
  const QString until = qEnvironmentVariable("QUILLET_LAB_UNTIL_FILE");
  while (!end.hasExpired() && (until.isEmpty() || !QFileInfo::exists(until))) {
    QDeadlineTimer next(200);
    const std::optional<double> ms = pingTime(node, address, ++batch);
    allAnswered = sayPing(address, ms) && allAnswered;
    longest = std::max(longest, ms.value_or(0));
    spinFor(int(next.remainingTime()), [] { return false; });
  }
  say(QStringLiteral("longest %1").arg(longest, 0, 'f', 3));
  return allAnswered ? 0 : 1;
}

// Sends `message` to `to` and says ("ROADdelivered", or "not delivered: ERROR") whether it was
// taken before the deadline.
bool deliver(XJnode& node, peer& client, const std::shared_ptr<XJmessage>& message, const list& to,
             const QDeadlineTimer& deadline, const QString& road) {
  client.finished = false;
  client.sendError.clear();
  node.sendMessage(message, to, nullptr, &client);
  spinFor(int(deadline.remainingTime()), [&] { return client.finished; });
  if (!client.finished || !client.sendError.isEmpty()) {
    say(road + QStringLiteral("not delivered: %1").arg(client.sendError));
    return false;
  }
  say(road + QStringLiteral("delivered"));
  return true;
}

// Adds what QUILLET_LAB_ATTACH names, when set, to `attacher`; false when it cannot be added.
bool labAttachments(XJattacher& attacher) {
  const QString attach = qEnvironmentVariable("QUILLET_LAB_ATTACH");
  if (attach.isEmpty() || attacher.add(attach)) return true;
  say(QStringLiteral("cannot attach %1").arg(attach));
  return false;
}

// Sends PEER a message of TYPE ("alert", "hang") with TEXT written by ORIG; says whether PEER took
// it before the deadline.
bool sendAlert(XJnode& node, peer& client, const QString& other, const QString& text,
               const QString& orig, const QDeadlineTimer& deadline,
               const QString& type = QStringLiteral("alert")) {
  list to;
  to.append(other);
  XJattacher attacher;
  if (!labAttachments(attacher)) return false;
  auto message = node.makeIDMessage(QString(), to, text, &attacher);
  message->set(QStringLiteral("ZQtype"), type);
  message->set(QStringLiteral("orig"), orig);
  // Lists too long for a command line, read from files.
  for (const auto& [variable, key] :
       {std::pair{"QUILLET_LAB_TO_FILE", "to"}, std::pair{"QUILLET_LAB_FORWARD_FILE", "forward"}}) {
    const QString path = qEnvironmentVariable(variable);
    if (path.isEmpty()) continue;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      say(QStringLiteral("cannot read %1").arg(path));
      return false;
    }
    message->set(QString::fromLatin1(key), QString::fromUtf8(file.readAll()));
  }
  return deliver(node, client, message, to, deadline, QString());
}

// Sends `other` control mail of `kind` with the keys `extras`, written by `orig`; says whether
// `other` took it before the deadline (taken is not carried out: `other` logs what it refuses).
bool sendControl(XJnode& node, peer& client, const QString& other, const QString& orig,
                 const QString& kind, const QList<std::pair<QString, variant>>& extras,
                 const QDeadlineTimer& deadline) {
  list to;
  to.append(other);
  auto message = node.makeIDMessage(QString(), to, QString(), nullptr);
  message->set(QStringLiteral("ZQtype"), QStringLiteral("ctrl"));
  message->set(QStringLiteral("ZQctrlType"), kind);
  message->set(QStringLiteral("orig"), orig);
  for (const auto& [key, value] : extras) message->set(key, value);
  return deliver(node, client, message, to, deadline, QString());
}

// Alerts back to back for `seconds`, as a peer that never waits would send them.
int flood(XJnode& node, peer& client, const QString& other, const QString& text, int seconds) {
  QDeadlineTimer end(seconds * 1000);
  int taken = 0, refused = 0;
  for (int n = 1; !end.hasExpired(); ++n) {
    list to;
    to.append(other);
    const QString number = QString::number(n);
    auto message = node.makeIDMessage(QString(), to,
                                      QStringLiteral("flood %1\n").arg(number) +
                                          QString(text).replace(QStringLiteral("{N}"), number),
                                      nullptr);
    message->set(QStringLiteral("ZQtype"), QStringLiteral("alert"));
    message->set(QStringLiteral("orig"), node.myname);
    client.finished = false;
    client.sendError.clear();
    node.sendMessage(message, to, nullptr, &client);
    spinFor(60000, [&] { return client.finished; });
    if (client.finished && client.sendError.isEmpty()) {
      ++taken;
      say(QStringLiteral("taken %1").arg(n));
    } else {
      ++refused;
      say(QStringLiteral("refused %1: %2").arg(n).arg(client.sendError));
    }
  }
  say(QStringLiteral("flood taken %1 refused %2").arg(taken).arg(refused));
  return taken > 0 ? 0 : 1;
}

// Short alerts with the ids of `lines` ("ID IDORIG"), one after another, for at most `seconds`.
int sendIds(XJnode& node, peer& client, const QString& other, const QStringList& lines,
            int seconds) {
  QDeadlineTimer end(seconds * 1000);
  int taken = 0, refused = 0, n = 0;
  for (const QString& line : lines) {
    const QStringList ids = line.split(u' ', Qt::SkipEmptyParts);
    if (ids.size() != 2) continue;
    if (end.hasExpired()) break;
    ++n;
    list to;
    to.append(other);
    auto message = node.makeIDMessage(ids[0], to, QStringLiteral("ids alert %1").arg(n), nullptr);
    message->set(QStringLiteral("id"), ids[0]);
    message->set(QStringLiteral("idorig"), ids[1]);
    message->set(QStringLiteral("ZQtype"), QStringLiteral("alert"));
    message->set(QStringLiteral("orig"), node.myname);
    client.finished = false;
    client.sendError.clear();
    node.sendMessage(message, to, nullptr, &client);
    spinFor(30000, [&] { return client.finished; });
    if (client.finished && client.sendError.isEmpty()) {
      ++taken;
    } else {
      ++refused;
      say(QStringLiteral("refused %1: %2").arg(n).arg(client.sendError));
    }
  }
  say(QStringLiteral("ids taken %1 refused %2").arg(taken).arg(refused));
  return taken > 0 ? 0 : 1;
}

// Sends `other` a merging name list naming `user` on-line, written by `orig` and asked for by
// nobody, as a server pushes its list whenever its directory changes; says whether `other` took
// it before the deadline.
bool pushNameList(XJnode& node, peer& client, const QString& other, const QString& orig,
                  const QString& user, const QDeadlineTimer& deadline) {
  auto listed =
      std::make_shared<XJdestination>(user, QStringLiteral("linux"), QStringLiteral("5.0"),
                                      QString(), dateUtilities::nowTotalSeconds());
  listed->TCPIPdest.available = true;
  aHash names;
  names.set(user, variant(listed));
  QList<std::pair<QString, variant>> extras{
      {QStringLiteral("ZQnameList"), CRLFstuff::CRLFencoder(hashStuff::serializeHash(names))},
      {QStringLiteral("ZQnameList+"), true}};
  const QString handOnTo = qEnvironmentVariable("QUILLET_LAB_HAND_ON");
  if (!handOnTo.isEmpty()) {
    extras.append({QStringLiteral("to"), handOnTo});
    extras.append({QStringLiteral("forward"), other + ':' + handOnTo});
  }
  return sendControl(node, client, other, orig, QStringLiteral("settings"), extras, deadline);
}

// Pings `address` until `other` answered with its hello, or the deadline passed. One ping at a
// time, as a member's program pings: the next goes once the last has ended unanswered. (A ping
// kept waiting for a slot by a program whose slots are all taken, doubled every second by
// another, had the program serve those after it, one by one, before the message that follows.)
bool meet(XJnode& node, const QString& other, const QString& address,
          const QDeadlineTimer& deadline) {
  const bool addressAs = !qEnvironmentVariable("QUILLET_LAB_ADDRESS_AS").isEmpty();
  auto answered = [&] { return knows(node, other) || (addressAs && availableAt(node, address)); };
  QString label;  // of the last ping
  const auto underWay = [&] {
    return !label.isEmpty() && std::any_of(node.sendQ.begin(), node.sendQ.end(),
                                           [&](const auto& conn) { return conn->label == label; });
  };
  while (!answered() && !deadline.hasExpired()) {
    if (!underWay()) node.sendPing(address, 0, label);
    spinFor(1000, answered);
  }
  if (!answered()) {
    say(QStringLiteral("no hello from %1").arg(other));
    return false;
  }
  if (knows(node, other)) {
    say(QStringLiteral("hello %1").arg(other));
    return true;
  }
  // Whoever answers there now is held under the name we knew the address by.
  QString answering;
  list available;
  node.destinations->getAvailableList(available);
  for (int32_t i = 0; i < available.len(); ++i)
    if (auto dest = available.get(i).as<XJdestination>(); dest && dest->TCPIPdest.ipAddr == address)
      answering = dest->name;
  node.destinations->addTCPIP(other, address, true, QStringLiteral("linux"), QStringLiteral("5.0"),
                              QString(), true);
  say(QStringLiteral("hello %1 as %2").arg(other, answering));
  return knows(node, other);
}

// Hands `via` the message to pass on to `recipient` ("forward" VIA:RECIPIENT, "hopCount" 0);
// says whether `via` took it before the deadline, its line starting with `road`.
bool handOn(XJnode& node, peer& client, const std::shared_ptr<XJmessage>& message,
            const QString& via, const QString& recipient, const QDeadlineTimer& deadline,
            const QString& road) {
  message->set(QStringLiteral("forward"), via + ':' + recipient);
  message->set(QStringLiteral("hopCount"), variant(int32_t{0}));
  list handTo;
  handTo.append(via);
  return deliver(node, client, message, handTo, deadline, road);
}

// One id, one text, one writer, by two roads: direct to `other` and through `via`, in `order`.
int twoRoads(XJnode& node, peer& client, const QString& other, const QString& via,
             const QString& text, const QDeadlineTimer& deadline, const QString& order) {
  list to;
  to.append(other);
  // Each copy packs the attachments into a bundle of its own, as a writer sending it again does.
  XJattacher attacher;
  if (!labAttachments(attacher)) return 1;
  auto direct = node.makeIDMessage(QString(), to, text, &attacher);
  auto relayed =
      node.makeIDMessage(direct->get(QStringLiteral("id")).toString(), to, text, &attacher);
  const QString named = qEnvironmentVariable("QUILLET_LAB_TO");
  for (const auto& message : {direct, relayed}) {
    message->set(QStringLiteral("ZQtype"), QStringLiteral("alert"));
    message->set(QStringLiteral("orig"), node.myname);
    if (!named.isEmpty()) message->set(QStringLiteral("to"), named);
  }
  const QString handedOnFor = qEnvironmentVariable("QUILLET_LAB_HAND_ON");
  auto sendDirect = [&] {
    return deliver(node, client, direct, to, deadline, QStringLiteral("direct "));
  };
  auto sendRelayed = [&] {
    return handOn(node, client, relayed, via, handedOnFor.isEmpty() ? other : handedOnFor, deadline,
                  QStringLiteral("server "));
  };
  const bool both = order == QLatin1String("server-first") ? sendRelayed() && sendDirect()
                                                           : sendDirect() && sendRelayed();
  return both ? 0 : 1;
}

// Hands `via` an alert to `recipient` to pass on, as a client of `via` does for a user it has
// never heard from, and waits for it to come back as returned mail.
int forwardAlert(XJnode& node, XJserver& server, peer& client, const QString& via,
                 const QString& recipient, const QString& text, const QDeadlineTimer& deadline) {
  QElapsedTimer clock;
  clock.start();
  list to;
  to.append(recipient);
  XJattacher attacher;
  if (!labAttachments(attacher)) return 1;
  auto message = node.makeIDMessage(QString(), to, text, &attacher);
  message->set(QStringLiteral("ZQtype"), QStringLiteral("alert"));
  message->set(QStringLiteral("orig"), node.myname);
  if (const QString named = qEnvironmentVariable("QUILLET_LAB_TO"); !named.isEmpty())
    message->set(QStringLiteral("to"), named);
  if (!handOn(node, client, message, via, recipient, deadline, QString())) return 1;
  client.awaitedType = QStringLiteral("ret");
  spinFor(int(deadline.remainingTime()), [&] { return client.awaitedCame; });
  if (client.awaitedCame) say(QStringLiteral("returned after %1 ms").arg(clock.elapsed()));
  spinFor(500, [] { return false; });
  server.stopListening();
  node.close();
  return client.awaitedCame ? 0 : 1;
}

// The text of the file the environment variable `variable` names; null when it is not set, and
// nothing when it cannot be read.
std::optional<QString> fileNamedBy(const char* variable) {
  const QString path = qEnvironmentVariable(variable);
  if (path.isEmpty()) return QString();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    say(QStringLiteral("cannot read %1").arg(path));
    return std::nullopt;
  }
  return QString::fromUtf8(file.readAll());
}

// Hands `via` `count` alerts for `recipients` to pass on, one after another, and waits for the
// ones that come back.
int handAlerts(XJnode& node, XJserver& server, peer& client, const QString& via,
               const QString& recipients, int count, const QDeadlineTimer& deadline) {
  const std::optional<QString> body = fileNamedBy("QUILLET_LAB_TEXT_FILE");
  const std::optional<QString> note = fileNamedBy("QUILLET_LAB_NOTE_FILE");
  if (!body || !note) return 1;
  // "COUNTxCHARS": that many more values of that many characters each.
  const QStringList shape = qEnvironmentVariable("QUILLET_LAB_VALUES").split(u'x');
  const int values = shape.size() == 2 ? shape[0].toInt() : 0;
  const int chars = shape.size() == 2 ? shape[1].toInt() : 0;
  client.handed = std::make_unique<QMap<int, peer::handedAlert>>();
  const list to = listUtilities::splitList(recipients, QStringLiteral(";"));
  int taken = 0;
  const int handSeconds = qEnvironmentVariableIntValue("QUILLET_LAB_HAND_SECONDS");
  const QDeadlineTimer handing =
      handSeconds > 0 ? QDeadlineTimer(handSeconds * 1000LL) : QDeadlineTimer::Forever;
  for (int n = 1; n <= count && !deadline.hasExpired() && !handing.hasExpired(); ++n) {
    const QString text =
        QStringLiteral("[hand %1]").arg(n) + *body + QStringLiteral("[end %1]").arg(n);
    auto message = node.makeIDMessage(QString(), to, text, nullptr);
    message->set(QStringLiteral("ZQtype"), QStringLiteral("alert"));
    message->set(QStringLiteral("orig"), node.myname);
    if (!note->isNull()) message->set(QStringLiteral("note"), *note);
    for (int k = 1; k <= values; ++k)
      message->set(QStringLiteral("value%1").arg(k), peer::handValue(n, k, chars));
    message->set(QStringLiteral("forward"), via + ':' + recipients);
    message->set(QStringLiteral("hopCount"), variant(int32_t{0}));
    peer::handedAlert sent{text, *note, values, chars, {}};
    sent.since.start();
    list handTo;
    handTo.append(via);
    client.finished = false;
    client.sendError.clear();
    node.sendMessage(message, handTo, nullptr, &client);
    spinFor(int(deadline.remainingTime()), [&] { return client.finished; });
    if (!client.finished || !client.sendError.isEmpty()) {
      say(QStringLiteral("refused %1: %2").arg(n).arg(client.sendError));
      continue;
    }
    say(QStringLiteral("taken %1 %2").arg(n).arg(sent.since.elapsed()));
    ++taken;
    client.handed->insert(n, std::move(sent));
  }
  // The returns are waited for only when asked: a test whose alerts reach their recipients has
  // none to wait for.
  const int returnsWithin = qEnvironmentVariableIntValue("QUILLET_LAB_RETURN_SECONDS") * 1000;
  spinFor(std::min<int>(returnsWithin, int(deadline.remainingTime())),
          [&] { return client.handed->isEmpty(); });
  say(QStringLiteral("hand taken %1 returned %2").arg(taken).arg(client.returned));
  spinFor(500, [] { return false; });
  server.stopListening();
  node.close();
  return taken > 0 ? 0 : 1;
}

// Refuses every message with `client.refusal` for `seconds` from the first, pinging the peer at
// `otherAddress` every second meanwhile.
int refuseAll(XJnode& node, XJserver& server, peer& client, const QString& otherAddress,
              int seconds) {
  client.refusing = true;
  QDeadlineTimer firstWithin(60000);
  while (client.refused == 0 ? !firstWithin.hasExpired()
                             : client.sinceFirstRefused.elapsed() < seconds * 1000LL) {
    QString label;
    node.sendPing(otherAddress, 0, label);
    spinFor(1000, [] { return false; });
  }
  say(QStringLiteral("refused %1 in %2 s, %3 bytes attached, %4 messages")
          .arg(client.refused)
          .arg(seconds)
          .arg(client.refusedBytes)
          .arg(client.refusedIds.size()));
  server.stopListening();
  node.close();
  return client.refused > 0 ? 0 : 1;
}

QTcpServer* listenOn(QObject* parent, const QString& address) {
  auto* server = new QTcpServer(parent);
  if (!server->listen(QHostAddress(address), port)) {
    say(QStringLiteral("cannot listen on %1:%2").arg(address).arg(port));
    return nullptr;
  }
  return server;
}

int impostor(const QString& name, const QString& address, const QString& peerAddress, int seconds) {
  QObject owner;
  QTcpServer* server = listenOn(&owner, address);
  if (!server) return 1;
  QObject::connect(server, &QTcpServer::newConnection, [server] {
    while (QTcpSocket* s = server->nextPendingConnection()) {
      QObject::connect(s, &QTcpSocket::readyRead, [s] {
        s->readAll();
        if (s->property("answered").toBool()) return;
        s->setProperty("answered", true);
        s->write("+\r\n.\r\n");
        s->flush();
        say(QStringLiteral("answered %1").arg(s->peerAddress().toString()));
      });
      QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    }
  });
  QUdpSocket udp;
  if (!udp.bind(QHostAddress(address), 0)) {
    say(QStringLiteral("cannot bind UDP on %1").arg(address));
    return 1;
  }
  const QByteArray hello = "hello\r\n" + name.toUtf8() + "\r\nlinux\r\n5.0\r\n\r\n";
  QDeadlineTimer end(seconds * 1000);
  while (!end.hasExpired()) {
    udp.writeDatagram(hello, QHostAddress(peerAddress), port);
    spinFor(1000, [] { return false; });
  }
  return 0;
}

int relay(const QString& address, const QString& peerAddress, const QString& folder, int seconds) {
  QObject owner;
  QTcpServer* server = listenOn(&owner, address);
  if (!server) return 1;
  int count = 0;
  QObject::connect(server, &QTcpServer::newConnection, [&] {
    while (QTcpSocket* in = server->nextPendingConnection()) {
      auto* out = new QTcpSocket(in);
      auto sent = std::make_shared<QByteArray>();
      const QString file = QDir(folder).filePath(QString::number(++count));
      out->connectToHost(QHostAddress(peerAddress), port);
      QObject::connect(in, &QTcpSocket::readyRead, [in, out, sent] {
        const QByteArray bytes = in->readAll();
        *sent += bytes;
        out->write(bytes);
      });
      QObject::connect(out, &QTcpSocket::readyRead, [in, out] { in->write(out->readAll()); });
      QObject::connect(out, &QTcpSocket::disconnected, in, &QTcpSocket::disconnectFromHost);
      QObject::connect(in, &QTcpSocket::disconnected, [in, sent, file] {
        QFile f(file);
        if (f.open(QIODevice::WriteOnly)) f.write(*sent);
        say(QStringLiteral("recorded %1 %2").arg(QFileInfo(file).fileName()).arg(sent->size()));
        in->deleteLater();
      });
    }
  });
  spinFor(seconds * 1000, [] { return false; });
  return 0;
}

int replay(const QString& address, const QString& peerAddress, const QString& file, int seconds) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) {
    say(QStringLiteral("cannot read %1").arg(file));
    return 1;
  }
  QTcpSocket s;
  s.bind(QHostAddress(address));
  s.connectToHost(QHostAddress(peerAddress), port);
  if (!s.waitForConnected(seconds * 1000)) {
    say(QStringLiteral("no connection"));
    return 1;
  }
  s.write(f.readAll());
  QByteArray answer;
  spinFor(seconds * 1000, [&] {
    answer += s.readAll();
    return answer.contains("\r\n.\r\n") || s.state() != QAbstractSocket::ConnectedState;
  });
  if (answer.isEmpty()) {
    say(QStringLiteral("no answer"));
    return 1;
  }
  say(QStringLiteral("answer %1").arg(QString::fromUtf8(answer.left(answer.indexOf("\r\n")))));
  return 0;
}

constexpr const char* usage =
    "usage: ping NAME ADDRESS PEER PEERADDRESS SECONDS | hand NAME ADDRESS SERVER SERVERADDRESS "
    "RECIPIENTS COUNT SECONDS | send NAME ADDRESS PEER PEERADDRESS TEXT "
    "SECONDS [ORIG] | sendfile NAME ADDRESS PEER PEERADDRESS FILE SECONDS [ORIG] | flood NAME "
    "ADDRESS PEER PEERADDRESS FILE SECONDS | ids NAME ADDRESS PEER PEERADDRESS FILE SECONDS | push "
    "NAME "
    "ADDRESS PEER PEERADDRESS ORIG USER SECONDS | rename NAME ADDRESS PEER PEERADDRESS ORIG OLD "
    "NEW SECONDS | delname NAME ADDRESS PEER PEERADDRESS ORIG USER SECONDS | hangup NAME ADDRESS "
    "PEER PEERADDRESS SECONDS | bye NAME ADDRESS PEER PEERADDRESS SECONDS | converse NAME ADDRESS "
    "PEER PEERADDRESS TEXT SECONDS | forward NAME ADDRESS SERVER SERVERADDRESS RECIPIENT TEXT "
    "SECONDS [PEER PEERADDRESS] | tworoads NAME ADDRESS PEER PEERADDRESS SERVER SERVERADDRESS "
    "TEXT SECONDS ORDER | listen NAME ADDRESS PEER PEERADDRESS SECONDS TEXT | refuse NAME ADDRESS "
    "PEER PEERADDRESS SECONDS TEXT | hello NAME ADDRESS PEERADDRESS SECONDS TEXT | udp ADDRESS "
    "SECONDS | pings NAME ADDRESS ROUNDS PEERADDRESS... | watch NAME ADDRESS PEERADDRESS SECONDS "
    "| impostor NAME ADDRESS PEERADDRESS SECONDS | relay ADDRESS PEERADDRESS FOLDER SECONDS | "
    "replay ADDRESS PEERADDRESS FILE SECONDS\n";

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (auto status = labToolUsage::check(argc, argv, usage, 5)) return *status;
  // Only inside a lab namespace (tools/lab exec sets it): never on the host's own network.
  if (qEnvironmentVariable("QUILLET_LAB_PEER").isEmpty()) {
    std::fprintf(stderr, "appLabPeer runs only as a lab peer (tools/lab exec)\n");
    return 2;
  }
  const QStringList args = application.arguments();
  if (args.size() == 4 && args[1] == "udp") return udp(args[2], args[3].toInt());
  if (args.size() == 6 && args[1] == "impostor")
    return impostor(args[2], args[3], args[4], args[5].toInt());
  if (args.size() == 6 && args[1] == "relay")
    return relay(args[2], args[3], args[4], args[5].toInt());
  if (args.size() == 6 && args[1] == "replay")
    return replay(args[2], args[3], args[4], args[5].toInt());
  const bool pinging = args.size() >= 5 && args[1] == "pings";
  const bool watching = args.size() == 6 && args[1] == "watch";
  const QString mode = args.value(1);
  const bool ping = mode == "ping" && args.size() == 7;
  const bool flooding = mode == "flood" && args.size() == 8;
  const bool idWalk = mode == "ids" && args.size() == 8;
  const bool sendFile =
      flooding || idWalk || (mode == "sendfile" && (args.size() == 8 || args.size() == 9));
  const bool send = (sendFile && !flooding && !idWalk) ||
                    (mode == "send" && (args.size() == 8 || args.size() == 9));
  const bool converse = mode == "converse" && args.size() == 8;
  const bool hangup = mode == "hangup" && args.size() == 7;
  const bool push = mode == "push" && args.size() == 9;
  const bool rename = mode == "rename" && args.size() == 10;
  const bool delname = mode == "delname" && args.size() == 9;
  const bool bye = mode == "bye" && args.size() == 7;
  const bool listen = mode == "listen" && args.size() == 8;
  const bool refuse = mode == "refuse" && args.size() == 8;
  const bool forward = mode == "forward" && (args.size() == 9 || args.size() == 11);
  const bool hello = mode == "hello" && args.size() == 7;
  const bool tworoads = mode == "tworoads" && args.size() == 11;
  const bool hand = mode == "hand" && args.size() == 9;
  if (!ping && !send && !converse && !listen && !pinging && !watching && !hangup && !hello &&
      !bye && !forward && !tworoads && !refuse && !push && !rename && !delname && !flooding &&
      !idWalk && !hand)
    return labToolUsage::refuse("", usage);
  QString text = args.value(forward ? 7 : tworoads ? 8 : 6);
  if (sendFile) {
    QFile file(text);
    if (!file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "cannot read %s\n", qPrintable(text));
      return 2;
    }
    text = QString::fromUtf8(file.readAll());
  }
  const QString name = args[2], address = args[3], other = args.value(4),
                otherAddress = args.value(5);
  const bool secondsSixth = ping || listen || refuse || hangup || bye;
  const int seconds = (secondsSixth ? args.value(6)
                                    : args.value(forward || push || delname || hand ? 8
                                                 : tworoads || rename               ? 9
                                                                                    : 7))
                          .toInt();
  QTemporaryDir dir;
  XJstuff::XJNinitializeNetworking(nullptr);
  peer client;
  client.passPhrase = defaultPassPhrase(dir.path());
  XJnode node(nodeParametersIn(name, dir.path(), port), &client);
  if (qEnvironmentVariable("QUILLET_LAB_PLAIN").isEmpty())
    node.crypter = std::make_shared<XJencryptionStandard>(client.passPhrase);
  node.registerReceiverClient(&client, QStringLiteral("msg"));
  // Saying hello, its datagrams go to the peer alone, never to a broadcast address.
  const serverAddresses where = hello
                                    ? serverAddresses{QHostAddress(address), QHostAddress(address),
                                                      QHostAddress(other), nullptr}
                                    : serverAddresses::loopback(address);
  XJserver server(port, node, false, false, where);
  server.startIPlistener();
  spinFor(2000, [&] { return server.listenerIP != nullptr; });
  if (hello) return sayHello(node, server, client, other, args[5].toInt(), args[6]);
  if (pinging) return pings(node, args.mid(5), args[4].toInt());
  if (watching) return watch(node, args[4], args[5].toInt());
  if (bye) {
    node.destinations->addTCPIP(other, otherAddress, true, QStringLiteral("linux"),
                                QStringLiteral("5.0"), QString(), true);
    list to;
    to.append(other);
    node.sendMessage(std::make_shared<XJmessage>(QStringLiteral("bye"), node.origin(), QString()),
                     to, nullptr, nullptr);
    const bool made = !node.sendQ.empty();
    spinFor(seconds * 1000, [&] { return node.sendQ.empty(); });
    if (!made || !node.sendQ.empty()) {
      say(QStringLiteral("bye not sent"));
      return 1;
    }
    say(QStringLiteral("bye sent"));
    return 0;
  }

  // Every exchange starts with a ping, which brings the other's hello packet into our list.
  QDeadlineTimer deadline(seconds * 1000);
  if (!meet(node, other, otherAddress, deadline)) return 1;
  if (ping) return 0;
  if (refuse) {
    client.refusal = args[7];
    return refuseAll(node, server, client, otherAddress, seconds);
  }
  if (forward) {
    if (args.size() == 11 && !meet(node, args[9], args[10], deadline)) return 1;
    return forwardAlert(node, server, client, other, args[6], text, deadline);
  }
  if (hand) return handAlerts(node, server, client, other, args[6], args[7].toInt(), deadline);
  if (tworoads) {
    if (!meet(node, args[6], args[7], deadline)) return 1;
    const int result = twoRoads(node, client, other, args[6], text, deadline, args[10]);
    spinFor(500, [] { return false; });
    server.stopListening();
    node.close();
    return result;
  }
  if (flooding || idWalk) {
    const int result = flooding ? flood(node, client, other, text, seconds)
                                : sendIds(node, client, other, text.split(u'\n'), seconds);
    server.stopListening();
    node.close();
    return result;
  }
  if (push) return pushNameList(node, client, other, args[6], args[7], deadline) ? 0 : 1;
  if (rename)
    return sendControl(node, client, other, args[6], QStringLiteral("chgName"),
                       {{QStringLiteral("name"), args[7]}, {QStringLiteral("nameNew"), args[8]}},
                       deadline)
               ? 0
               : 1;
  if (delname)
    return sendControl(node, client, other, args[6], QStringLiteral("delName"),
                       {{QStringLiteral("name"), args[7]}}, deadline)
               ? 0
               : 1;
  if (hangup)
    return sendAlert(node, client, other, QString(), name, deadline, QStringLiteral("hang")) ? 0
                                                                                             : 1;

  if (!listen) {
    if (!sendAlert(node, client, other, text, args.size() == 9 ? args[8] : name, deadline))
      return 1;
    if (send) return 0;
  }
  if (listen) client.awaited = args[7];
  spinFor(int(deadline.remainingTime()), [&] { return client.awaitedCame; });
  // The sender hears "+" only once the answer has gone out: closing at once would have it
  // count the message undelivered and send it again.
  spinFor(500, [] { return false; });
  server.stopListening();
  node.close();
  return client.awaitedCame ? 0 : 1;
}
