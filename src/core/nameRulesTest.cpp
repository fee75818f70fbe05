#include <gtest/gtest.h>

#include "core/nameRules.h"

namespace quillet {
namespace {

TEST(nameRules, userNamesFollowTheSystemsRule) {
  struct {
    QString name;
    bool valid;
  } cases[] = {
      {"Anne-Marie O'Neil, Jr.", true},
      {"bob 42", true},
      {QString(63, 'x'), true},
      {QString(64, 'x'), false},
      {"", false},
      {"tab\there", false},
      {"line\r\nbreak", false},
      {"semi;colon", false},
      {"per%cent", false},
      {"pipe|bar", false},
      {"equals=sign", false},
      {"slash/name", false},
      {"Zo\u00eb", false},  // letters outside ASCII are refused, not folded
      {QString(1, QChar(0)), false},
      {"alpha ", false},  // would be listed as a second "alpha"
      {" alpha", false},
      {" ", false},
      {"al pha", true},
      {u"al\u202Epha"_qs, false},  // a bidirectional control
      {u"\u2068alpha\u2069"_qs, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(nameRules::isValidUserName(c.name), c.valid) << c.name.toStdString();
}

TEST(nameRules, peerFieldsLoseControlCharactersAndAreCut) {
  EXPECT_EQ(nameRules::cutPeerField(u"linux"), "linux");
  EXPECT_EQ(nameRules::cutPeerField(u"5.0\tforged\r\nfield\x7f\x85\u2028"), "5.0forgedfield");
  EXPECT_EQ(nameRules::cutPeerField(QString(100, 'v')), QString(63, 'v'));
  // Characters, not UTF-16 units: a character outside the basic plane is kept whole.
  const QString clef = QString::fromUcs4(U"\U0001D11E");
  EXPECT_EQ(nameRules::cutPeerField(clef + clef + clef, 2), clef + clef);
  // A lone surrogate half cannot be written as UTF-8 and is dropped.
  EXPECT_EQ(nameRules::cutPeerField(QString(QChar(0xD800)) + "a"), "a");
}

TEST(nameRules, flagsKeepAsciiLettersOnly) {
  EXPECT_EQ(nameRules::cutPeerFlags(u"s"), "s");
  EXPECT_EQ(nameRules::cutPeerFlags(u"x\ts|1\u00e9"), "xs");
  EXPECT_EQ(nameRules::cutPeerFlags(QString(40, 's')), QString(16, 's'));
}

}  // namespace
}  // namespace quillet
