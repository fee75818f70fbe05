#include "core/ui/slicedTextInserter.h"

#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include "core/betaStuff.h"
#include "core/readsWaiting.h"
#include "core/stringUtilities.h"
#include "core/ui/textStyling.h"

namespace quillet {

namespace {

// Marks a block that goes on with the paragraph of the block before it. Its value is the blank
// whose place the break took, or -1 where the break was added between two characters.
constexpr int kContinuesProperty = QTextFormat::UserProperty + 0x51;

// What a directional control of the text is shown as: visible, and without a direction of its
// own.
constexpr QChar kControlMark(slicedTextInserter::controlMark);

// The directional controls of a block, by their places in it, where it shows marks. Kept beside
// the text rather than in character formats: a format per mark would cut a line into a fragment
// per character, and a hostile text full of controls would hold the loop for its layout.
class shownControls : public QTextBlockUserData {
 public:
  std::vector<std::pair<int, QChar>> places;
};

// The characters QTextCursor::insertText turns into a block break.
bool isBreak(QChar c) {
  return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar(0xfdd0) ||
         c == QChar(0xfdd1);
}

// The text of `block`, with the directional controls shown as marks given back.
QString blockText(const QTextBlock& block) {
  QString text = block.text();
  if (const auto* controls = dynamic_cast<const shownControls*>(block.userData()))
    for (const auto& [place, control] : controls->places)
      if (place < text.size() && text[place] == kControlMark) text[place] = control;
  return text;
}

// Inserts `line`, which holds no break, at `cursor`, its directional controls as marks.
void insertLine(QTextCursor& cursor, QString line, const QTextCharFormat& format) {
  const int start = cursor.positionInBlock();
  shownControls* controls = nullptr;
  for (qsizetype i = 0; i < line.size(); ++i) {
    if (!stringUtilities::isDirectionControl(line[i])) continue;
    if (!controls) {
      QTextBlock block = cursor.block();
      if (!block.userData()) block.setUserData(new shownControls);
      controls = dynamic_cast<shownControls*>(block.userData());
      if (!controls) break;  // the block keeps something else: the text goes in as it is
    }
    controls->places.emplace_back(start + int(i), line[i]);
    line[i] = kControlMark;
  }
  cursor.insertText(line, format);
}

// What joins `block` to the block before it: a line break, a blank, or nothing.
QString joint(const QTextBlock& block) {
  const QTextBlockFormat format = block.blockFormat();
  if (!format.hasProperty(kContinuesProperty)) return QStringLiteral("\n");
  const int blank = format.intProperty(kContinuesProperty);
  return blank < 0 ? QString() : QString(QChar(blank));
}

// Not between the two halves of a surrogate pair.
qsizetype wholeCharacter(const QString& text, qsizetype at) {
  return at > 0 && at < text.size() && text[at - 1].isHighSurrogate() ? at - 1 : at;
}

// A text as the field gives it back once in, converted a piece at a time: the source's pieces
// never part a CR LF, so each converts as the whole would.
class plainTextSource : public textSource {
 public:
  explicit plainTextSource(std::unique_ptr<textSource> text) : text(std::move(text)) {}
  qsizetype size() const override { return text->size(); }
  QString next(qsizetype most) override {
    return slicedTextInserter::asPlainText(text->next(most));
  }
  QString failure() const override { return text->failure(); }
  std::unique_ptr<textSource> rest() const override {
    return std::make_unique<plainTextSource>(text->rest());
  }

 private:
  std::unique_ptr<textSource> text;
};

// All that is left to read of `source`.
QString readWhole(textSource& source) {
  QString whole;
  for (QString piece = source.next(1 << 20); !piece.isEmpty(); piece = source.next(1 << 20))
    whole += piece;
  return whole;
}

// The token of the holdWhileShowing that lives now, if any.
std::shared_ptr<const void>& currentHold() {
  static std::shared_ptr<const void> token;
  return token;
}

}  // namespace

slicedTextInserter::holdWhileShowing::holdWhileShowing(std::shared_ptr<const void> token)
    : previous(std::exchange(currentHold(), std::move(token))) {}

slicedTextInserter::holdWhileShowing::~holdWhileShowing() { currentHold() = std::move(previous); }

slicedTextInserter::slicedTextInserter(QTextEdit& field) : QObject(&field), field(field) {
  timer.setSingleShot(true);
  timer.setInterval(0);
  connect(&timer, &QTimer::timeout, this, betaStuff::guardedSlot([this] {
    // Received bytes at hand are read first, for a while: their sender waits for its answer.
    if (letReadsGoFirst && readsWaiting::any()) {
      if (!yielding.isValid()) yielding.start();
      if (!yielding.hasExpired(kYieldMs)) {
        // Looks again shortly, without spinning the loop while the reads go on.
        timer.start(kYieldLookMs);
        return;
      }
    }
    yielding.invalidate();
    if (step()) timer.start(0);
  }));
}

void slicedTextInserter::append(QList<run> runs) {
  const bool idle = waiting.empty();
  // The texts are kept as they came, shared rather than copied: a CR LF becomes one break piece
  // by piece as it goes in, so that a long text costs this call nothing of its length.
  for (run& r : runs) {
    if (r.text.isEmpty() && !r.source) continue;
    if (!r.held) r.held = currentHold();
    waiting.push_back(std::move(r));
  }
  if (!idle || waiting.empty()) return;
  if (step()) timer.start(0);
}

QString slicedTextInserter::pendingText() const {
  // Each run apart, as each goes in apart: a CR that ends one run and the LF that begins the
  // next are two breaks in the field.
  QString text;
  for (const run& r : waiting) {
    const qsizetype from = &r == &waiting.front() ? doneInFront : 0;
    if (r.source)
      text += asPlainText(readWhole(*r.source->rest()));
    else
      text += asPlainText(r.text.mid(from));
  }
  return text;
}

std::unique_ptr<textSource> slicedTextInserter::pendingReader() const {
  auto all = std::make_unique<joinedSource>();
  for (const run& r : waiting) {
    const qsizetype from = &r == &waiting.front() ? doneInFront : 0;
    if (r.source)
      all->add(std::make_unique<plainTextSource>(r.source->rest()));
    else if (from < r.text.size())
      all->add(std::make_unique<plainTextSource>(std::make_unique<stringSource>(r.text, from)));
  }
  return all;
}

void slicedTextInserter::replaceWaiting(QList<run> runs) {
  waiting.clear();
  doneInFront = 0;
  timer.stop();
  for (run& r : runs)
    if (!r.text.isEmpty() || r.source) waiting.push_back(std::move(r));
  if (waiting.empty())
    for (auto& then : std::exchange(done, {})) then();
  else
    timer.start(0);
}

QString slicedTextInserter::asPlainText(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  for (QChar& c : text)
    if (isBreak(c) || c == QChar::LineSeparator)
      c = u'\n';
    else if (c == QChar::Nbsp)
      c = u' ';
  return text;
}

void slicedTextInserter::cancel() {
  waiting.clear();
  done.clear();
  doneInFront = 0;
  timer.stop();
}

qsizetype slicedTextInserter::pieceEnd(const QString& text, qsizetype from, bool& cut) {
  cut = false;
  const qsizetype limit = from + kPieceLimit;
  if (limit >= text.size()) return text.size();
  // Whole paragraphs while they fit; a CR LF is one break and stays in one piece.
  for (qsizetype i = limit - 1; i >= from; --i)
    if (isBreak(text[i])) return text[i] == u'\r' && text[i + 1] == u'\n' ? i + 2 : i + 1;
  cut = true;
  // A paragraph longer than a piece: after its last blank in the piece's second half, so the
  // cut looks like a wrap; without one, at a length whose layout stays cheap.
  for (qsizetype i = limit - 1; i > from + kPieceLimit / 2; --i)
    if (text[i].isSpace()) return i + 1;
  return wholeCharacter(text, from + kUnbrokenPiece);
}

void slicedTextInserter::placeMap::add(const QString& text) {
  // The same pieces as the field is given, so the same cuts.
  int crlfs = 0;  // in text before `from`
  for (qsizetype from = 0; from < text.size();) {
    bool cut = false;
    const qsizetype end = pieceEnd(text, from, cut);
    for (qsizetype i = from; i + 1 < end; ++i)
      if (text[i] == u'\r' && text[i + 1] == u'\n') ++crlfs;
    // A cut after a blank puts the break in the blank's place; only the others add one.
    if (cut && !text[end - 1].isSpace()) cuts.push_back(length + int(end) - crlfs);
    from = end;
  }
  length += int(text.size()) - crlfs;
}

int slicedTextInserter::placeMap::fieldPosition(int at) const {
  return at + int(std::upper_bound(cuts.begin(), cuts.end(), at) - cuts.begin());
}

int slicedTextInserter::placeMap::fieldEnd(int at) const {
  return at + int(std::lower_bound(cuts.begin(), cuts.end(), at) - cuts.begin());
}

int slicedTextInserter::placeMap::textPosition(int position) const {
  // The k-th added break stands at cuts[k] + k in the field: those before `position` count.
  size_t before = 0;
  size_t after = cuts.size();
  while (before < after) {
    const size_t middle = (before + after) / 2;
    if (cuts[middle] + int(middle) < position)
      before = middle + 1;
    else
      after = middle;
  }
  return position - int(before);
}

qint64 slicedTextInserter::monotonicMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool slicedTextInserter::step() {
  const qint64 started = sliceClock();
  qsizetype put = 0;
  int pieces = 0;
  // The clock only counts past a piece's worth, so a short text always goes in whole at once;
  // and past a few pieces, since many short ones cost as much as a long one.
  while (!waiting.empty() && put < kSliceChars &&
         ((put < kPieceLimit && pieces < kPiecesAtOnce) || sliceClock() - started <= kSliceMs)) {
    ++pieces;
    run& r = waiting.front();
    if (r.source) {
      const qsizetype to = takeStart ? takeStart(r, doneInFront) : doneInFront;
      if (r.source && to > doneInFront) {
        put += to - doneInFront;
        doneInFront = to;
        continue;
      }
      if (r.source) {
        r.text = readWhole(*r.source);
        r.source.reset();
      }
      // The rest of the text now goes in as any other.
      doneInFront = 0;
      if (r.text.isEmpty()) waiting.pop_front();
      continue;
    }
    if (takeStart) {
      const qsizetype to = std::clamp(takeStart(r, doneInFront), doneInFront, r.text.size());
      if (to > doneInFront) {
        put += to - doneInFront;
        doneInFront = to;
        if (doneInFront >= r.text.size()) {
          waiting.pop_front();
          doneInFront = 0;
        }
        continue;
      }
    }
    bool cut = false;
    const qsizetype end = pieceEnd(r.text, doneInFront, cut);
    insertPiece(r, doneInFront, end, cut);
    put += end - doneInFront;
    doneInFront = end;
    if (doneInFront >= r.text.size()) {
      waiting.pop_front();
      doneInFront = 0;
    }
  }
  if (afterSlice) afterSlice();
  if (waiting.empty())
    for (auto& then : std::exchange(done, {})) then();
  return !waiting.empty();
}

void slicedTextInserter::whenDone(std::function<void()> then) {
  if (waiting.empty())
    then();
  else
    done.push_back(std::move(then));
}

void slicedTextInserter::insertPiece(const run& r, qsizetype from, qsizetype to, bool cut) {
  QTextDocument& doc = *field.document();
  QTextCursor cursor(&doc);
  cursor.movePosition(QTextCursor::End);
  const int start = cursor.position();
  // One edit block, so the piece is laid out once, its links' styles included.
  cursor.beginEditBlock();
  // One break for a CR LF, as QTextCursor::insertText makes of it elsewhere, so that a place
  // in the piece is its place in the field (links, found words).
  QString piece = r.text.mid(from, to - from);
  if (piece.contains(u'\r')) piece.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  const qsizetype shown = cut && piece.back().isSpace() ? piece.size() - 1 : piece.size();
  // A directional control of the text would reorder what follows it in its paragraph (a file
  // name read backwards, "invoice" + RLO + "txt.exe" as "invoiceexe.txt", and links with it): it
  // is shown as a mark in its place, one character for one, and the block keeps it for
  // plainText().
  qsizetype lineStart = 0;
  for (qsizetype i = 0; i <= shown; ++i) {
    if (i < shown && !isBreak(piece[i])) continue;
    if (i > lineStart) insertLine(cursor, piece.mid(lineStart, i - lineStart), r.format);
    if (i < shown) cursor.insertBlock(QTextBlockFormat(), r.format);
    lineStart = i + 1;
  }
  if (r.linkStyle) {
    QList<int32_t> found;
    textStyling::setEditFieldURLstyle(*r.linkStyle, field, piece, start, found);
    if (!found.isEmpty() && linksFound) linksFound(found);
  }
  if (cut) {
    // A cut after a blank puts the break in the blank's place, so that positions in the field
    // stay those of the text (links, found words); a cut without one adds the break.
    cursor.insertBlock(continuingBlock(piece.back()), r.format);
  }
  cursor.endEditBlock();
}

QTextBlockFormat slicedTextInserter::continuingBlock(QChar last) {
  QTextBlockFormat goesOn;
  goesOn.setProperty(kContinuesProperty, last.isSpace() ? int(last.unicode()) : -1);
  return goesOn;
}

bool slicedTextInserter::addedBreakBefore(const QTextBlock& block) {
  const QTextBlockFormat format = block.blockFormat();
  return format.hasProperty(kContinuesProperty) && format.intProperty(kContinuesProperty) < 0;
}

QString slicedTextInserter::withControlsShown(QString text) {
  // Copied only where it holds one.
  for (qsizetype i = 0; i < text.size(); ++i)
    if (stringUtilities::isDirectionControl(text.at(i))) text[i] = kControlMark;
  return text;
}

QString slicedTextInserter::plainText(const QTextDocument& doc, int from, int to) {
  const int end = doc.characterCount() - 1;  // without the document's closing separator
  if (to < 0 || to > end) to = end;
  if (from < 0) from = 0;
  QString text;
  if (from >= to) return text;
  text.reserve(to - from);  // one allocation, not one per doubling: a view may be megabytes
  for (QTextBlock block = doc.findBlock(from); block.isValid() && block.position() < to;
       block = block.next()) {
    const int position = block.position();
    const int length = block.length() - 1;  // without its separator
    const int first = std::max(from, position) - position;
    const int last = std::min(to, position + length) - position;
    if (last > first) text += blockText(block).mid(first, last - first);
    const QTextBlock next = block.next();
    if (to > position + length && next.isValid()) text += joint(next);
  }
  // As QTextDocument::toPlainText gives them.
  text.replace(QChar::LineSeparator, u'\n');
  text.replace(QChar::Nbsp, u' ');
  return text;
}

}  // namespace quillet
