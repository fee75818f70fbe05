#pragma once
// For tests only: a destination list in a temporary folder and a list box on it, with helpers
// to add users and to read the rows back as texts.
#include <gtest/gtest.h>

#include <QStringList>

#include "core/ui/uiTestApp.h"
#include "directory/testDestinationList.h"
#include "mainwindow/destsListBox.h"

namespace quillet {

// Makes the widgets' application before anything makes a plain one.
struct uiFirst {
  uiFirst() { uiTestApp(); }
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
