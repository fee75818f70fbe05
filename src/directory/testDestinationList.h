#pragma once
// For tests only: a destination list in a temporary folder with a fixed clock, a fake node and
// a status client that writes down what it hears.
#include <QElapsedTimer>
#include <QList>
#include <QTemporaryDir>
#include <memory>

#include "core/testApplication.h"
#include "directory/XJdestinationList.h"
#include "directory/testDestinations.h"

namespace quillet {

class fakeNode : public XJnodeIdentity {
 public:
  QString getMyname() override { return myname; }
  QString getVersion() override { return version; }
  QString myname = "Me";
  QString version = "5.0";
};

// Each call as one text: "changed <name> <status>" or "refresh <name>".
class recordingClient : public XJdestinationStatusClient {
 public:
  void destinationStatusChanged(const QString& name, const QString& status) override {
    heard << "changed " + name + " " + status;
  }
  void destinationStatusRefresh(XJdestinationList&, const QString& name) override {
    heard << "refresh " + name;
  }
  void destinationRemoved(XJdestinationList&, const QString& name) override {
    heard << "removed " + name;
  }
  bool holdsMailFor(const QString& name) override { return mailFor.contains(name); }
  QStringList heard;
  QStringList mailFor;  // the names it says it holds mail for
};

// Counts the writes of the list file.
class countingList : public XJdestinationList {
 public:
  using XJdestinationList::notifyStatusClients;
  using XJdestinationList::XJdestinationList;
  void save() override {
    ++saves;
    savedAtMs.append(sinceMade.elapsed());
    XJdestinationList::save();
  }
  int saves = 0;
  QList<qint64> savedAtMs;  // when each save came, since the list was made
  QElapsedTimer sinceMade = [] {
    QElapsedTimer started;
    started.start();
    return started;
  }();
};

class destinationListTest {
 public:
  destinationListTest() { testApplication(); }

  QString path(const QString& name) const { return folder.filePath(name); }

  // A list on the folder's files, with the clock at `clock` and one client registered.
  std::unique_ptr<countingList> makeList() {
    auto made = std::make_unique<countingList>(path("Quillet 5 users"), path("deleted names"),
                                               path("notes"), &node);
    made->now = [this] { return clock; };
    made->subnetMask = [] { return QStringLiteral("255.255.255.0"); };
    made->registerDestinationStatusClient(&client);
    return made;
  }

  QTemporaryDir folder;
  testDestinationFactory factory;
  fakeNode node;
  recordingClient client;
  double clock = 3900000000.5;
};

}  // namespace quillet
