#pragma once
// For tests only: a destination list in a temporary folder and a list box on it, with helpers
// to add users and to read the rows back as texts.
#include <gtest/gtest.h>

#include <QStringList>

#include "core/aHash.h"
#include "core/ui/uiTestApp.h"
#include "directory/testDestinationList.h"
#include "editing/editKeys.h"
#include "mainwindow/destsListBox.h"
#include "mainwindow/recipientListHost.h"
#include "mainwindow/storedRecipientGroups.h"
#include "widgets/HCMenu.h"

namespace quillet {

// Makes the widgets' application before anything makes a plain one.
struct uiFirst {
  uiFirst() { uiTestApp(); }
};

// The window around the list: Return sends while `returnSends`; every call is counted.
class fakeRecipientHost : public recipientListHost {
 public:
  bool keyboardSendMail(const QString& key, bool) override {
    const bool sends = returnSends && editKeys::is(key, editKeys::returnKey);
    sent += sends;
    return sends;
  }
  void enableOutBoxButtons() override { ++enabled; }
  void resetIdleTimer() override { ++idleResets; }
  bool sendEnabled() override { return canSend; }
  void sendAndFocusComposition() override { ++sent; }
  void showGroupsEditor() override { ++editorShown; }

  bool returnSends = false;
  bool canSend = false;
  int sent = 0;
  int enabled = 0;
  int idleResets = 0;
  int editorShown = 0;
};

// Groups kept in a plain dictionary, as the groups store keeps them.
class testGroups : public storedRecipientGroups {
 public:
  testGroups() : storedRecipientGroups(&table) {}
  // Replaces every group: name, members joined by ";".
  void setGroups(std::initializer_list<std::pair<QString, QString>> groups) {
    table.clear();
    for (const auto& [name, members] : groups) table.set(name, members);
  }
  aHash table;
};

// Chooses the item at `position` (an index of the top menu's Items; -1: nothing) and keeps the
// texts of the items it was shown.
class fakeMenuPresenter : public menuPresenter {
 public:
  QSize menuSize(HCMenu&) override { return QSize(100, 100); }
  menuChoice show(HCMenu& top, QPoint, int32_t) override {
    shown.clear();
    for (const auto& item : top.Items) shown << item->Text;
    if (position < 0) return {};
    return {1, top.LastMenu, position + 1};
  }
  int32_t position = -1;
  QStringList shown;
};

class recipientListTest : public ::testing::Test {
 protected:
  recipientListTest() { directory.node.myname = QStringLiteral("Me"); }

  // A user who is on (available) or off, optionally hidden from the lists.
  void addUser(const QString& name, bool on = true, bool hidden = false) {
    destinations->addTCPIP(name, QStringLiteral("10.0.0.9"), on, {}, QStringLiteral("5.0"), {},
                           true);
    if (hidden) destinations->getDestination(name)->setData(QStringLiteral("h"), "1");
  }
  void addUsers(const QStringList& names) {
    for (const QString& name : names) addUser(name);
  }
  QStringList rows() const {
    QStringList names;
    for (int32_t row = 0; row < box.rowCount(); ++row) names << box.cell(row, 0);
    return names;
  }
  QStringList selectedRows() const {
    QStringList names;
    for (int32_t row = 0; row < box.rowCount(); ++row)
      if (box.selected(row)) names << box.cell(row, 0);
    return names;
  }
  // "to", "cc", "bcc" or "" per row, as the mark column shows them.
  QStringList marks() const {
    QStringList shown;
    for (int32_t row = 0; row < box.rowCount(); ++row) shown << box.cell(row, 1);
    return shown;
  }

  uiFirst ui;
  destinationListTest directory;
  std::unique_ptr<countingList> destinations = directory.makeList();
  destsListBox box;
};

}  // namespace quillet
