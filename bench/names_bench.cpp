// What the names in one arriving message cost the copy that receives it. One copy, "Eve", serving
// the office, whose user was "Me" until lately; another member, at an address of his own, holds
// "Me" now. Each shape is one message from Sam, handled as its receive connection hands it over:
// the name that seals the answer is asked, then the node handles the message (and the messenger
// takes it or passes it on). Timed: those two steps, with no network in between; the time
// during which the program answers no ping.
//   forward1m_plain    "forward" with 1,000,000 keys naming other servers, then "Eve:ann"
//   forward1m_former   "forward" with 1,000,000 keys "Me;xN:a", N from 0 (each names Me, a
//                      name Eve left, now held by another member), then "Eve:ann"
//   forward100k_former the same with 100,000 keys in all
//   forward5k_former   the same with 5,000 keys in all, naming 10,000 users: as many as a
//                      message may name
//   to16m              "to" of 16 MiB: "ann;" over and over, then "Eve"
//   to16m_twonames     "to" of 16 MiB naming Eve and one long name
//   to10k              "to" naming 10,000 users, Eve among them
//   text16m            for comparison, "to" Eve and a text of 16 MiB: what a value that size costs
//
//   names_bench [SHAPE...]   (default: every shape)
// Prints one figure a line as "<shape>_ms: <value> ms (taken|refused: TEXT)". Target: the reading
// of the names costs a few milliseconds at most, whatever the shape. A shape with a value of
// 16 MiB that is taken also counts its filing in the engine's store, which the messenger alone
// does (the program hands an arrival to its windows and files none): text16m shows what that
// costs for any value of that size.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include "benchSupport.h"
#include "core/ZQnetworking.h"
#include "core/allocatorTuning.h"
#include "directory/XJdestinationList.h"
#include "messages/XJmessage.h"
#include "messages/textEncodings.h"
#include "messaging/XJmessengerServer.h"
#include "transport/XJnode.h"
#include "transport/XJstuff.h"
#include "transport/nodeFolderSupport.h"

using namespace quillet;

namespace {

constexpr qsizetype MiB = 1024 * 1024;

// "to" ann, and "forward" with `keys` keys made by `key` from their index, the last "Eve:ann".
std::pair<QString, QString> forwardKeys(qsizetype keys,
                                        const std::function<QString(qsizetype)>& key) {
  QString text;
  for (qsizetype i = 0; i < keys - 1; ++i) text += key(i) + u'/';
  return {QStringLiteral("ann"), text + QStringLiteral("Eve:ann")};
}

// The same with keys naming Me, each spelt another way.
std::pair<QString, QString> formerKeys(qsizetype keys) {
  return forwardKeys(keys, [](qsizetype i) { return QStringLiteral("Me;x%1:a").arg(i); });
}

// Each shape's "to" and "forward" (none when empty).
const std::map<QString, std::function<std::pair<QString, QString>()>>& shapes() {
  static const std::map<QString, std::function<std::pair<QString, QString>()>> all = {
      {"forward1m_plain",
       [] {
         return forwardKeys(1000000, [](qsizetype i) { return QStringLiteral("s%1:a").arg(i); });
       }},
      {"forward1m_former", [] { return formerKeys(1000000); }},
      {"forward100k_former", [] { return formerKeys(100000); }},
      {"forward5k_former", [] { return formerKeys(5000); }},
      {"to16m",
       [] {
         return std::pair{QStringLiteral("ann;").repeated(4 * MiB - 1) + "Eve", QString()};
       }},
      {"to16m_twonames",
       [] {
         return std::pair{QStringLiteral("Eve;") + QString(16 * MiB - 4, u'a'), QString()};
       }},
      {"text16m",
       [] {
         return std::pair{QStringLiteral("Eve"), QString()};
       }},
      {"to10k",
       [] {
         return std::pair{QStringLiteral("ann;").repeated(9999) + "Eve", QString()};
       }},
  };
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  allocatorTuning::keepFreedMemoryForReuse();
  QCoreApplication app(argc, argv);
  QTemporaryDir work;
  if (!work.isValid()) return 1;
  XJstuff::XJNinitializeNetworking(nullptr);
  QStringList chosen;
  for (int i = 1; i < argc; ++i) chosen << QString::fromLocal8Bit(argv[i]);
  if (chosen.isEmpty())
    for (const auto& [name, make] : shapes()) chosen << name;

  noCipherClient ciphers;
  // No listener and no event loop: nothing it queues leaves.
  XJnode node(nodeParametersIn("Me", work.path(), 1), &ciphers);
  node.doChangeName("Me", "Eve", 0);
  node.myFlagsSet("s");
  node.destinations->addTCPIP("Me", "127.0.0.97", true, "linux", "5.0", "", true);
  node.destinations->addTCPIP("ann", "127.0.0.98", true, "linux", "5.0", "", true);
  node.destinations->addTCPIP("Sam", "127.0.0.96", true, "linux", "5.0", "", true);
  ZQnetworking networking(work.path());
  {
    XJmessengerServer messenger(work.path(), &node, nullptr, false, QString());
    messenger.networking = &networking;
    int id = 7000;
    for (const QString& shape : chosen) {
      const auto made = shapes().find(shape);
      if (made == shapes().end()) {
        std::fprintf(stderr, "no shape %s\n", qPrintable(shape));
        return 1;
      }
      const auto [to, forward] = made->second();
      auto m = std::make_shared<XJmessage>(QStringLiteral("msg"),
                                           messageOrigin{"linux", "5.0", "", "Sam"}, to);
      m->set(QStringLiteral("id"), QString::number(++id));
      m->set(QStringLiteral("orig"), QStringLiteral("Sam"));
      m->set(QStringLiteral("ZQtype"), QStringLiteral("alert"));
      m->set(QStringLiteral("text"),
             shape == "text16m" ? QString(16 * MiB - 1, u'a') : QStringLiteral("Lunch at noon?"));
      m->set(QStringLiteral("encoding"), textEncodings::kUTF8);
      if (!forward.isEmpty()) {
        m->set(QStringLiteral("forward"), forward);
        m->set(QStringLiteral("hopCount"), variant(int32_t{0}));
      }
      m->arrivedFrom = QStringLiteral("127.0.0.96");
      m->arrivedEnciphered = true;
      QElapsedTimer t;
      t.start();
      node.sealName(m.get());
      const receiveReply reply = node.handleMessage(m);
      const double ms = t.nsecsElapsed() / 1e6;
      std::printf("%s_ms: %.1f ms (%s)\n", qPrintable(shape), ms,
                  reply.accepted ? "taken" : qPrintable("refused: " + reply.text));
      std::fflush(stdout);
    }
  }
  node.close();
  return 0;
}
