#include "widgets/ListBoxSelectAllable.h"

namespace quillet {

void ListBoxSelectAllable::EnableMenuItems(QAction& editSelectAll) {
  if (ignoreSelectAll)
    editSelectAll.setEnabled(false);
  else if (topLevelItemCount() > 0)
    editSelectAll.setEnabled(true);
}

bool ListBoxSelectAllable::_EditSelectAll_Action() {
  for (int row = 0; row < topLevelItemCount(); ++row) topLevelItem(row)->setSelected(true);
  return false;
}

}  // namespace quillet
