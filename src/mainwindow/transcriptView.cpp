#include "mainwindow/transcriptView.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <algorithm>

#include "core/appContext.h"
#include "core/betaStuff.h"
#include "core/logger.h"
#include "core/stringUtilities.h"
#include "core/ui/desktopOpener.h"
#include "core/ui/slicedTextInserter.h"
#include "core/ui/textStyling.h"
#include "editing/editKeys.h"
#include "mainwindow/transcriptStuff.h"

namespace quillet {

namespace {

QColor toQColor(color c) { return QColor(c.r, c.g, c.b); }

// A conversation that ends, when part of it could not be read, with a note of what is missing, in
// its place in the transcript whoever reads it (the view, a copy of the transcript, the file it is
// left in). It still says what failed.
class notedSource : public textSource {
 public:
  explicit notedSource(std::unique_ptr<textSource> text, bool noted = false)
      : text(std::move(text)), noted(noted) {}
  qsizetype size() const override { return text->size(); }
  QString failure() const override { return text->failure(); }
  std::unique_ptr<textSource> rest() const override {
    return std::make_unique<notedSource>(text->rest(), noted);
  }
  QString next(qsizetype most) override {
    QString piece = text->next(most);
    if (!piece.isEmpty() || noted || text->failure().isEmpty()) return piece;
    noted = true;
    return QStringLiteral(
               "\r\r[Part of this conversation could not be read back and is missing: ") +
           text->failure() + u']';
  }

 private:
  std::unique_ptr<textSource> text;
  bool noted;
};

}  // namespace

transcriptView::transcriptView(QWidget* parent) : editFieldUndoable(parent) {
  setMultiLine(true);
  setReadOnlyField(true);
  QFont size12 = font();
  size12.setPointSize(12);
  setFont(size12);
  viewport()->setMouseTracking(true);
  viewport()->setCursor(Qt::IBeamCursor);
  mouseDownHandler = [this](int x, int y) { return linkMouseDown(x, y); };
  inserter = new slicedTextInserter(*this);
  inserter->letReadsGoFirst = true;
  inserter->linksFound = [this](const QList<int32_t>& found) {
    for (qsizetype i = 0; i + 1 < found.size(); i += 2)
      myLinks.addLink(found[i], found[i + 1] - found[i] - 1);
  };
  inserter->takeStart = [this](slicedTextInserter::run& front, qsizetype from) {
    return front.source ? takeStreamedStart(front, from) : takeLongStart(front, from);
  };
  // The caret stays at the end, in view, as each slice goes in.
  inserter->afterSlice = [this] {
    keepWithinLimits();
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    setTextCursor(end);
  };
}

bool transcriptView::showing() const { return inserter->pending(); }

void transcriptView::installLinkOpener() { stringUtilities::setURLOpener(desktopOpener::openURL); }

void transcriptView::appendEntry(const QString& header, const QString& text, const QString& note,
                                 std::optional<color> senderColor, const TextAttributes& linkStyle,
                                 color noteColor) {
  const auto links = std::make_shared<const TextAttributes>(linkStyle);
  QList<slicedTextInserter::run> runs;
  const auto add = [&](const QString& piece, bool bold) {
    QTextCharFormat format;
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    if (currentColor)
      format.setForeground(*currentColor);
    else
      format.clearForeground();
    runs.append({piece, format, links});
  };
  if (!header.isEmpty()) {
    if (senderColor) currentColor = toQColor(*senderColor);
    add(transcriptStuff::documentText(header), true);
  }
  if (!text.isEmpty()) {
    // The text goes in as it came, shared rather than copied or scanned here (it may be
    // megabytes long): the inserter makes each CR LF one break piece by piece. The line break
    // goes apart for the same reason.
    add(text, false);
    add(QStringLiteral("\n"), false);
  }
  if (!note.isEmpty()) {
    currentColor = toQColor(noteColor);
    add(u'[' + transcriptStuff::documentText(note) + QStringLiteral("]\n"), false);
  }
  add(QStringLiteral("\n"), false);
  inserter->append(std::move(runs));
}

void transcriptView::appendEntry(const QString& header, std::unique_ptr<textSource> text,
                                 const QString& note, std::optional<color> senderColor,
                                 const TextAttributes& linkStyle, color noteColor) {
  const auto links = std::make_shared<const TextAttributes>(linkStyle);
  QList<slicedTextInserter::run> runs;
  const auto add = [&](const QString& piece, bool bold) -> slicedTextInserter::run& {
    QTextCharFormat format;
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    if (currentColor)
      format.setForeground(*currentColor);
    else
      format.clearForeground();
    runs.append({piece, format, links});
    return runs.back();
  };
  if (!header.isEmpty()) {
    if (senderColor) currentColor = toQColor(*senderColor);
    add(transcriptStuff::documentText(header), true);
  }
  // A text that cannot be read at all still says what was lost.
  if (text && (text->size() > 0 || !text->failure().isEmpty())) {
    // Read only once it is in front (takeStreamedStart): the entries before it go in first.
    add(QString(), false).source = std::make_shared<notedSource>(std::move(text));
    add(QStringLiteral("\n"), false);
  }
  if (!note.isEmpty()) {
    currentColor = toQColor(noteColor);
    add(u'[' + transcriptStuff::documentText(note) + QStringLiteral("]\n"), false);
  }
  add(QStringLiteral("\n"), false);
  inserter->append(std::move(runs));
}

std::unique_ptr<textSource> transcriptView::textReader() const {
  auto all = std::make_unique<joinedSource>();
  all->add(outOfView->reader());
  all->add(slicedTextInserter::plainText(*document()));  // at most the view's bound
  all->add(inserter->pendingReader());
  return all;
}

bool transcriptView::keepAllInFile(QString* failure) {
  if (outOfView->fileName().isEmpty()) {
    if (failure) *failure = QStringLiteral("the transcript has no file to keep its text in");
    return false;
  }
  outOfView->keepFileWhenGone();
  // The text in the order of the transcript: what left the view, what it shows, what waits.
  moveOutOfView();
  std::unique_ptr<textSource> waiting = inserter->pendingReader();
  QString why;
  bool written = outOfView->writeAllToFile(&why, false);
  while (written) {
    const QString piece = waiting->next(kTakenAtOnce);
    if (piece.isEmpty()) break;
    outOfView->append(piece);
    written = outOfView->writeAllToFile(&why, false);
  }
  if (written) written = outOfView->writeAllToFile(&why);
  // The file holds all that was read through.
  if (written) readThrough.clear();
  releaseWhatTheFileHolds();
  // What could not be written yet still goes in after what was taken, so nothing is lost while
  // the program runs.
  QList<slicedTextInserter::run> rest;
  if (!written) rest.append({QString(), QTextCharFormat(), nullptr, nullptr, waiting->rest()});
  inserter->replaceWaiting(std::move(rest));
  if (!written && failure) *failure = why;
  return written;
}

void transcriptView::keepOutOfViewIn(const QString& file) {
  auto kept = std::make_unique<textSpill>(file);
  kept->trouble = [](const QString& failure) {
    if (auto* log = theApp().theLog)
      log->log(3, QStringLiteral("transcript"),
               failure + QStringLiteral("; the transcript keeps its text in memory"));
  };
  kept->memoryLimit = outOfViewLimit;
  kept->append(outOfView->text());
  outOfView = std::move(kept);
}

void transcriptView::clearTranscript() {
  inserter->cancel();
  clear();
  myLinks.clear();
  outOfView->clear();
  readThrough.clear();
  currentColor.reset();
}

void transcriptView::releaseWhatTheFileHolds() {
  const qsizetype inFile = outOfView->inFile();
  std::erase_if(readThrough, [inFile](const auto& held) { return held.first <= inFile; });
}

void transcriptView::keepWithinLimits() {
  const QTextDocument& doc = *document();
  if (doc.characterCount() <= viewLimit && doc.blockCount() <= viewBlockLimit) return;
  // The whole view at once: taking only its start away would lay out all the rest again, the
  // cost of the whole view for each slice.
  moveOutOfView();
}

void transcriptView::moveOutOfView() {
  // The colour carries on; the links go with their text.
  outOfView->memoryLimit = outOfViewLimit;
  outOfView->append(slicedTextInserter::plainText(*document()));
  clear();
  myLinks.clear();
  releaseWhatTheFileHolds();
}

qsizetype transcriptView::takeStreamedStart(slicedTextInserter::run& front, qsizetype from) {
  textSource& source = *front.source;
  const qsizetype shownEnd = std::min<qsizetype>(kLongTextEnd, viewLimit);
  // A text the view can show is read whole (it is bounded); of a longer one only the end.
  if (source.size() > viewLimit && source.size() - from > shownEnd) {
    const QString piece = source.next(std::min(kTakenAtOnce, source.size() - from - shownEnd));
    if (!piece.isEmpty()) {
      // The view's text goes first, so that the order stays that of the transcript.
      if (from == 0) moveOutOfView();
      outOfView->memoryLimit = outOfViewLimit;
      outOfView->append(slicedTextInserter::asPlainText(piece));
      releaseWhatTheFileHolds();
      return from + piece.size();
    }
  }
  QString rest;
  for (QString piece = source.next(kTakenAtOnce); !piece.isEmpty();
       piece = source.next(kTakenAtOnce))
    rest += piece;
  front.text = std::move(rest);
  // Its end lies no further than all the view shows and this end after the text out of view:
  // plain text is never longer than what the view holds of it.
  if (!outOfView->fileName().isEmpty())
    readThrough.emplace_back(outOfView->size() + document()->characterCount() + front.text.size(),
                             std::move(front.source));
  front.source.reset();
  return 0;
}

qsizetype transcriptView::takeLongStart(slicedTextInserter::run& front, qsizetype from) {
  const QString& text = front.text;
  if (text.size() <= viewLimit) return from;
  // A place before `at` that parts neither a CR LF nor a character of two halves.
  const auto whole = [&text](qsizetype at) {
    if (at > 0 && text[at - 1] == u'\r' && text[at] == u'\n') --at;
    if (at > 0 && text[at].isLowSurrogate()) --at;
    return at;
  };
  // Nothing of a long text goes into the view before its end: what is taken is contiguous from
  // its first character.
  const qsizetype shownEnd = whole(text.size() - std::min<qsizetype>(kLongTextEnd, viewLimit));
  if (from >= shownEnd) return from;
  const qsizetype end = std::max(whole(std::min(shownEnd, from + kTakenAtOnce)), from + 1);
  // The view's text goes first, so that the order stays that of the transcript.
  if (from == 0) moveOutOfView();
  outOfView->append(slicedTextInserter::asPlainText(text.mid(from, end - from)));
  releaseWhatTheFileHolds();
  return end;
}

bool transcriptView::isEmpty() const {
  return outOfView->isEmpty() && document()->isEmpty() && !inserter->pending();
}

QString transcriptView::plainText(QString* failure) const {
  const QString shown = slicedTextInserter::plainText(*document());
  const QString pending = inserter->pendingText();
  return outOfView->text(shown.size() + pending.size(), failure).append(shown).append(pending);
}

QMimeData* transcriptView::createMimeDataFromSelection() const {
  auto* data = new QMimeData;
  const QTextCursor selection = textCursor();
  data->setText(slicedTextInserter::plainText(*document(), selection.selectionStart(),
                                              selection.selectionEnd()));
  return data;
}

int32_t transcriptView::characterAt(QPoint point) const {
  const QPointF at(point.x() + horizontalScrollBar()->value(),
                   point.y() + verticalScrollBar()->value());
  QAbstractTextDocumentLayout* layout = document()->documentLayout();
  const int position = layout->hitTest(at, Qt::FuzzyHit);
  if (position < 0) return -1;
  const QTextBlock block = document()->findBlock(position);
  const QTextLayout* lines = block.isValid() ? block.layout() : nullptr;
  if (!lines) return -1;
  const QPointF origin = lines->position();
  for (int i = 0; i < lines->lineCount(); ++i) {
    const QTextLine line = lines->lineAt(i);
    const QRectF box = line.rect().translated(origin);
    if (at.y() < box.top() || at.y() >= box.bottom()) continue;
    if (at.x() < box.left() || at.x() >= box.left() + line.naturalTextWidth()) return -1;
    const int index = line.xToCursor(at.x() - origin.x(), QTextLine::CursorOnCharacter);
    if (index < line.textStart() || index >= line.textStart() + line.textLength()) return -1;
    return block.position() + index;
  }
  return -1;
}

bool transcriptView::linkMouseDown(int x, int y) {
  return myLinks.mouseDown(characterAt(QPoint(x, y)), x, y);
}

void transcriptView::mouseMoveEvent(QMouseEvent* event) {
  if (myLinks.pressed()) return event->accept();
  const bool overLink = myLinks.hitTest(characterAt(event->position().toPoint())) >= 0;
  viewport()->setCursor(overLink ? Qt::PointingHandCursor : Qt::IBeamCursor);
  editFieldUndoable::mouseMoveEvent(event);
}

void transcriptView::mouseReleaseEvent(QMouseEvent* event) {
  betaStuff::guarded([&] {
    if (!myLinks.pressed()) return editFieldUndoable::mouseReleaseEvent(event);
    event->accept();
    const QPoint at = event->position().toPoint();
    const auto release = myLinks.mouseUp(at.x(), at.y());
    if (!release) return;
    QTextCursor link(document());
    link.setPosition(release->link.start);
    link.setPosition(release->link.start + release->link.length, QTextCursor::KeepAnchor);
    setTextCursor(link);
    // The link's own text, as it came (the field shows marks for directional controls).
    if (release->open)
      stringUtilities::stringUtilitiesShowURL(slicedTextInserter::plainText(
          *document(), release->link.start, release->link.start + release->link.length));
  });
}

void transcriptView::keyPressEvent(QKeyEvent* event) {
  // Tab moves on to the next control; command keys are the menus' and the field's (Copy,
  // Select All). Nothing else moves, scrolls or types in the transcript.
  const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
  if (tab || (event->modifiers() & Qt::ControlModifier))
    return editFieldUndoable::keyPressEvent(event);
  event->accept();
}

void transcriptView::focusInEvent(QFocusEvent* event) {
  if (gotFocus) gotFocus();
  editFieldUndoable::focusInEvent(event);
}

void transcriptView::leaveEvent(QEvent* event) {
  viewport()->setCursor(Qt::IBeamCursor);
  editFieldUndoable::leaveEvent(event);
}

}  // namespace quillet
