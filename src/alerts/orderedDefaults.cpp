/*
 * Converts names and texts from UTF-8 and collects the names along the way, so a name given twice
 * appears twice in the order entry.
 */
#include "alerts/orderedDefaults.h"

#include <QStringList>

#include "core/preferencesOrdered.h"

namespace quillet::orderedDefaults {

void fill(hash& defaults, std::initializer_list<item> items) {
  QStringList names;
  for (const item& i : items) {
    const QString name = QString::fromUtf8(i.name);
    defaults.set(name, QString::fromUtf8(i.text));
    names << name;
  }
  defaults.set(QString::fromLatin1(preferencesOrdered::orderKey), names.join(QLatin1Char('\t')));
}

}  // namespace quillet::orderedDefaults
