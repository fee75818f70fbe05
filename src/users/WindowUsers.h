#pragma once
// "Users": every peer the directory knows, one row each, with whether it is on and how it is
// reached. A cleared box hides the user from the destination lists of the other windows; Delete
// collects users who are off (never the local user), and OK announces each collected name to every
// known peer, this one included, which then drops it from its directory. Nothing leaves the
// window before OK; Cancel (or Escape, or closing) applies nothing.
//
// The list is filled once, when the window is made. Delete is offered only on a server, or where
// this peer has never seen a server: a client's deletion would be undone by its server's list.
// The window deletes itself when closed; the host and its directory must outlive it.
// Event-loop thread only.
#include <QDialog>

#include "core/list.h"

class QPushButton;

namespace quillet {

class ListBoxSelectAllable;
class usersWindowHost;

class WindowUsers : public QDialog {
 public:
  // `optionHeld`: the user held Alt while choosing the menu item, which adds the Version column
  // (and the Server column when two or more servers are known).
  WindowUsers(usersWindowHost& host, bool optionHeld, QWidget* parent = nullptr);

  void enableButtons();
  void delete_but_Action();
  void ok_but_Action();
  void cancel_but_Action();

  // The bare user name of a row (its label may say " (server)" after it).
  static QString rowName(int row, const ListBoxSelectAllable& list);

  ListBoxSelectAllable* users = nullptr;
  QPushButton* ok_but = nullptr;
  QPushButton* cancel_but = nullptr;
  QPushButton* delete_but = nullptr;

  list deleteNames;

  void reject() override;

 private:
  void users_Open(bool optionHeld);
  void delete_but_Open();

  usersWindowHost& host;
};

}  // namespace quillet
