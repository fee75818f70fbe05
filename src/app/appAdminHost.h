#pragma once
// The application as the administration window asks of it: the node's directory, the sort of
// its lists, and the messenger's control mail for settings pushes and renames. Event-loop
// thread only; `owner` outlives it.
#include "admin/adminHost.h"

namespace quillet {

class app;

class appAdminHost : public adminHost {
 public:
  explicit appAdminHost(app& owner) : owner(owner) {}

  XJdestinationList* destinations() override;
  bool sortByLastName() override;
  void sendSettings(const QString& choice, bool addEnabled, bool add,
                    const list& recipients) override;
  void sendControlMailChangeName(const QString& oldName, const QString& newName,
                                 const list& recipients) override;
  bool validateName(const QString& name, bool showAlerts) override;
  bool quitting() override;
  void showScanTimer() override;

 private:
  app& owner;
};

}  // namespace quillet
