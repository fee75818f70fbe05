#pragma once
// For tests: the administration window's host over a directory of its own, where "Ann" and
// "Bob" are on, "Cy" is off and the local user is "Me". Every send and every name check is
// written down; the name check answers `nameAccepted`.
#include <QStringList>
#include <memory>

#include "admin/adminHost.h"
#include "core/ui/uiTestApp.h"
#include "directory/testDestinationList.h"

namespace quillet {

class adminTestHost : public adminHost {
 public:
  adminTestHost() {
    directory.node.myname = QStringLiteral("Me");
    users->setDefault(true);
    for (const auto& [name, on] : {std::pair{"Ann", true}, {"Bob", true}, {"Cy", false}})
      users->addTCPIP(name, QStringLiteral("10.0.0.9"), on, {}, QStringLiteral("5.0"), {}, true);
  }

  XJdestinationList* destinations() override { return users.get(); }
  bool sortByLastName() override { return false; }
  // "<choice> <addEnabled> <add> <names joined by ;>", with 0 and 1 for the two flags.
  void sendSettings(const QString& choice, bool addEnabled, bool add,
                    const list& recipients) override {
    settingsSent << QStringLiteral("%1 %2 %3 %4")
                        .arg(choice)
                        .arg(int(addEnabled))
                        .arg(int(add))
                        .arg(names(recipients));
  }
  // "<old> -> <new> to <names joined by ;>"; the own name renames the user here, as the
  // messenger does.
  void sendControlMailChangeName(const QString& oldName, const QString& newName,
                                 const list& recipients) override {
    renamesSent << oldName + " -> " + newName + " to " + names(recipients);
    if (renameHere) users->changeName(oldName, newName, directory.clock);
  }
  bool validateName(const QString& name, bool showAlerts) override {
    namesChecked << name + (showAlerts ? " (alerts)" : "");
    return nameAccepted;
  }
  bool quitting() override { return isQuitting; }
  void showScanTimer() override { ++scanTimersShown; }

  static QString names(const list& recipients) {
    QStringList all;
    for (const variant& name : recipients.a) all << name.toString();
    return all.join(';');
  }

  // The widgets' application comes before the directory would make a plain one.
  struct widgetsFirst {
    widgetsFirst() { uiTestApp(); }
  } ui;
  destinationListTest directory;
  std::unique_ptr<countingList> users = directory.makeList();
  QStringList settingsSent, renamesSent, namesChecked;
  bool nameAccepted = true;
  bool renameHere = true;
  bool isQuitting = false;
  int scanTimersShown = 0;
};

}  // namespace quillet
