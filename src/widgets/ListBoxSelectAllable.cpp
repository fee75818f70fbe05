#include "widgets/ListBoxSelectAllable.h"

#include <QAction>

namespace quillet {

namespace {
constexpr QLatin1String editSelectAll("EditSelectAll");
}

bool ListBoxSelectAllable::hasMenuHandler(const QString& name) const {
  return name.compare(editSelectAll, Qt::CaseInsensitive) == 0;
}

bool ListBoxSelectAllable::menuHandler(const QString& name) {
  return hasMenuHandler(name) && EditSelectAll_Action();
}

void ListBoxSelectAllable::EnableMenuItems(const itemLookup& item) {
  if (QAction* action = item(editSelectAll))
    action->setEnabled(!ignoreSelectAll && topLevelItemCount() > 0);
}

bool ListBoxSelectAllable::EditSelectAll_Action() {
  for (int row = 0; row < topLevelItemCount(); ++row) topLevelItem(row)->setSelected(true);
  return false;
}

}  // namespace quillet
