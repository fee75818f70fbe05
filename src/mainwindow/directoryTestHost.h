#pragma once
// For tests: the main window's test host with a directory of its own, where "beta" and "gamma"
// are known, so the recipient list shows them.
#include <memory>

#include "directory/testDestinationList.h"
#include "mainwindow/mainWindowTestHost.h"

namespace quillet {

class directoryHost : public mainWindowTestHost {
 public:
  directoryHost() {
    directory.node.myname = name;
    users->setDefault(true);
    for (const char* user : {"beta", "gamma"})
      users->addTCPIP(user, QStringLiteral("10.0.0.2"), true, {}, QStringLiteral("5.0"), {}, true);
  }
  XJdestinationList* destinations() override { return users.get(); }
  void editGroups() override { ++editorShown; }

  destinationListTest directory;
  std::unique_ptr<countingList> users = directory.makeList();
  int editorShown = 0;
};

}  // namespace quillet
