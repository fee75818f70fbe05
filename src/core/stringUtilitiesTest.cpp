/*
 * Checks the text helpers mostly by tables of inputs and expected results, with the failing input
 * streamed into the message so that a row can be told from its neighbours. Number texts are tested
 * in each direction and then as a round trip through both. The link tests build on each other:
 * findURL is checked on single links, then walked over a text, and that walk is the reference
 * findURLs must match. The link opener is state that outlives a call, so its test installs it and
 * removes it again.
 */
#include <gtest/gtest.h>

#include <QList>
#include <QStringList>
#include <cmath>
#include <limits>

#include "core/stringUtilities.h"
#include "core/threadWork.h"

namespace quillet {
namespace {

using namespace stringUtilities;

TEST(stringUtilities, numberTexts) {
  EXPECT_EQ(integerToString(0), "0");
  EXPECT_EQ(integerToString(-42), "-42");
  // The smallest int32_t has no positive counterpart, so code that negates the number before
  // writing its digits would overflow here.
  EXPECT_EQ(integerToString(std::numeric_limits<int32_t>::min()), "-2147483648");
  EXPECT_EQ(integerToString(2147483647), "2147483647");
  // 3300000000 lies beyond int32_t and 1e20 beyond 64-bit integers, so neither can pass through an
  // integer type on the way. -0.5 must lose its sign together with its fraction, or the text would
  // be "-0".
  const struct {
    double number;
    const char* text;
  } doubles[] = {
      {0, "0"},
      {-0.0, "0"},
      {3600, "3600"},
      {3300000000, "3300000000"},
      {12.99, "12"},
      {-0.5, "0"},
      {-7.9, "-7"},
      {1e20, "100000000000000000000"},
      {std::nan(""), "0"},
      {INFINITY, "0"},
  };
  for (const auto& c : doubles) EXPECT_EQ(doubleToString(c.number), c.text) << c.number;
}

TEST(stringUtilities, valReadsTheNumberAtTheStart) {
  // "1e3" gives 1 because an exponent is not part of the number: reading stops at the "e". The
  // long text is a nonzero fraction too small for a double, so it ends as 0.
  const struct {
    const char* text;
    double number;
  } cases[] = {
      {"", 0},
      {"42", 42},
      {"-7", -7},
      {"  +3.25xyz", 3.25},
      {"\t12 13", 12},
      {"abc", 0},
      {"-", 0},
      {".5", 0.5},
      {"5.", 5},
      {"1e3", 1},
      {"3300000000", 3300000000.0},
      {"0.000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "01",
       0},
  };
  for (const auto& c : cases) EXPECT_EQ(val(c.text), c.number) << c.text;
  // 400 nines exceed the largest double, about 1.8e308, and must give infinity rather than fall
  // back to the 0 of an unreadable text.
  EXPECT_EQ(val(QString(400, u'9')), INFINITY);
}

TEST(stringUtilities, everyWrittenNumberReadsBack) {
  for (int32_t n : {0, 1, -1, 2147483647, -2147483647 - 1})
    EXPECT_EQ(toInt32(val(integerToString(n))), n);
  // The comparison is exact, so val must land on the very same double even from the 301 digits of
  // 1e300.
  for (double d : {0.0, 5.0, -123456789012.0, 3300000000.0, 1e300})
    EXPECT_EQ(val(doubleToString(d)), d);
}

TEST(stringUtilities, toInt32CutsAndClamps) {
  EXPECT_EQ(toInt32(2.9), 2);
  EXPECT_EQ(toInt32(-2.9), -2);
  // Converting an out-of-range double to an integer is undefined in C++, so the clamp has to come
  // before the cast.
  EXPECT_EQ(toInt32(1e12), 2147483647);
  EXPECT_EQ(toInt32(-1e12), -2147483647 - 1);
  EXPECT_EQ(toInt32(std::nan("")), 0);
}

QString pairsOf(const Dictionary& d) { return joinDictionary(d, "=", "|"); }

TEST(stringUtilities, delimitedKeyValueTexts) {
  Dictionary d;
  EXPECT_EQ(joinDictionary(d, "=", "|"), "");
  d.set("a", "1");
  d.set("b", 2);
  EXPECT_EQ(joinDictionary(d, "=", "|"), "a=1|b=2");
  EXPECT_EQ(joinDictionary(d, ".", ":"), "a.1:b.2");

  // The pieces are "a=1", "b=x=y", "" and "c"; the last two hold no "=" and are dropped.
  EXPECT_EQ(pairsOf(splitToDictionary("a=1|b=x=y||c", "=", "|")), "a=1|b=x=y");
  // Keys match without regard to case, so "K=2" and then "k=" replace the value of the one entry
  // k, leaving it empty. "=v" is kept under the empty key.
  EXPECT_EQ(pairsOf(splitToDictionary("k=1|K=2|k=|=v", "=", "|")), "k=|=v");
  EXPECT_EQ(splitToDictionary("", "=", "|").Count(), 0);
  // Only the capital X separates: "a" is dropped and b gets "1xc=2". A search ignoring case would
  // also split at the "x" and give "b=1|c=2".
  EXPECT_EQ(pairsOf(splitToDictionary("aXb=1xc=2", "=", "X")), "b=1xc=2");  // exact search
  Dictionary routes = splitToDictionary("ann:10.0.0.1,bob:10.0.0.2:3484", ":", ",");
  EXPECT_EQ(routes.lookup("BOB"), variant("10.0.0.2:3484"));
  EXPECT_TRUE(routes.lookup("ann").isString());

  QString key = "k", value = "v";
  EXPECT_FALSE(splitPair("nothing", key, value, "::"));
  EXPECT_EQ(key + value, "kv");
  EXPECT_TRUE(splitPair("a::b::c", key, value, "::"));
  EXPECT_EQ(key, "a");
  EXPECT_EQ(value, "b::c");
}

TEST(stringUtilities, splitToDictionaryKeysMakesASetOfNames) {
  const struct {
    const char *text, *keys;
  } cases[] = {{"a;b;", "a|b|"}, {"a;b", "a|b"}, {"", ""}, {"Ann;ann;bob", "Ann|bob"}};
  for (const auto& c : cases) {
    Dictionary keys = splitToDictionaryKeys(c.text, ";");
    QStringList names;
    for (qsizetype i = 0; i < keys.Count(); ++i) {
      names << keys.Key(i);
      EXPECT_EQ(keys.ValueAt(i), variant(true));
    }
    EXPECT_EQ(names.join('|'), c.keys) << c.text;
  }
  // The table cannot tell no keys from one empty key, as both join to "", so the count is checked
  // here.
  EXPECT_EQ(splitToDictionaryKeys("", ";").Count(), 1);
}

TEST(stringUtilities, findURLFindsTheEarliestLink) {
  const struct {
    QString text;
    int32_t from;
    QString link;  // empty: nothing found
  } cases[] = {
      {"see www.example.com then http://x.org/a", 0, "www.example.com"},
      {"see http://x.org/a?b=1, then www.example.com", 0, "http://x.org/a?b=1"},
      {"mail ann.lee@example.com now", 0, "ann.lee@example.com"},
      {"MAILTO:bob@example.org", 0, "MAILTO:bob@example.org"},
      {"HTTPS://Example.COM/x", 0, "HTTPS://Example.COM/x"},
      {"ftp://files.example.net/pub.", 0, "ftp://files.example.net/pub"},
      {"no links here, not even www. or a@b", 0, ""},
      {"http://a.b and then www.c.de", 1, "www.c.de"},  // search starts at `from`
      {u"héllo 😀 — www.example.com/é"_qs, 0, "www.example.com"},
      {"", 0, ""},
  };
  for (const auto& c : cases) {
    // A length of -1 is no real result, so finding it unchanged after a failure shows that nothing
    // was written.
    int32_t start = c.from, length = -1;
    const bool found = findURL(c.text, start, length);
    EXPECT_EQ(found, !c.link.isEmpty()) << c.text.toStdString();
    if (found)
      EXPECT_EQ(c.text.mid(start, length), c.link) << c.text.toStdString();
    else
      EXPECT_EQ(std::make_pair(start, length), std::make_pair(c.from, -1));
  }
}

TEST(stringUtilities, findURLWalksAText) {
  const QString text = "a www.one.com b two@example.com c http://three.org";
  QStringList links;
  int32_t start = 0, length = 0;
  while (findURL(text, start, length)) {
    links << text.mid(start, length);
    start += length;
  }
  EXPECT_EQ(links, (QStringList{"www.one.com", "two@example.com", "http://three.org"}));
}

// The one-pass search finds what walking the text with findURL finds, link for link, also where
// links touch each other or a word, where kinds overlap, and where the walk starts inside a word.
TEST(stringUtilities, findURLsFindsWhatTheWalkFinds) {
  const QString texts[] = {
      "a www.one.com b two@example.com c http://three.org",
      "www.a.bcwww.d.ef http://g.hi/www.j.kl x@y.zzwww.m.no",
      "a@b.com5www.c.de 9http://e.fg https://h.ij,ftp://k.lm.",
      "mailto:ann@x.org.http://y.org/?q=ann@z.org www.q.rs@t.uv",
      "http://a.b http://c.d.e/ www. www.x. @ a@ @b.cd www.ab.cd",
      u"héllo 😀 — www.example.com/é ünï@exämple.com x@exämple.com"_qs,
      "no links here at all",
      "",
  };
  for (const QString& text : texts) {
    for (int32_t from : {0, 1, 5}) {
      // A start past the end of the text is left out, such as 1 and 5 for the empty text.
      if (from > text.size()) continue;
      QList<foundURL> walked;
      int32_t start = from, length = 0;
      // A link of length 0 would leave `start` where it was and the loop would never end.
      while (findURL(text, start, length) && length > 0) {
        walked.append({start, length});
        start += length;
      }
      EXPECT_EQ(findURLs(text, from), walked) << text.toStdString() << " from " << from;
    }
  }
}

// Searching again after every link made a text full of links cost the square of its length.
TEST(stringUtilities, findURLsGrowsWithTheText) {
  for (int links : {10'000, 100'000}) {
    const QString text = QStringLiteral("www.ab.cd ").repeated(links);
    // Counted in the work done, which on a busy machine is a fraction of the time elapsed.
    const qint64 before = threadWork::milliseconds();
    const QList<foundURL> found = findURLs(text);
    // Well under a second for 100,000 links in a Release build, a few seconds under the
    // sanitizers; searching again after every link took over half a minute for 10,000 in a
    // Release build, and the square of that for 100,000.
    EXPECT_LT(threadWork::milliseconds() - before, 30'000) << links;
    ASSERT_EQ(found.size(), links);
    // Each repeat is ten characters, a nine-character link and a space, so with 10,000 links the
    // last starts at 99,990.
    EXPECT_EQ(found.back(), (foundURL{(links - 1) * 10, 9}));
  }
}

// A refused link gives an empty QUrl, whose text is "", so one comparison covers both outcomes.
TEST(stringUtilities, linksToOpenAreBuiltAndChecked) {
  const struct {
    const char *link, *url;  // "" means refused
  } cases[] = {
      {"ann@example.com", "mailto:ann@example.com"},
      {"mailto:ann@example.com", "mailto:ann@example.com"},
      {"www.example.com/a b", "http://www.example.com/a%20b"},
      {"http://example.com/x?y=1", "http://example.com/x?y=1"},
      {"ftp://example.com", "ftp://example.com"},
      {"file:///etc/passwd", ""},
      {"javascript:alert(1)", ""},
      {"ssh://host", ""},
      {"example.com", ""},
      {"http://", ""},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(linkToOpen(c.link).toString(QUrl::FullyEncoded), c.url) << c.link;
}

TEST(stringUtilities, showURLGoesThroughTheInstalledOpener) {
  QList<QUrl> opened;
  EXPECT_FALSE(stringUtilitiesShowURL("www.example.com"));  // no opener yet
  setURLOpener([&](const QUrl& url) {
    opened << url;
    return true;
  });
  EXPECT_TRUE(stringUtilitiesShowURL("ann@example.com"));
  EXPECT_FALSE(stringUtilitiesShowURL("file:///etc/passwd"));
  // The opener holds a reference to `opened`, so it must be removed before this test returns and
  // the list is gone.
  setURLOpener({});
  EXPECT_FALSE(stringUtilitiesShowURL("www.example.com"));
  // One entry shows that the refused file link never reached the opener. Stopping here on a
  // mismatch also protects the index below.
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0].toString(), "mailto:ann@example.com");
}

TEST(stringUtilities, stringToUTF8ReplacesOnlyLoneSurrogates) {
  QString text = u"a😀b"_qs;
  // The halves are added as QChar values because a string literal cannot name a lone surrogate.
  // 0xD800 is followed by "c" and 0xDC00 has nothing before it, so neither has a partner, while
  // the emoji's own pair must survive.
  text += QChar(0xD800);
  text += u"c"_qs;
  text.prepend(QChar(0xDC00));
  stringToUTF8(text);
  EXPECT_EQ(text, u"\uFFFDa😀b\uFFFDc"_qs);
  EXPECT_EQ(QString::fromUtf8(text.toUtf8()), text);
  QString original = "x";
  QString copy = stringClone(original);
  // QString shares its data until one side is written to, so the write is what shows that the copy
  // is independent.
  copy[0] = u'y';
  EXPECT_EQ(original, "x");
}

}  // namespace
}  // namespace quillet
