#pragma once
// The main window's recipient list: the list of users (dests_lb) whose selected rows are the
// recipients, the strip above it that shows a name being typed (destGuessField), the list's
// contextual menu that sets a user's colour, and the groups pop-up (groupsPopUp). It owns the
// list's handler and answers the list's events: focus, selection changes, double clicks,
// contextual clicks and typed keys.
//
// Typing in the list picks a user: the typed characters (destClue) select exactly the first
// user whose name begins with them, and the strip shows the typed part and, in grey, the rest
// of the name (destGuess); Return or ";" commits (Shift-Return deselects), Backspace steps back
// and the arrows and Tab start over. A character after which no name matches is dropped.
//
// Names compare without regard to letter case. The controls, the destination list, the host
// and the groups are not owned and must outlive it. Event-loop thread only.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "core/color.h"
#include "widgets/HCMenu.h"

namespace quillet {

class bevelPopUp;
class destsListBox;
class groupsPopUp;
class recipientGroups;
class recipientListHost;
class TextAttributes;
class typeAhead;
class XJdestinationList;
class ZQdestsListBoxHandler;

class recipientList : public QObject {
 public:
  recipientList(destsListBox& dests_lb, typeAhead& destGuessField, bevelPopUp& groups_bvb,
                XJdestinationList& destinations, recipientListHost& host, recipientGroups& groups);
  ~recipientList() override;

  // --- the list's events ----------------------------------------------------------------------
  void dests_lb_GotFocus();
  void dests_lb_LostFocus();
  void dests_lb_Change();
  void dests_lb_DoubleClick();
  // A click on `row`; a contextual one opens the colour menu and is consumed (true).
  bool dests_lb_CellClick(int32_t row, bool contextual, QPoint globalAt);
  // A typed key as a one-character string (editKeys); true when it is consumed.
  bool dests_lb_KeyDown(const QString& key, bool shift, bool command);
  // The contextual menu's item at `position` was chosen.
  void dests_cm_Action(int32_t position);

  // --- selecting ------------------------------------------------------------------------------
  // Selects every row but the own user's; deselects nothing.
  void selectAllDests();
  // Selects exactly the rows named in the ";"-joined `names`.
  void selectDestsFromString(const QString& names);
  // Selects the members of the group `groupName`: exactly them, or, with Shift down, in
  // addition to the rows selected already. "" deselects every row.
  void selectDestsFromGroup(const QString& groupName);

  // The list's font from the "styleDestList" setting.
  void setDestListStyle(const TextAttributes& style);

  // Forgets the typed text and clears the strip.
  void forgetTyping();

  ZQdestsListBoxHandler& handler() { return *destsHandler; }
  groupsPopUp& groupsMenu() { return *groupsPopUpHandler; }

  QString destClue;
  QString destGuess;
  QString destsCMMselection;
  // The contextual menu; made with its one item when opened.
  std::shared_ptr<HCMenu> dests_cm;

  // Shows the menus; null: the program's own. Tests set a fake.
  menuPresenter* presenter = nullptr;
  // Asks the user for a colour under `prompt`, starting at `picked`; false when cancelled.
  std::function<bool(const QString& prompt, color& picked)> pickColor;
  // Whether Shift is down now; tests set their own.
  std::function<bool()> shiftDown;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showGuess(int32_t row);

  destsListBox& dests_lb;
  typeAhead& destGuessField;
  XJdestinationList& destinations;
  recipientListHost& host;
  recipientGroups& groups;
  std::unique_ptr<ZQdestsListBoxHandler> destsHandler;
  std::unique_ptr<groupsPopUp> groupsPopUpHandler;
};

}  // namespace quillet
