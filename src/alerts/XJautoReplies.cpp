/*
 * Keeps named reply texts in an ordered preferences store backed by the AutoReplies file, supplies
 * the built-in pairs of name and text, and runs an installable hook after each merge of changes.
 */
#include "alerts/XJautoReplies.h"

#include "alerts/orderedDefaults.h"

namespace quillet {

XJautoReplies::XJautoReplies(const QString& dataFolder) {
  initialize(dataFolder, QStringLiteral("AutoReplies"));
}

void XJautoReplies::getDefaults(hash& defaults) {
  orderedDefaults::fill(defaults, {
                                      {"Unavailable", "I'm not available right now."},
                                      {"Gone Home", "I've gone home for the day."},
                                      {"Back Soon", "I'm out.  I'll be back soon."},
                                      {"Gone To Lunch", "I've gone to lunch."},
                                      {"On Vacation", "I'm on vacation."},
                                  });
}

void XJautoReplies::applyChanges(hash& changes) {
  // The merge must come first: the hook is handed this store and would otherwise rebuild the menu
  // from the old order.
  preferencesOrdered::applyChanges(changes);
  updateMenu();
}

void XJautoReplies::updateMenu() {
  if (menuUpdater) menuUpdater(*this);
}

}  // namespace quillet
