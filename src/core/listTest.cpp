/*
 * Checks list at both ends, at its index limits and when appended to itself. Whole contents are
 * compared as one comma-joined text, with nil for an empty place. Steps within a test build on the
 * ones before.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "core/exceptions.h"
#include "core/list.h"

namespace quillet {
namespace {

QString contents(const list& l) {
  QStringList texts;
  for (const variant& v : l.a) texts << (v.isNil() ? QStringLiteral("nil") : v.toString());
  return texts.join(',');
}

TEST(list, stackAndQueueEnds) {
  list l;
  l.push(1);
  l.push(2);
  l.append(3);
  EXPECT_EQ(contents(l), "2,1,3");
  EXPECT_EQ(l.pop(), variant(2));
  EXPECT_EQ(l.shift(), variant(3));
  EXPECT_EQ(contents(l), "1");
  l.clear();
  EXPECT_TRUE(l.pop().isNil());
  EXPECT_TRUE(l.shift().isNil());
  EXPECT_EQ(l.ubound(), -1);
}

TEST(list, indexedChangesAndBounds) {
  list l;
  l.setSize(2);
  EXPECT_EQ(contents(l), "nil,nil,nil");
  l.set(1, "b");
  // Index 3 equals len() here, the highest index insert accepts.
  l.insert(3, "end");
  l.insert(0, "start");
  // The list is start,nil,b,nil,end at this point, so b goes.
  l.remove(2);
  EXPECT_EQ(contents(l), "start,nil,nil,end");
  EXPECT_EQ(l.get(3), variant("end"));
  EXPECT_THROW(l.get(4), OutOfBoundsException);
  EXPECT_THROW(l.set(-1, 0), OutOfBoundsException);
  EXPECT_THROW(l.remove(4), OutOfBoundsException);
  EXPECT_THROW(l.insert(5, 0), OutOfBoundsException);
  l.setSize(0);
  EXPECT_EQ(contents(l), "start");
  l.setSize(-1);
  EXPECT_EQ(l.len(), 0);
}

TEST(list, appendListReadsWhatTheOtherHeldAtTheStart) {
  list l, other;
  l.append("a");
  other.append("b");
  other.append("c");
  l.appendList(other);
  // appendList reads the length once, so the 3 elements become 6 and the loop ends.
  l.appendList(l);
  EXPECT_EQ(contents(l), "a,b,c,a,b,c");
  EXPECT_EQ(contents(other), "b,c");
}

}  // namespace
}  // namespace quillet
