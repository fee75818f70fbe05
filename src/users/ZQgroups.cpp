/*
 * Edits member lists held in a preferences store: nameChange rewrites single members, setAllGroups
 * whole lists. Both setAllGroups and applyChanges end in updateMenu; nameChange does not call it.
 */
#include "users/ZQgroups.h"

#include "core/listUtilities.h"

namespace quillet {

ZQgroups::ZQgroups(const QString& dataFolder)
    : preferences(dataFolder, nullptr, QStringLiteral("groups"), QStringLiteral("prefs"),
                  QString()) {}

bool ZQgroups::nameChange(const QString& oldName, const QString& newName) {
  bool changed = false;
  for (int32_t i = 0; i < len(); ++i) {
    const QString group = nthKey(i);
    list members = listUtilities::splitList(get(group).toString(), QStringLiteral(";"));
    const int32_t at = listUtilities::findInStringList(oldName, members);
    // Skipped before set, which is what leaves this group's text untouched.
    if (at < 0) continue;
    members.set(at, newName);
    set(group, listUtilities::joinList(members, QStringLiteral(";")));
    changed = true;
  }
  if (changed) save();
  return changed;
}

void ZQgroups::setAllGroups(hash& groups, bool keep) {
  // Must come before the new groups are applied, or it would remove them too.
  if (!keep) clear();
  applyChangesNoCallback(groups);
  updateMenu();
}

void ZQgroups::updateMenu() {
  if (menuChanged) menuChanged();
}

void ZQgroups::applyChanges(hash& changes) {
  preferences::applyChanges(changes);
  updateMenu();
}

}  // namespace quillet
