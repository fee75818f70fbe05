#pragma once
// The user's own words: a set whose members compare without regard to case (a word added as
// "Quillet" also answers for "quillet"), kept in the order they were first added, each under its
// first spelling. Event-loop thread only.
#include <QSet>
#include <QString>
#include <QStringList>

namespace quillet {

class spellerUserWords {
 public:
  bool contains(QStringView word) const;
  // Adds the word unless a spelling of it is a member already; the empty word is a member like
  // any other.
  void insert(const QString& word);
  // Removes the word in whatever spelling it was added; nothing when it is no member.
  void remove(QStringView word);
  // The members in their order.
  const QStringList& words() const { return members; }
  bool isEmpty() const { return members.isEmpty(); }

 private:
  QStringList members;
  QSet<QString> folded;  // the members case-folded
};

}  // namespace quillet
