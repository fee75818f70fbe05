#pragma once
// The Edit menu's items that a field serves, as a table: for each item's name, the field's
// handler and, when the field sets the item's state, the test that enables it.
#include <QAction>
#include <QString>
#include <initializer_list>
#include <vector>

#include "widgets/menuHandlingControl.h"

namespace quillet {

template <typename Field>
class editMenuItems {
 public:
  struct item {
    const char* name;
    bool (Field::*handler)();
    bool (Field::*enabled)() const;  // null: the field leaves the item as the bar set it
  };
  editMenuItems(std::initializer_list<item> items) : items(items) {}

  bool serves(const QString& name) const { return find(name) != nullptr; }
  // The handler's answer: true when it handled the command.
  bool run(Field& field, const QString& name) const {
    const item* i = find(name);
    return i && (field.*(i->handler))();
  }
  void enable(const Field& field, const menuHandlingControl::itemLookup& lookup) const {
    for (const item& i : items) {
      if (!i.enabled) continue;
      if (QAction* action = lookup(QLatin1String(i.name)))
        action->setEnabled((field.*(i.enabled))());
    }
  }

 private:
  const item* find(const QString& name) const {
    for (const item& i : items)
      if (name.compare(QLatin1String(i.name), Qt::CaseInsensitive) == 0) return &i;
    return nullptr;
  }
  std::vector<item> items;
};

}  // namespace quillet
