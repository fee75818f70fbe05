#pragma once
// "Group Name": the small modal dialog that asks for a new group's name, or for a group's new
// name. OK is usable only while the text is not empty, is not "All" (the groups pop-up's own
// item) and differs from the name proposed, letter case aside; the field refuses ";" and "|" as
// they are typed or pasted, since they separate members and menu items. A name that another group
// of the editor's working copy already has brings an alert, and the dialog stays open.
#include <QDialog>

class QLabel;
class QPushButton;

namespace quillet {

class hash;
class nameField;

class WindowGroupName : public QDialog {
 public:
  explicit WindowGroupName(QWidget* parent = nullptr);

  // Shows the dialog modally with `name` proposed (all of it selected). True when OK accepted a
  // name, which is then in `name` exactly as typed; false leaves `name` as it was. `groups` is
  // the working copy that names are checked against; it must outlive the call.
  bool init(QString& name, hash& groups);

  void buttonEnabled();

  QLabel* StaticText1 = nullptr;
  nameField* groupName = nullptr;
  QPushButton* cancel_but = nullptr;
  QPushButton* ok_but = nullptr;

 private:
  void ok_but_Action();

  bool ok = false;
  hash* groups = nullptr;
  QString origName;
  bool initializing = false;
};

}  // namespace quillet
