/*
 * Restyles Qt text by measuring first and writing second: the present look of a range is resolved,
 * the style's changeFor turns it into a change holding just what must differ, and that change is
 * merged into character formats, fonts, palettes or pens. forEachFormat is the shared walk under
 * measuring, matching and searching, and fieldDefaults fills in whatever a format leaves unset.
 * Because toggles depend on the look found, a look has to be taken before the text it describes is
 * altered. Text edits go through cursors made for the purpose or the field's current format, so
 * the user's selection stays put.
 */
#include "core/ui/textStyling.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <vector>

#include "core/betaStuff.h"
#include "core/stringUtilities.h"
#include "core/ui/fontUtilities.h"

namespace quillet::textStyling {

namespace {

using look = TextAttributes::look;
using change = TextAttributes::change;

QColor toQColor(color c) { return QColor(c.r, c.g, c.b); }

// An invalid QColor comes out as black (0, 0, 0), which is what setListBoxStyle passes.
color fromQColor(const QColor& q) {
  const QColor rgb = q.toRgb();
  return {static_cast<uint8_t>(rgb.red()), static_cast<uint8_t>(rgb.green()),
          static_cast<uint8_t>(rgb.blue())};
}

// A font sized in pixels reports a point size of -1, and that goes into the look unchanged.
look lookOf(const QFont& font, const QColor& textColor) {
  return {font.family(), font.pointSizeF(), fromQColor(textColor),
          font.bold(),   font.italic(),     font.underline()};
}

// What the text of a field looks like where nothing of its own is set.
struct fieldDefaults {
  QFont font;
  QColor textColor;

  // Both values are copies taken at construction, so an instance keeps describing the field as it
  // was even after the field's font or palette is changed.
  explicit fieldDefaults(const QTextEdit& field)
      : font(field.document()->defaultFont()), textColor(field.palette().color(QPalette::Text)) {}

  look of(const QTextCharFormat& format) const {
    // The property test is needed because a format with no foreground still returns a default
    // brush, whose colour would hide the field's own text colour.
    const QColor c =
        format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color() : textColor;
    // Attributes set in the format win; resolve fills the others from the default font.
    return lookOf(format.font().resolve(font), c);
  }
};

std::optional<double> usableSize(const std::optional<double>& size) {
  // Written as a negated comparison so that NaN is rejected along with 0 and negative sizes. A
  // size of 2,000,000,000 passes here and is then cut to 1000.
  if (!size || !(*size > 0)) return std::nullopt;
  return std::min(*size, maxPointSize);
}

// An attribute missing from the change leaves its property unset, so merging the format keeps
// whatever the text already has there.
QTextCharFormat formatFor(const change& c) {
  QTextCharFormat f;
  if (c.font) {
    fontUtilities::installFontSubstitutions();
    f.setFontFamilies(QStringList{*c.font});
  }
  if (auto size = usableSize(c.size)) f.setFontPointSize(*size);
  if (c.theColor) f.setForeground(toQColor(*c.theColor));
  if (c.underlined) f.setFontUnderline(*c.underlined);
  if (c.bold) f.setFontWeight(*c.bold ? QFont::Bold : QFont::Normal);
  if (c.italic) f.setFontItalic(*c.italic);
  return f;
}

// The QFont counterpart of formatFor. A font holds no colour, so callers must handle theColor
// themselves.
void applyToFont(const change& c, QFont& f) {
  if (c.font) {
    fontUtilities::installFontSubstitutions();
    f.setFamilies(QStringList{*c.font});
  }
  if (auto size = usableSize(c.size)) f.setPointSizeF(*size);
  if (c.underlined) f.setUnderline(*c.underlined);
  if (c.bold) f.setBold(*c.bold);
  if (c.italic) f.setItalic(*c.italic);
}

// Qt counts the separator that closes the last paragraph, so an empty document has a
// characterCount of 1 and a length of 0 here.
int32_t textLength(const QTextDocument& doc) { return doc.characterCount() - 1; }

// Calls visit(start, end, format) for each stretch of one format in [from, to), in order, until
// it returns false. A paragraph break carries the format of the paragraph it opens, as Qt
// keeps it.
template <class Visit>
void forEachFormat(const QTextDocument& doc, int32_t from, int32_t to, Visit visit) {
  // A `from` past the end finds no valid block, so nothing is visited.
  for (QTextBlock b = doc.findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      // Clipping lets a range begin or end inside a fragment: with `from` 3, a fragment over [2,
      // 5) is visited as [3, 5), and one that ends before `from` becomes empty and is skipped.
      const int32_t s = std::max(frag.position(), from);
      const int32_t e = std::min(frag.position() + frag.length(), to);
      if (s < e && !visit(s, e, frag.charFormat())) return;
    }
    // A block's length includes its break: "ab" at position 0 has length 3, so its break is at 2.
    // The last block has no successor, and its closing separator is never visited.
    const int32_t br = b.position() + b.length() - 1;
    if (b.next().isValid() && br >= from && br < to && !visit(br, br + 1, b.next().charFormat()))
      return;
  }
}

// The look of a range, stretch by stretch: the first stretch's font, size and colour; bold,
// italic and underline only when every stretch has them.
struct rangeLook {
  look result;
  bool begun = false;
  void add(const look& l) {
    if (!begun) {
      result = l;
      begun = true;
    } else {
      result.bold = result.bold && l.bold;
      result.italic = result.italic && l.italic;
      result.underlined = result.underlined && l.underlined;
    }
  }
};

// When the range is empty nothing is added and a default-constructed look is returned;
// setEditFieldStyle tests the length first for that reason.
look lookOfRange(const QTextDocument& doc, const fieldDefaults& d, int32_t from, int32_t to) {
  rangeLook range;
  forEachFormat(doc, from, to, [&](int32_t, int32_t, const QTextCharFormat& format) {
    range.add(d.of(format));
    return true;
  });
  return range.result;
}

bool rangeMatches(const TextAttributes& style, const QTextDocument& doc, const fieldDefaults& d,
                  int32_t from, int32_t to) {
  bool all = true;
  forEachFormat(doc, from, to, [&](int32_t, int32_t, const QTextCharFormat& format) {
    // Plain assignment is enough, since the walk stops at the first mismatch. An empty range
    // counts as matching.
    all = style.matches(d.of(format));
    return all;
  });
  return all;
}

// Gives [from, to) the style, over its present look.
void applyOver(const TextAttributes& style, const look& current, QTextDocument& doc, int32_t from,
               int32_t to) {
  QTextCursor cursor(&doc);
  cursor.setPosition(from);
  cursor.setPosition(to, QTextCursor::KeepAnchor);
  cursor.mergeCharFormat(formatFor(style.changeFor(current)));
}

// One look is measured for the whole range, so a toggle gives all of it the same result even where
// it was mixed before.
void applyToRange(const TextAttributes& style, QTextEdit& field, int32_t from, int32_t to) {
  QTextDocument& doc = *field.document();
  applyOver(style, lookOfRange(doc, fieldDefaults(field), from, to), doc, from, to);
}

struct span {
  int32_t from;
  int32_t to;
};

// lookOfRange of each of `spans` (in order, none overlapping another), from one walk over the
// formats they cover: a walk for each would cross its paragraph's formats from the start, and
// a paragraph of many links would cost the square of their number.
std::vector<look> looksOfSpans(const QTextDocument& doc, const fieldDefaults& d,
                               const std::vector<span>& spans) {
  std::vector<rangeLook> looks(spans.size());
  // Must come before the walk, which reads the first and last span.
  if (spans.empty()) return {};
  size_t next = 0;  // the first span that does not end before the stretch visited
  forEachFormat(doc, spans.front().from, spans.back().to,
                [&](int32_t s, int32_t e, const QTextCharFormat& format) {
                  while (next < spans.size() && spans[next].to <= s) ++next;
                  if (next == spans.size()) return false;
                  if (spans[next].from >= e) return true;
                  const look l = d.of(format);
                  // `next` stays where it is because a span may continue into the following
                  // stretch, while one stretch may touch several spans. With spans [0, 3) and [5,
                  // 8), the stretch [2, 6) is added to both; at the stretch [6, 9) the first span
                  // is passed over and the second gets its next look.
                  for (size_t j = next; j < spans.size() && spans[j].from < e; ++j) looks[j].add(l);
                  return true;
                });
  std::vector<look> result;
  result.reserve(looks.size());
  for (const rangeLook& r : looks) result.push_back(r.result);
  return result;
}

}  // namespace

QFont styleFont(const TextAttributes& style) {
  TextAttributes all(style);
  // Set on a copy, so the caller's style keeps its own flags.
  all.setAllFlags(TextAttributes::applyFlag);
  QFont font;
  applyToFont(all.changeFor({}), font);
  return font;
}

void setEditFieldStyle(const TextAttributes& style, QTextEdit& field) {
  const int32_t length = textLength(*field.document());
  const fieldDefaults defaults(field);
  const look current = length > 0 ? lookOfRange(*field.document(), defaults, 0, length)
                                  : defaults.of(field.currentCharFormat());
  // Worked out once, before anything is altered, and reused for the font, the palette, the text
  // and the typing format. Measuring again after a step could make a toggle flip back.
  const change c = style.changeFor(current);

  QFont font = field.font();
  applyToFont(c, font);
  field.setFont(font);
  if (c.theColor) {
    QPalette palette = field.palette();
    palette.setColor(QPalette::Text, toQColor(*c.theColor));
    field.setPalette(palette);
  }
  const QTextCharFormat format = formatFor(c);
  QTextCursor all(field.document());
  all.select(QTextCursor::Document);
  // Text with formats of its own would not follow the new field font, so the change is merged into
  // the characters too. Attributes outside the change survive.
  all.mergeCharFormat(format);
  // What is typed next follows the style too.
  field.mergeCurrentCharFormat(format);
}

void setEditFieldSelectionStyle(const TextAttributes& style, QTextEdit& field) {
  const QTextCursor selection = field.textCursor();
  const look current = selection.hasSelection()
                           ? lookOfRange(*field.document(), fieldDefaults(field),
                                         selection.selectionStart(), selection.selectionEnd())
                           : fieldDefaults(field).of(field.currentCharFormat());
  field.mergeCurrentCharFormat(formatFor(style.changeFor(current)));
}

void setListBoxStyle(const TextAttributes& style, QWidget& list) {
  TextAttributes noColor(style);
  noColor.colorFlags = 1;  // a list keeps its colours
  QFont font = list.font();
  // The colour passed is only a filler: applyToFont ignores colour.
  applyToFont(noColor.changeFor(lookOf(font, QColor())), font);
  list.setFont(font);
}

void setGraphicsStyle(const TextAttributes& style, QPainter& g) {
  QFont font = g.font();
  const change c = style.changeFor(lookOf(font, g.pen().color()));
  applyToFont(c, font);
  g.setFont(font);
  // Setting a pen from a colour also resets it to a solid line of width 1; when the change has no
  // colour the pen is left alone.
  if (c.theColor) g.setPen(toQColor(*c.theColor));
}

bool isSelectionThisStyle(const TextAttributes& style, const QTextEdit& field) {
  const fieldDefaults defaults(field);
  const QTextCursor selection = field.textCursor();
  if (!selection.hasSelection()) return style.matches(defaults.of(field.currentCharFormat()));
  return rangeMatches(style, *field.document(), defaults, selection.selectionStart(),
                      selection.selectionEnd());
}

void findStyle(const TextAttributes& style, const QTextEdit& field, int32_t& start, int32_t& length,
               int32_t from) {
  const QTextDocument& doc = *field.document();
  const int32_t textEnd = textLength(doc);
  const fieldDefaults defaults(field);
  int32_t runStart = -1;
  int32_t runEnd = -1;
  // Walks through two states: until a match is seen, stretches are skipped; after that, each
  // adjoining match extends the run and the first mismatch ends the walk. Differing formats can
  // thus form one run: "ab\ncd" all in bold is visited as [0, 2), [2, 3), [3, 5) and gives start
  // 0, length 5.
  forEachFormat(doc, std::max(from, 0), textEnd,
                [&](int32_t s, int32_t e, const QTextCharFormat& format) {
                  const bool match = style.matches(defaults.of(format));
                  if (runStart < 0) {
                    if (match) std::tie(runStart, runEnd) = std::pair(s, e);
                    return true;
                  }
                  if (match) runEnd = e;
                  return match;
                });
  if (runStart < 0) {
    start = textEnd;
  } else {
    start = runStart;
    length = runEnd - runStart;
  }
}

void setEditFieldStyleReplace(const TextAttributes& style, QTextEdit& field,
                              const TextAttributes& oldStyle) {
  QTextCursor step(field.document());
  // Edit blocks count per document, so the edits made by applyToRange's separate cursors join this
  // undo step.
  step.beginEditBlock();
  int32_t from = 0;
  int32_t start = 0;
  int32_t length = 0;
  for (;;) {
    findStyle(oldStyle, field, start, length, from);
    // A start equal to the text's length means no run was found, as a real run starts before it.
    // With runs at [0, 3) and [9, 12) in 16 characters, the searches begin at 0, 3 and 12, and the
    // last returns 16.
    if (start >= textLength(*field.document())) break;
    applyToRange(style, field, start, start + length);
    from = start + length;
  }
  step.endEditBlock();
}

void setEditFieldURLstyle(const TextAttributes& style, QTextEdit& field, int32_t offset,
                          QList<int32_t>& positions) {
  setEditFieldURLstyle(style, field, field.toPlainText(), offset, positions);
}

void setEditFieldURLstyle(const TextAttributes& style, QTextEdit& field, const QString& text,
                          int32_t offset, QList<int32_t>& positions) {
  // One edit block: the document is laid out again once, not once per link.
  QTextDocument& doc = *field.document();
  QTextCursor step(&doc);
  step.beginEditBlock();
  try {
    const int32_t textEnd = textLength(doc);
    std::vector<span> links;
    for (const stringUtilities::foundURL& link : stringUtilities::findURLs(text)) {
      // Clamping keeps cursor positions inside the document if the offset or text reaches beyond
      // it. A link left empty is not styled, but still gets its two entries.
      const int32_t from = std::clamp(offset + link.start, 0, textEnd);
      const int32_t to = std::clamp(offset + link.start + link.length, 0, textEnd);
      if (from < to) links.push_back({from, to});
      positions.append(from);
      positions.append(from + link.length + 1);
    }
    // Each link's look is taken before any is styled; links do not overlap, so styling one
    // does not change the look of another.
    const std::vector<look> looks = looksOfSpans(doc, fieldDefaults(field), links);
    // Each link is changed from its own look, so a toggle acts on every link separately.
    for (size_t i = 0; i < links.size(); ++i)
      applyOver(style, looks[i], doc, links[i].from, links[i].to);
  } catch (const std::exception& e) {
    // Handled here so that the edit block is still closed below; entries already appended to
    // `positions` remain.
    betaStuff::betaException(e, QStringLiteral("textAttributes:setEditURLstyle"));
  }
  step.endEditBlock();
}

}  // namespace quillet::textStyling
