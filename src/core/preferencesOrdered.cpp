#include "core/preferencesOrdered.h"

#include <QFile>

#include "core/PreferencesStuff.h"
#include "core/appContext.h"
#include "core/betaStuff.h"
#include "core/listUtilities.h"
#include "core/logger.h"

namespace quillet {

namespace {

const QString kOrder = QString::fromLatin1(preferencesOrdered::orderKey);
const QString kTab = QStringLiteral("\t");

}  // namespace

preferencesOrdered::preferencesOrdered(const QString& folder, const QString& fileName) {
  initialize(folder, fileName);
}

void preferencesOrdered::initialize(const QString& folder, const QString& fileName) {
  betaStuff::guarded([&] {
    aHash defaults;
    getDefaults(defaults);
    preferences::initialize(folder, nullptr, fileName, QStringLiteral("prefs"), QString());
    // A store that has an order belongs to the user: defaults would only add items that are
    // not in the order, that is items the user removed. A store never written holds nothing
    // but the defaults, which every start makes alike: it is written with the first change
    // rather than at the first start.
    if (!defined(kOrder)) addMissingDefaults(defaults, QFile::exists(file()));
  });
}

void preferencesOrdered::getDefaults(hash&) {}

variant preferencesOrdered::get(const QString& key) {
  if (!key.isEmpty()) return preferences::get(key);
  return preferences::get(preferences::get(kOrder).toString().section(kTab, 0, 0));
}

std::optional<list> preferencesOrdered::getOrder() {
  return PreferencesStuff::prefrencesGetOrder(*this);
}

bool preferencesOrdered::validItemName(const QString& name) {
  return !name.isEmpty() && name != kOrder && !name.contains(QLatin1Char('\t')) &&
         !name.contains(QLatin1Char('\r')) && !name.contains(QLatin1Char('\n'));
}

bool preferencesOrdered::accepts(const QString& name) {
  if (validItemName(name)) return true;
  if (auto* l = theApp().theLog)
    l->log(3, QStringLiteral("preferences"),
           QStringLiteral("An item named \"%1\" was left out of %2: items need a name without "
                          "tabs or line breaks, other than \"_\".")
               .arg(logger::peerText(name), file()));
  return false;
}

QString preferencesOrdered::getKeyFromListboxRow(listBoxCells& box, int32_t row) {
  return box.List(row);
}

variant preferencesOrdered::getValueFromListBoxRow(listBoxCells& box, int32_t row) {
  return box.Cell(row, 1);
}

void preferencesOrdered::loadFromListBox(listBoxCells& box) {
  list names;
  clear();
  for (int32_t row = 0; row < box.ListCount(); ++row) {
    const QString name = getKeyFromListboxRow(box, row);
    const variant value = getValueFromListBoxRow(box, row);
    if (!accepts(name)) continue;
    set(name, value);
    if (!listUtilities::inStringList(name, names)) names.append(name);
  }
  // Written even for an empty list, so that the defaults do not come back at the next start.
  set(kOrder, listUtilities::joinList(names, kTab));
  save();
}

void preferencesOrdered::applyChanges(hash& changes) {
  betaStuff::guarded([&] {
    const std::optional<list> oldOrder = getOrder();
    aHash old;
    if (oldOrder)
      for (const variant& name : oldOrder->a)
        if (validItemName(name.toString())) old.set(name.toString(), get(name.toString()));
    clear();

    list order;
    const list wanted = listUtilities::splitList(changes.get(kOrder).toString(), kTab);
    for (const variant& item : wanted.a) {
      const QString name = item.toString();
      if (!accepts(name) || listUtilities::inStringList(name, order)) continue;
      const variant value = changes.get(name);
      if (value.isNil()) continue;  // an item without a text would vanish from the file
      set(name, value);
      order.append(name);
    }
    if (oldOrder)
      for (const variant& item : oldOrder->a) {
        const QString name = item.toString();
        const variant value = old.get(name);
        if (value.isNil() || defined(name)) continue;
        set(name, value);
        order.append(name);
      }
    set(kOrder, listUtilities::joinList(order, kTab));
    save();
  });
}

}  // namespace quillet
