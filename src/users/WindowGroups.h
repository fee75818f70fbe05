#pragma once
// "Groups": the editor of the recipient groups. It works on a copy of the groups store taken when
// it opens: the groups on the left, every known user on the right with a check box, the checked
// users being the selected group's members. OK stores the whole copy (the store writes its file
// once and the groups pop-up follows); Cancel throws the copy away. Nothing the user does writes
// the store before OK, so groups that a push or a rename brings in meanwhile give way to the copy
// at OK.
//
// The users list is filled once, when the editor is made; a member who has no row there is not
// shown, and is left out when that group is stored again. The window has no close box; closing
// it any other way (the program quitting) stores nothing. It deletes itself when closed.
// Event-loop thread only.
#include <QStringList>

#include "core/aHash.h"
#include "widgets/menuHandlingControl.h"
#include "widgets/winStateWindow.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace quillet {

class ZQgroups;

class WindowGroups : public winStateWindow, public menuHandlingControl {
 public:
  // `users`: every known user's name in the directory's sorted order, the local user's included.
  // The store and `winStates` (where the window keeps its place, under "groups") must outlive
  // the window.
  WindowGroups(ZQgroups& store, const QStringList& users, preferences& winStates,
               QWidget* parent = nullptr);

  void buttonEnabled();
  void selectDests(const QString& name);
  void setGroupDests(const QString& name);
  void setDestsHeader(const QString& name);
  void clearDestsHeader();
  void renameGroup(const QString& oldName, const QString& newName);
  void renameCurGroup();

  void groups_Change();
  void new_but_Action();
  void delete_but_Action();
  void ok_but_Action();
  void cancel_but_Action();
  // Checks every user.
  bool EditSelectAll_Action();

  // menuHandlingControl: the Edit menu's Select All, while the users list has rows.
  bool hasMenuHandler(const QString& name) const override;
  bool menuHandler(const QString& name) override;
  void EnableMenuItems(const itemLookup& item) override;

  QPushButton* new_but = nullptr;
  QPushButton* rename_but = nullptr;
  QPushButton* delete_but = nullptr;
  QLabel* StaticText1 = nullptr;
  QLabel* dests_txt = nullptr;
  QListWidget* groups = nullptr;
  QListWidget* dests = nullptr;
  QPushButton* cancel_but = nullptr;
  QPushButton* ok_but = nullptr;

  aHash g;  // the working copy
  QString curGroupName;
  QString lastGroupName;

 private:
  ZQgroups& store;
};

}  // namespace quillet
