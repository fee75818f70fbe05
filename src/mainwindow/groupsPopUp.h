#pragma once
// The groups pop-up above the recipient list: "All", the user's recipient groups in ascending
// order (the first nine with Shift-Control and their digit), and "Edit Groups…" (Control-J).
// A choice acts by the item's position, never by its text: a group may be named "All", "-",
// "Edit Groups…" or hold "&", and still selects its members, and its name shows as it is.
//
// The button, the groups, the recipient list and the host are not owned and must outlive it.
// Event-loop thread only.
#include <QStringList>
#include <cstdint>

namespace quillet {

class bevelPopUp;
class HCMenu;
class recipientGroups;
class recipientList;
class recipientListHost;

class groupsPopUp {
 public:
  // Dresses the button and builds its menu; the menu is built again each time the button is
  // pressed, so it always lists the groups as they are.
  groupsPopUp(bevelPopUp& groups_bvb, recipientGroups& groups, recipientList& recipients,
              recipientListHost& host);

  // Makes the menu anew from the groups.
  void refreshGroups();
  // The menu closed; `menu` holds the choice, null for none.
  void groups_bvb_Change(HCMenu* menu);
  // Shift-Control and the digit `n`: 0 is "All", 1 to 9 the n-th group when there is one.
  // False when there is no such group: the key is then not ours.
  bool selectGroupByKey(int32_t n);

  // The groups' names in the menu's order.
  QStringList shownGroups;

 private:
  bevelPopUp& groups_bvb;
  recipientGroups& groups;
  recipientList& recipients;
  recipientListHost& host;
};

}  // namespace quillet
