#pragma once
// The names this peer's user had until lately, each with the time it left it. A rename reaches
// the other peers as control mail, which may travel for three days; until a peer has it, that
// peer still sends to the old name at our address. Such mail is meant for us, and our "+" to it
// is sealed with the name its sender meant (cipherFraming), which its sender checks.
//
// Stored in the identity store as one text: "name/seconds" items (seconds: total seconds, whole)
// joined by ";", newest first. User names hold neither "/" nor ";".
#include <QString>
#include <QStringView>
#include <functional>
#include <vector>

namespace quillet {

class formerOwnNames {
 public:
  // How long a name we left is still answered for: the three days a rename travels, and an hour.
  static constexpr double keptSeconds = 3 * 24 * 3600 + 3600;
  // At most this many former names are kept, the newest.
  static constexpr size_t maxNames = 16;

  // The record in `text`; an item that does not parse, or whose name breaks the name rule, is
  // passed over.
  static formerOwnNames fromText(const QString& text);
  QString text() const;

  // Our user left `name` for `newName` at `when` (total seconds). A former name taken again is
  // ours now, not former; names left longer than keptSeconds before `when` are dropped.
  void left(const QString& name, const QString& newName, double when);

  // The name under which we answer mail for `recipients` (names joined by ";") at `now`: the
  // newest former name, left no longer than keptSeconds ago, that they name, when they do not
  // name `present`; otherwise `present`. Letter case aside, as names compare.
  QString meant(const QString& recipients, const QString& present, double now) const;

  // The newest former name, left no longer than keptSeconds before `now`, that `recipients`
  // (names joined by ";") give and `stillOurs` allows (a name another member holds now is his);
  // empty when there is none. Letter case aside.
  QString namedIn(QStringView recipients, double now,
                  const std::function<bool(const QString&)>& stillOurs) const;

  bool empty() const { return names.empty(); }

 private:
  struct entry {
    QString name;
    double left = 0;
  };
  bool kept(const entry& e, double now) const { return now - e.left <= keptSeconds; }
  std::vector<entry> names;  // newest first
};

}  // namespace quillet
