#pragma once
// The recipient groups: group name to its members' names joined by ";", kept in the file "groups"
// directly in the data folder, with no defaults. Member order is the order the list was stored
// in; members are plain user names, not checked against the directory (a deleted or not yet known
// user stays a member and simply selects nobody). Group names are checked where they are typed,
// not here: pushed groups are taken as they come.
//
// Three hands write it: the groups editor (setAllGroups with its working copy), a settings push
// from an administrator (setAllGroups, keeping the other groups or not) and a user's rename
// anywhere in the office (nameChange). Event-loop thread only.
#include <QString>
#include <functional>

#include "core/preferences.h"

namespace quillet {

class ZQgroups : public preferences {
 public:
  // Loads "groups" in `dataFolder` when it exists; making the store never writes the file.
  explicit ZQgroups(const QString& dataFolder);

  // In every group the first member equal to `oldName` (letter case aside) becomes `newName`, in
  // its place; a group without that member keeps its text byte for byte. A member list that ends
  // with ";" loses that final empty piece when it is rewritten; empty pieces inside it stay. The
  // file is written at once when a group changed, so that a rename outlives a crash before the
  // next save. True when a group changed.
  bool nameChange(const QString& oldName, const QString& newName);

  // Makes the store's groups those of `groups` (a group of the same name gets the new member list
  // whole; lists are never merged); with `keep` false every other group goes, with `keep` true
  // they stay. Tells no client, writes the file once, then updateMenu.
  void setAllGroups(hash& groups, bool keep);

  // The main window rebuilds its groups pop-up (menuChanged), when it is there.
  void updateMenu();

  // The stored pairs, each telling its clients, one save, then updateMenu.
  void applyChanges(hash& changes) override;

  // Set by the application once the main window can rebuild its groups pop-up; may stay empty.
  std::function<void()> menuChanged;
};

}  // namespace quillet
