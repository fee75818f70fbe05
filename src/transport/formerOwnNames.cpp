/*
 * Remembers names the user gave up and finds which one a message was addressed to. `left` prunes
 * and prepends, `text` and `fromText` keep that order in storage, and `meant` turns to `namedIn`
 * once the present name is not among the recipients. Age is judged against the caller's time, so
 * `fromText` may load entries that lookups then skip.
 */
#include "transport/formerOwnNames.h"

#include <QStringList>
#include <algorithm>

#include "core/nameRules.h"

namespace quillet {

namespace {

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Whether the recipients `to` give `name`.
bool gives(const QList<QStringView>& to, const QString& name) {
  return std::any_of(to.begin(), to.end(), [&](QStringView one) {
    return one.trimmed().compare(name, Qt::CaseInsensitive) == 0;
  });
}

}  // namespace

formerOwnNames formerOwnNames::fromText(const QString& text) {
  formerOwnNames record;
  for (const QString& item : text.split(u';', Qt::SkipEmptyParts)) {
    const qsizetype mark = item.lastIndexOf(u'/');
    bool number = false;
    // Without a "/" `number` stays false, which drops the item below.
    const double when = mark < 0 ? 0 : item.mid(mark + 1).toDouble(&number);
    const QString name = item.left(mark);
    if (!number || !nameRules::isValidUserName(name)) continue;
    if (record.names.size() < maxNames) record.names.push_back({name, when});
  }
  return record;
}

QString formerOwnNames::text() const {
  QStringList items;
  for (const entry& e : names) items << e.name + u'/' + QString::number(qint64(e.left));
  return items.join(u';');
}

void formerOwnNames::left(const QString& name, const QString& newName, double when) {
  // Removing `name` too prevents duplicates. An entry left at t0 + 10 goes when `when` is t0 +
  // keptSeconds + 15, being 5 s too old; one left at t0 + 20 stays.
  std::erase_if(names, [&](const entry& e) {
    return sameName(e.name, name) || sameName(e.name, newName) || !kept(e, when);
  });
  names.insert(names.begin(), {name, when});
  if (names.size() > maxNames) names.resize(maxNames);
}

QString formerOwnNames::meant(const QString& recipients, const QString& present, double now) const {
  if (names.empty()) return present;
  if (gives(QStringView(recipients).split(u';', Qt::SkipEmptyParts), present)) return present;
  const QString former = namedIn(recipients, now, [](const QString&) { return true; });
  return former.isEmpty() ? present : former;
}

QString formerOwnNames::namedIn(QStringView recipients, double now,
                                const std::function<bool(const QString&)>& stillOurs) const {
  if (names.empty()) return {};
  // Looked at in place: a peer's list may be long.
  const QList<QStringView> to = recipients.split(u';', Qt::SkipEmptyParts);
  // Newest first, so the first match wins; it returns our stored spelling, "Bob" for a recipient
  // "bob".
  for (const entry& e : names)
    if (kept(e, now) && gives(to, e.name) && stillOurs(e.name)) return e.name;
  return {};
}

}  // namespace quillet
