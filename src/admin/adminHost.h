#pragma once
// What the administration window asks of the application: the directory of known users its
// list shows, how that list is sorted, the two sends it makes (a settings push and a rename,
// both over the messenger's control mail), the name check, whether the program is quitting, and
// the scan timer window its key command shows. The application implements it; tests give a
// fake. Event-loop thread only; the host outlives the window.
#include <QString>

#include "core/list.h"

namespace quillet {

class XJdestinationList;

class adminHost {
 public:
  virtual ~adminHost() = default;

  // The node's directory of known users; null while there is none.
  virtual XJdestinationList* destinations() = 0;
  // Whether lists of users are sorted by last name (the main setting "sortlast").
  virtual bool sortByLastName() = 0;

  // Pushes the store named by `choice` ("AutoReplies", "Groups", "Networking", "Preferences",
  // "ZibBacks", "User list") to `recipients` as an administrator's settings mail, merged into
  // the receivers' store when `addEnabled` and `add` are both true. Returns at once; another
  // choice sends nothing.
  virtual void sendSettings(const QString& choice, bool addEnabled, bool add,
                            const list& recipients) = 0;
  // Sends the rename of `oldName` to `newName` to every name of `recipients`; the own name among
  // them renames the user here at once.
  virtual void sendControlMailChangeName(const QString& oldName, const QString& newName,
                                         const list& recipients) = 0;
  // Whether `name` may become a user's name: no other known user has it and it follows the name
  // rule. With `showAlerts`, a refusal has told the user why before it returns.
  virtual bool validateName(const QString& name, bool showAlerts) = 0;

  // True once the program has decided to quit.
  virtual bool quitting() = 0;
  // Shows the scan timer window.
  virtual void showScanTimer() = 0;
};

}  // namespace quillet
