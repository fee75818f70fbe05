#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QTextCursor>
#include <QTextEdit>

#include "core/ui/textStyling.h"
#include "core/ui/uiTestApp.h"

namespace quillet::textStyling {
namespace {

// A style that puts only the attributes named on it: every flag "keep" until a test sets one.
TextAttributes only() {
  TextAttributes s;
  s.setAllFlags(1);
  return s;
}

class textStylingTest : public testing::Test {
 protected:
  void SetUp() override {
    field.setFont(QFont("DejaVu Sans", 10));
    QPalette p = field.palette();
    p.setColor(QPalette::Text, Qt::black);
    field.setPalette(p);
  }

  // Makes the text, plain but for [from, to) in bold.
  void setText(const QString& text, int from = 0, int to = 0) {
    field.setPlainText(text);  // keeps the format of the cursor: clear it
    QTextCursor all(field.document());
    all.select(QTextCursor::Document);
    all.setCharFormat(QTextCharFormat());
    field.setCurrentCharFormat(QTextCharFormat());
    if (from < to) format(from, to, [](QTextCharFormat& f) { f.setFontWeight(QFont::Bold); });
  }
  template <class F>
  void format(int from, int to, F change) {
    QTextCursor c(field.document());
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    QTextCharFormat f;
    change(f);
    c.mergeCharFormat(f);
  }
  void select(int from, int to) {
    QTextCursor c = field.textCursor();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    field.setTextCursor(c);
  }
  // The format of the character at `pos` (not a paragraph break), resolved as it shows.
  QFont fontAt(int pos) {
    QTextCursor c(field.document());
    c.setPosition(pos + 1);
    return c.charFormat().font().resolve(field.document()->defaultFont());
  }
  QColor colorAt(int pos) {
    QTextCursor c(field.document());
    c.setPosition(pos + 1);
    const QTextCharFormat f = c.charFormat();
    return f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color()
                                                       : field.palette().color(QPalette::Text);
  }
  QString boldMap() {
    QString map;
    for (int i = 0; i < field.toPlainText().size(); ++i) map += fontAt(i).bold() ? 'B' : '.';
    return map;
  }

  QApplication& app = uiTestApp();  // before any widget
  QTextEdit field;
};

TEST_F(textStylingTest, WholeFieldTakesTheStyleAndNewTextFollowsIt) {
  setText("one two", 0, 3);
  TextAttributes s("Monaco", 14);
  s.theColor = {10, 20, 30};
  s.italic = true;
  s.underlinedFlags = 1;  // kept
  setEditFieldStyle(s, field);
  for (int i = 0; i < 7; ++i) {
    const QFont f = fontAt(i);
    EXPECT_EQ(f.family(), "Monaco");
    EXPECT_EQ(f.pointSizeF(), 14);
    EXPECT_TRUE(f.italic());
    EXPECT_FALSE(f.bold());
    EXPECT_EQ(colorAt(i), QColor(10, 20, 30));
  }
  EXPECT_EQ(field.font().family(), "Monaco");
  EXPECT_EQ(field.palette().color(QPalette::Text), QColor(10, 20, 30));

  QTextCursor end = field.textCursor();
  end.movePosition(QTextCursor::End);
  field.setTextCursor(end);
  field.insertPlainText("!");
  EXPECT_EQ(fontAt(7).family(), "Monaco");
  EXPECT_TRUE(fontAt(7).italic());
}

TEST_F(textStylingTest, ToggleFlagsFlipAndApplyingTwiceRestores) {
  setText("abcd", 0, 4);
  TextAttributes s = only();
  s.boldFlags = TextAttributes::toggleFlag;
  s.fontFlags = TextAttributes::toggleFlag;  // on a font, 2 keeps
  s.font = "Monaco";
  setEditFieldStyle(s, field);
  EXPECT_EQ(boldMap(), "....");
  EXPECT_NE(fontAt(0).family(), "Monaco");
  setEditFieldStyle(s, field);
  EXPECT_EQ(boldMap(), "BBBB");

  // A selection that is partly bold is not bold as a whole: the toggle makes all of it bold.
  field.setFont(QFont("DejaVu Sans", 10));
  setText("abcdef", 1, 2);
  select(0, 3);
  setEditFieldSelectionStyle(s, field);
  EXPECT_EQ(boldMap(), "BBB...");
  setEditFieldSelectionStyle(s, field);
  EXPECT_EQ(boldMap(), "......");
}

TEST_F(textStylingTest, SelectionStyleTouchesOnlyTheSelectionOrWhatIsTypedNext) {
  setText("abcdef");
  TextAttributes s = only();
  s.size = 20;
  s.sizeFlags = 0;
  select(2, 4);
  setEditFieldSelectionStyle(s, field);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(fontAt(i).pointSizeF(), i >= 2 && i < 4 ? 20 : 10) << i;

  select(6, 6);
  s.size = 30;
  setEditFieldSelectionStyle(s, field);
  field.insertPlainText("g");
  EXPECT_EQ(fontAt(6).pointSizeF(), 30);
  EXPECT_EQ(fontAt(5).pointSizeF(), 10);
}

TEST_F(textStylingTest, UnusableSizesAreNotGivenToQt) {
  setText("ab");
  TextAttributes s = only();
  s.sizeFlags = 0;
  s.size = 0;
  setEditFieldStyle(s, field);
  EXPECT_EQ(fontAt(0).pointSizeF(), 10);
  s.size = 2'000'000'000;
  setEditFieldStyle(s, field);
  EXPECT_EQ(fontAt(0).pointSizeF(), maxPointSize);
}

TEST_F(textStylingTest, ListsKeepTheirColourAndPaintersTakeIt) {
  TextAttributes s("Monaco", 13);
  s.bold = true;
  s.theColor = {255, 0, 0};
  QListWidget list;
  const QPalette before = list.palette();
  setListBoxStyle(s, list);
  EXPECT_EQ(list.font().family(), "Monaco");
  EXPECT_EQ(list.font().pointSizeF(), 13);
  EXPECT_TRUE(list.font().bold());
  EXPECT_EQ(list.palette(), before);

  QImage image(10, 10, QImage::Format_RGB32);
  QPainter g(&image);
  g.setPen(Qt::green);
  setGraphicsStyle(s, g);
  EXPECT_EQ(g.font().family(), "Monaco");
  EXPECT_TRUE(g.font().bold());
  EXPECT_EQ(g.pen().color(), QColor(255, 0, 0));
  s.colorFlags = 1;
  s.theColor = {0, 0, 255};
  setGraphicsStyle(s, g);
  EXPECT_EQ(g.pen().color(), QColor(255, 0, 0));

  const QFont header = styleFont(only());  // all attributes, whatever the flags
  EXPECT_EQ(header.family(), "Geneva");
  EXPECT_EQ(header.pointSizeF(), 11);
}

TEST_F(textStylingTest, SelectionMatchesOnlyWhenEveryCharacterHasTheStyle) {
  setText("abcdef", 2, 4);
  TextAttributes bold = only();
  bold.bold = true;
  bold.boldFlags = 0;
  struct Case {
    int from, to;
    bool matches;
  } const cases[] = {{2, 4, true}, {2, 3, true}, {1, 4, false}, {2, 5, false}, {0, 1, false}};
  for (const Case& c : cases) {
    select(c.from, c.to);
    EXPECT_EQ(isSelectionThisStyle(bold, field), c.matches) << c.from << "-" << c.to;
  }
  select(0, 6);
  EXPECT_TRUE(isSelectionThisStyle(only(), field));  // nothing compared

  TextAttributes font = only();
  font.font = "dejavu sans";  // letter case does not matter
  font.fontFlags = 0;
  font.size = 10;
  font.sizeFlags = 0;
  EXPECT_TRUE(isSelectionThisStyle(font, field));
  font.size = 11;
  EXPECT_FALSE(isSelectionThisStyle(font, field));
}

TEST_F(textStylingTest, FindStyleFindsRunsAndLeavesTheSelection) {
  TextAttributes bold = only();
  bold.bold = true;
  bold.boldFlags = 0;
  struct Case {
    const char* text;
    int boldFrom, boldTo, from;
    int start, length;  // length 99: left as it was
  } const cases[] = {
      {"aaBBBcc", 2, 5, 0, 2, 3},  {"aaBBBcc", 2, 5, 3, 3, 2},  // a search may start inside a run
      {"aaBBBcc", 2, 5, 5, 7, 99},                              // none after: the text's length
      {"aaBBBcc", 2, 5, 7, 7, 99}, {"aaBBBcc", 2, 5, 70, 7, 99},
      {"aaBBB", 2, 5, 0, 2, 3},                                // a run that reaches the end
      {"BBBBc", 0, 4, 0, 0, 4},                                // all but the last character
      {"", 0, 0, 0, 0, 99},        {"ab\ncd", 0, 5, 0, 0, 5},  // across a paragraph break
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " from " << c.from);
    setText(c.text, c.boldFrom, c.boldTo);
    select(1, 1);
    int32_t start = -1;
    int32_t length = 99;
    findStyle(bold, field, start, length, c.from);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(length, c.length);
    EXPECT_EQ(field.textCursor().position(), std::min<int>(1, strlen(c.text)));
  }
}

TEST_F(textStylingTest, ReplaceRestylesEveryRunOfTheOldStyle) {
  // Two blue header runs in black text.
  setText("Hdr body Hdr end");
  const auto blue = [](QTextCharFormat& f) { f.setForeground(QColor(0, 0, 255)); };
  format(0, 3, blue);
  format(9, 12, blue);
  TextAttributes oldStyle = only();
  oldStyle.theColor = {0, 0, 255};
  oldStyle.colorFlags = 0;
  TextAttributes newStyle = oldStyle;
  newStyle.theColor = {255, 0, 0};
  newStyle.bold = true;
  newStyle.boldFlags = 0;
  select(4, 8);
  setEditFieldStyleReplace(newStyle, field, oldStyle);
  EXPECT_EQ(boldMap(), "BBB......BBB....");
  for (int i : {0, 2, 9, 11}) EXPECT_EQ(colorAt(i), QColor(255, 0, 0)) << i;
  for (int i : {4, 8, 13}) EXPECT_EQ(colorAt(i), QColor(Qt::black)) << i;
  EXPECT_EQ(field.textCursor().selectionStart(), 4);
  EXPECT_EQ(field.textCursor().selectionEnd(), 8);
  field.undo();  // one step
  EXPECT_EQ(boldMap(), "................");

  // A new style that still matches the old one: each run once, and the walk ends.
  TextAttributes toggle = only();
  toggle.boldFlags = TextAttributes::toggleFlag;
  setEditFieldStyleReplace(toggle, field, oldStyle);
  EXPECT_EQ(boldMap(), "BBB......BBB....");

  // An old style that compares nothing is the whole text as one run.
  setText("ab\ncd", 1, 2);
  setEditFieldStyleReplace(toggle, field, only());
  EXPECT_EQ(boldMap(), "BBBBB");
}

TEST_F(textStylingTest, LinksTakeTheLinkStyleAndTheirPlacesAreKept) {
  TextAttributes link = only();
  link.underlined = true;
  link.underlinedFlags = 0;
  QList<int32_t> positions{42};

  setText("nothing to see here");
  select(3, 5);
  setEditFieldURLstyle(link, field, 0, positions);
  EXPECT_EQ(positions, QList<int32_t>{42});
  EXPECT_EQ(field.textCursor().selectionStart(), 3);
  EXPECT_EQ(field.textCursor().selectionEnd(), 5);

  const QString text = "see www.example.com and mail ann@example.org now";
  setText(text);
  select(3, 5);
  setEditFieldURLstyle(link, field, 0, positions);
  const int32_t web = text.indexOf("www"), mail = text.indexOf("ann@");
  const int32_t webLength = QString("www.example.com").size();
  const int32_t mailLength = QString("ann@example.org").size();
  EXPECT_EQ(positions, (QList<int32_t>{42, web, web + webLength + 1, mail, mail + mailLength + 1}));
  for (int i = 0; i < text.size(); ++i) {
    const bool inLink = (i >= web && i < web + webLength) || (i >= mail && i < mail + mailLength);
    EXPECT_EQ(fontAt(i).underline(), inLink) << i;
  }
  EXPECT_EQ(field.textCursor().selectionStart(), 3);
}

// Each link's look is found without walking its paragraph from the start: a paragraph of
// thousands of links is styled in moments, where a walk per link would take minutes.
TEST_F(textStylingTest, AParagraphOfManyLinksIsStyledInOneWalk) {
  TextAttributes link = only();
  link.underlined = true;
  link.underlinedFlags = 0;
  constexpr int links = 12000;
  setText(QStringLiteral("www.ab.cd ").repeated(links));
  QList<int32_t> positions;
  QElapsedTimer clock;
  clock.start();
  setEditFieldURLstyle(link, field, 0, positions);
  EXPECT_LT(clock.elapsed(), 10000);  // a walk per link: about 45 s
  ASSERT_EQ(positions.size(), 2 * links);
  for (int i : {0, 1, links / 2, links - 1}) {
    EXPECT_TRUE(fontAt(10 * i).underline()) << i;
    EXPECT_TRUE(fontAt(10 * i + 8).underline()) << i;
    EXPECT_FALSE(fontAt(10 * i + 9).underline()) << i;
  }
}

TEST_F(textStylingTest, APartJustAppendedHasOnlyItsOwnLinksStyled) {
  TextAttributes link = only();
  link.underlined = true;
  link.underlinedFlags = 0;
  // The first link stands in text that came before: it is neither searched nor styled again.
  const QString before = "www.first.org and\n", part = "then www.second.org";
  setText(before + part);
  QList<int32_t> positions;
  setEditFieldURLstyle(link, field, part, before.size(), positions);
  const int32_t second = (before + part).indexOf("www.second");
  EXPECT_EQ(positions, (QList<int32_t>{second, second + 14 + 1}));
  EXPECT_FALSE(fontAt(0).underline());
  EXPECT_TRUE(fontAt(second).underline());
  EXPECT_TRUE(fontAt(second + 13).underline());
}

}  // namespace
}  // namespace quillet::textStyling
