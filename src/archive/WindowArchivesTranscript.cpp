// The archive window's transcript view and what takes text out of the archive: opening and
// closing a transcript, its header, the text of the selection, copy, print and save, and the
// events of the list and the view that lead there.
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLocale>
#include <QScrollBar>
#include <QTextEdit>

#include "archive/WindowArchives.h"
#include "archive/archiveHost.h"
#include "archive/findState.h"
#include "archive/lineFeedSource.h"
#include "core/SystemAlerts.h"
#include "core/TextAttributes.h"
#include "core/betaStuff.h"
#include "core/dateUtilities.h"
#include "core/fileUtilities.h"
#include "core/preferences.h"
#include "core/storedHash.h"
#include "core/textPump.h"
#include "core/ui/fileUtilitiesDialogs.h"
#include "core/ui/printingUtilities.h"
#include "core/ui/slicedTextInserter.h"
#include "core/ui/textStyling.h"
#include "messages/XJenvelopeDelivery.h"
#include "messages/XJmessage.h"
#include "widgets/bevelPopUp.h"
#include "widgets/messageList.h"
#include "widgets/messageListStuff.h"

namespace quillet {

namespace {
// Transcripts break their lines with a lone CR. Positions, headers and the clipboard all count on
// it, and only saving to a file turns it into LF.
const QChar kCR = QChar(13);

// May yield null when the preference holds no such style, so callers test the result before
// reading from it.
std::shared_ptr<TextAttributes> styleOf(preferences& prefs, const char* key) {
  return prefs.get(QString::fromLatin1(key)).as<TextAttributes>();
}
}  // namespace

// ---- opening and closing

bool WindowArchives::isMessageOpen() const { return inBox->isVisibleTo(this); }

// Toggles between list and view, with isMessageOpen as the only state. Opening returns before
// anything is hidden if no row is selected or the row has no id, so the list stays up in those
// cases.
void WindowArchives::cmdOpenClose(bool animate) {
  (void)animate;  // the zoom between row and view is left out: windows switch at once here
  host.resetIdle();
  if (!isMessageOpen()) {
    const int32_t first = message_lb->listIndex();
    if (first < 0) return;
    // With several rows selected, the view opens on the first. The others are dropped so that the
    // id read next belongs to that row alone.
    selectOnly(first);
    const QString id = message_lb->getSelectedMessageID();
    if (id.isEmpty()) return;
    message_lb->hide();
    inBox->show();
    open_but->setText(QStringLiteral("Close"));
    setEditFieldWithMessageText(*inBox, id, false, true);
    inBox->setFocus();
  } else {
    inBox->hide();
    message_lb->show();
    open_but->setText(QStringLiteral("Open"));
    message_lb->setFocus();
    enableInBoxButtons();
  }
}

void WindowArchives::selectOnly(int32_t row) {
  for (int32_t other = 0; other < message_lb->rowCount(); ++other)
    if (other != row && message_lb->selected(other)) message_lb->setSelected(other, false);
  message_lb->setSelected(row, true);
  // NoUpdate moves the current item without touching the selection just made, so keyboard movement
  // goes on from this row.
  if (auto* item = message_lb->topLevelItem(row))
    message_lb->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
}

// The result is true in each case. A missing message is reported through text, with type, sender
// and recipients left as the caller passed them, so callers show or save that sentence like a
// message's own text.
bool WindowArchives::getMessage(const QString& id, QString& type, QString& sender,
                                QString& recipients, QString& text, double& date,
                                bool* textLeftOut) {
  if (textLeftOut) *textLeftOut = false;
  betaStuff::guarded([&] {
    // Set before the lookup, so that a message that isn't there still gets a header with a usable
    // date.
    date = dateUtilities::nowTotalSeconds();
    bool leftOut = false;
    auto message = message_lb->getIDMessageHead(id, &leftOut);
    if (!message) {
      text = QStringLiteral("message ") + id + QStringLiteral(" isn't there!");
      return;
    }
    messageParts(*message, type, sender, recipients, text, date);
    // Passed on only after the parts have been read. Until then the caller's flag stays false,
    // which means that text is complete as it stands.
    if (textLeftOut) *textLeftOut = leftOut;
  });
  return true;
}

void WindowArchives::messageParts(XJmessage& message, QString& type, QString& sender,
                                  QString& recipients, QString& text, double& date) {
  date = message.get(QStringLiteral("date")).toDouble();
  sender = message.get(QStringLiteral("orig")).toString();
  recipients = message.getTo();
  if (recipients.isEmpty()) recipients = QStringLiteral("<unknown>");
  text = message.get(QStringLiteral("text")).toString();
  type = message.get(QStringLiteral("ZQtype")).toString();
}

// Type and sender are accepted but play no part in the header. An empty id gives no envelope,
// hence no notes and no delivery line.
QString WindowArchives::makeMessageHeader(const QString& id, const QString&, const QString&,
                                          const QString& recipients, double date, bool shortDate) {
  QString header;
  betaStuff::guarded([&] {
    QString notes, delivery;
    // The pointer returned by getIDenvelope is a temporary that lasts until this call ends, so
    // headerLines must copy strings out of the envelope and not keep its address.
    headerLines(id.isEmpty() ? nullptr : message_lb->getIDenvelope(id).get(), notes, delivery);
    header = headerText(QLocale::system(), recipients, date, shortDate, notes, delivery);
  });
  return header;
}

// Notes are stored as the envelope's subject, the same field that message_lb_CellAction writes.
// Delivery is filled only for an XJenvelopeDelivery; otherwise both strings keep what they held.
void WindowArchives::headerLines(XJenvelope* envelope, QString& notes, QString& delivery) {
  if (!envelope) return;
  notes = envelope->subject;
  if (auto* sent = dynamic_cast<XJenvelopeDelivery*>(envelope))
    delivery = sent->getDeliveryStatusAsString();
}

QString WindowArchives::headerText(const QLocale& locale, const QString& recipients, double date,
                                   bool shortDate, const QString& notes, const QString& delivery) {
  const QDateTime when = dateUtilities::totalSecondsToDateTime(date);
  return QStringLiteral("Archived on ") + locale.toString(when.time(), QLocale::LongFormat) +
         headerAfterTime(locale, recipients, date, shortDate, notes, delivery);
}

// For recipients "a;b" and notes "x" this gives a space, the date, CR, "To: a;b", CR, "Notes:  x",
// CR, then the delivery text. A single recipient, having no semicolon, gets no To line.
QString WindowArchives::headerAfterTime(const QLocale& locale, const QString& recipients,
                                        double date, bool shortDate, const QString& notes,
                                        const QString& delivery) {
  const QDateTime when = dateUtilities::totalSecondsToDateTime(date);
  QString header = QLatin1Char(' ') + locale.toString(when.date(), shortDate ? QLocale::ShortFormat
                                                                             : QLocale::LongFormat);
  if (recipients.contains(u';')) {
    if (!header.endsWith(kCR)) header += kCR;
    header += QStringLiteral("To: ") + recipients;
  }
  header += kCR;
  if (!notes.isEmpty()) header += QStringLiteral("Notes:  ") + notes + kCR;
  return header + delivery;
}

// Shows a message by one of two routes. A text that came with the message is queued whole; one
// that was left out is queued as a source, from which takeStretch later picks the part to show. A
// negative around asks for the end of the text, any other value for the part near that message
// position.
void WindowArchives::setEditFieldWithMessageText(QTextEdit& field, const QString& id, bool append,
                                                 bool styled, qsizetype around) {
  URLpos.clear();
  field.setTextColor(Qt::black);
  if (!append) {
    // Slices still waiting from the previous message have to go before the field is cleared, or
    // they would land in the new transcript.
    inBoxInserter->cancel();
    field.clear();
  }
  hitStart = hitLength = -1;
  QString type, sender, recipients, text;
  double date = 0;
  bool leftOut = false;
  getMessage(id, type, sender, recipients, text, date, &leftOut);
  std::shared_ptr<textSource> reader;
  if (leftOut) {
    QString why;
    reader = message_lb->getIDTextReader(id, &why);
    if (!reader) {
      // With no reader there is nothing to stretch over, so the reason becomes the body and takes
      // the route for complete texts.
      leftOut = false;
      text = QStringLiteral("message ") + id + QStringLiteral(" could not be read: ") + why;
    }
  }
  const QString header = makeMessageHeader(id, type, sender, recipients, date, false);
  QTextCharFormat plain;
  plain.setForeground(Qt::black);
  QTextCharFormat headerFormat = plain;
  std::shared_ptr<const TextAttributes> links;
  if (styled) {
    if (auto headerStyle = styleOf(prefs, "styleHeader")) {
      const color c = headerStyle->theColor;
      headerFormat.setForeground(QColor(c.r, c.g, c.b));
    }
    links = styleOf(prefs, "styleWebLink");
  }
  // inBoxPlaces must be given the same strings in the same order as the field, since positions are
  // mapped through it. The header is added here, the body below or, for a stretch, in takeStretch.
  if (!append) inBoxPlaces = {};
  inBoxPlaces.add(header);
  stretch = {};
  stretch.id = id;
  if (!leftOut) {
    // Peer text goes in as plain text, whatever it holds, by slices (slicedTextInserter).
    const QString body = kCR + text;
    inBoxPlaces.add(body);
    inBoxInserter->append({{header, headerFormat, links}, {body, plain, links}});
  } else {
    // A stretch: the text before it is read and let go on turns of the loop (takeStretch), which
    // puts the note before it once it knows whether anything was left out.
    stretch.partial = true;
    stretch.headerLength = header.size();
    // Turns a message position into an offset in the text, then backs off to leave some context.
    // With a header of 40, around 10041 is text offset 10000, less kBeforeHit.
    const qsizetype before = around - (header.size() + 1) - kBeforeHit;
    // Here -1 means the end of the text, so a hit near the start must not yield a negative number.
    // A value of 1 also becomes 0, because takeStretch doesn't skip a single character.
    stretch.wantFrom = around < 0 ? -1 : before > 1 ? before : 0;
    slicedTextInserter::run body{QString(), plain, links};
    body.source = std::move(reader);
    inBoxInserter->append({{header, headerFormat, links}, body});
  }
  QTextCursor top(field.document());
  field.setTextCursor(top);
  field.verticalScrollBar()->setValue(0);
}

// Works in turns, keeping its progress in stretch and stretchText. While it is still looking for
// the part to show, it returns from plus the raw characters read in this turn. When the part is
// ready, it puts the text in front and returns 0, the place to start inserting. A run without a
// source passes through unchanged.
qsizetype WindowArchives::takeStretch(slicedTextInserter::run& front, qsizetype from) {
  if (!front.source || !stretch.partial) return from;
  textSource& source = *front.source;
  const qsizetype readBefore = stretch.rawRead;
  // A stored text's length is not known without reading all of it: the end is what is left in
  // the last shownLimit characters read, and the start of a stretch is counted as it is read.
  // Breaks are counted as Find counts them, each CR LF one.
  const auto read = [&](qsizetype most) {
    // Requests stay at 2 or more throughout, which leaves room for a CR LF or a surrogate pair:
    // skipping ends with 1 to go, and filling ends one short of shownLimit.
    QString piece = source.next(std::max<qsizetype>(most, 2));
    // Counted before CR LF is folded, while omitted and length count folded text. For "a", CR LF,
    // "b" rawRead grows by 4 but the piece is 3 long, so the two counts must not be mixed.
    stretch.rawRead += piece.size();
    if (piece.contains(QChar(10))) piece.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    return piece;
  };
  if (stretch.wantFrom < 0) {
    // An empty piece means that the source has ended. Control then drops past the branches to the
    // shared code that finishes the text.
    QString piece = read(kSkippedAtOnce);
    if (!piece.isEmpty()) {
      stretchText += piece;
      if (stretchText.size() > shownLimit) {
        // Keeps a sliding tail. If the limit were 100 and 130 characters were held, the first 30
        // would go and omitted would grow by 30.
        qsizetype cut = stretchText.size() - shownLimit;
        // A cut between the halves of a surrogate pair would leave a broken character at the
        // start, so the second half goes too.
        if (stretchText[cut].isLowSurrogate()) ++cut;
        stretch.omitted += cut;
        stretchText.remove(0, cut);
      }
      return from + stretch.rawRead - readBefore;
    }
  } else if (const qsizetype toSkip = stretch.wantFrom - stretch.omitted; toSkip > 1) {
    const QString piece = read(std::min(toSkip, kSkippedAtOnce));
    if (!piece.isEmpty()) {
      stretch.omitted += piece.size();
      return from + stretch.rawRead - readBefore;
    }
  } else {
    // The stretch itself, then a look past it, which is let go.
    for (QString piece = read(shownLimit - stretchText.size()); !piece.isEmpty();
         piece = read(shownLimit - stretchText.size())) {
      stretchText += piece;
      if (stretchText.size() >= shownLimit - 1) break;
    }
  }
  QString text = std::exchange(stretchText, QString());
  // Asked only for a stretch from a given place, since the other route has already read to the
  // end. The characters read here serve only to show that more follows.
  bool more = stretch.wantFrom >= 0 && !source.next(2).isEmpty();
  // Within kShownLines lines: the last of them for the end, else the first.
  const auto isBreak = [](QChar c) { return c == u'\r' || c == u'\n'; };
  qsizetype lines = 0;
  for (const QChar c : std::as_const(text)) lines += isBreak(c) ? 1 : 0;
  if (lines > kShownLines) {
    if (stretch.wantFrom < 0) {
      qsizetype at = 0;
      // With 5 breaks and a limit of 3, skip starts at 2 and the loop stops just past the second
      // break, leaving the last 3 breaks. What is removed is added to omitted, or later positions
      // would be off.
      for (qsizetype skip = lines - kShownLines; skip > 0; ++at)
        if (isBreak(text[at])) --skip;
      stretch.omitted += at;
      text.remove(0, at);
    } else {
      qsizetype at = 0;
      // Stops on the break that ends the last line allowed. With a limit of 3, the cut falls at
      // the third break and takes that break away too.
      for (qsizetype keep = kShownLines; at < text.size(); ++at)
        if (isBreak(text[at]) && --keep == 0) break;
      text.truncate(at);
      more = true;
    }
  }
  // Measured before the notes are added, so it covers message text alone. The position methods use
  // it as the limit of what can be mapped, and a value below 0 tells them that the stretch isn't
  // ready.
  stretch.length = text.size();
  stretch.cutShort = more;
  QString note = kCR;
  if (stretch.omitted > 0)
    note += QStringLiteral(
                "[The start of this transcript is not shown: it is too long to show "
                "whole. Save As and Find take all of it.]") +
            kCR;
  // Includes the leading CR, so it is 1 when nothing was omitted, and the view's positions then
  // equal the message's.
  stretch.noteLength = note.size();
  text.prepend(note);
  if (more)
    text += kCR + QStringLiteral(
                      "[The rest of this transcript is not shown. Save As and Find take "
                      "all of it.]");
  inBoxPlaces.add(text);
  if (const QString failure = source.failure(); !failure.isEmpty())
    text += kCR + QStringLiteral("[Part of this transcript could not be read: ") + failure + u']';
  front.text = std::move(text);
  // Dropping the source marks the run as ordinary text: the next call returns at the first test.
  front.source.reset();
  return 0;
}

// Maps a position in the whole message to one in the field, or -1 if it isn't shown. With a header
// of 40, 1000 omitted and a note of 120, position 1541 is 500 into the stretch and maps through
// 660. The position just after the last shown character is allowed.
int WindowArchives::viewPosition(qsizetype at) const {
  const qsizetype bodyStart = stretch.headerLength + 1;
  if (!stretch.partial || at < bodyStart) return inBoxPlaces.fieldPosition(static_cast<int>(at));
  const qsizetype inStretch = at - bodyStart - stretch.omitted;
  if (stretch.length < 0 || inStretch < 0 || inStretch > stretch.length) return -1;
  return inBoxPlaces.fieldPosition(
      static_cast<int>(stretch.headerLength + stretch.noteLength + inStretch));
}

// The same arithmetic as viewPosition, but for the end of a range, which inBoxPlaces resolves
// through fieldEnd.
int WindowArchives::viewEnd(qsizetype at) const {
  const qsizetype bodyStart = stretch.headerLength + 1;
  if (!stretch.partial || at < bodyStart) return inBoxPlaces.fieldEnd(static_cast<int>(at));
  const qsizetype inStretch = at - bodyStart - stretch.omitted;
  if (stretch.length < 0 || inStretch < 0 || inStretch > stretch.length) return -1;
  return inBoxPlaces.fieldEnd(
      static_cast<int>(stretch.headerLength + stretch.noteLength + inStretch));
}

// The way back from viewPosition: shown position 660 in its example gives 1541 again. Positions
// inside the notes have no place in the message, so they are clamped to the nearer end of the
// stretch.
qsizetype WindowArchives::messagePosition(int position) const {
  const qsizetype shown = inBoxPlaces.textPosition(position);
  if (!stretch.partial || shown <= stretch.headerLength) return shown;
  const qsizetype inStretch = shown - stretch.headerLength - stretch.noteLength;
  return stretch.headerLength + 1 + stretch.omitted +
         std::clamp<qsizetype>(inStretch, 0, std::max<qsizetype>(stretch.length, 0));
}

// While text is still being inserted the answer is no, even for a range that will be shown,
// because the places in the field aren't settled yet.
bool WindowArchives::viewShows(const QString& id, qsizetype at, qsizetype length) const {
  if (!isMessageOpen() || inBoxInserter->pending() || stretch.id != id) return false;
  return viewPosition(at) >= 0 && viewEnd(at + length) >= 0;
}

void WindowArchives::whenMessageShown(std::function<void()> then) {
  inBoxInserter->whenDone(std::move(then));
}

// Adds what the inserter still holds, so that copying out a transcript that is only partly
// inserted gives all of it.
QString WindowArchives::shownMessageText() const {
  return slicedTextInserter::plainText(*inBox->document()) + inBoxInserter->pendingText();
}

// Gives the text for print and save. A complete open message is taken from the view, a stretch is
// read again from the store so that the omitted parts are included, and with the list showing, the
// selected rows are joined in list order.
std::unique_ptr<textSource> WindowArchives::selectedItemsReader() {
  auto all = std::make_unique<joinedSource>();
  betaStuff::guarded([&] {
    // The message's text, whole, as the store holds it.
    const auto addText = [&](const QString& id, const QString& text, bool leftOut) {
      if (!leftOut) return all->add(text);
      QString why;
      if (auto reader = message_lb->getIDTextReader(id, &why)) return all->add(std::move(reader));
      // A text that can't be opened leaves a sentence in its place, so the other selected messages
      // still come out.
      all->add(QStringLiteral("message ") + id + QStringLiteral(" could not be read: ") + why);
    };
    if (isMessageOpen()) {
      if (!stretch.partial) return all->add(shownMessageText());
      QString type, sender, recipients, text;
      double date = 0;
      bool leftOut = false;
      getMessage(stretch.id, type, sender, recipients, text, date, &leftOut);
      all->add(makeMessageHeader(stretch.id, type, sender, recipients, date, false) + kCR);
      return addText(stretch.id, text, leftOut);
    }
    // Counting down ends the walk at the last selected row and tells which message is last: for 3
    // selected, the blank lines go after the first and second only.
    int32_t remaining = message_lb->selCount();
    for (int32_t row = message_lb->listIndex();
         remaining > 0 && row >= 0 && row < message_lb->rowCount(); ++row) {
      if (!message_lb->selected(row)) continue;
      const QString id = message_lb->getRowMessageID(row);
      QString type, sender, recipients, text;
      double date = 0;
      bool leftOut = false;
      getMessage(id, type, sender, recipients, text, date, &leftOut);
      all->add(makeMessageHeader(id, type, sender, recipients, date, false) + kCR + kCR);
      addText(id, text, leftOut);
      if (remaining > 1) all->add(QString(2, kCR));
      --remaining;
    }
  });
  return all;
}

// ---- copy, print and save

bool WindowArchives::_editCopy_Action() {
  // False means that the copy was not done here, as also when the focus is not in a text field.
  if (copyWithStyle) return false;
  auto* field = qobject_cast<QTextEdit*>(focusWidget());
  if (!field) return false;
  // The text as it came: a long line shown in several blocks, and the directional controls shown
  // as marks, give it back.
  const QTextCursor selection = field->textCursor();
  QApplication::clipboard()->setText(slicedTextInserter::plainText(*field->document(),
                                                                   selection.selectionStart(),
                                                                   selection.selectionEnd())
                                         .replace(QLatin1Char('\n'), kCR));
  return true;
}

void WindowArchives::cmdPrint() {
  host.resetIdle();
  std::unique_ptr<textSource> reader = selectedItemsReader();
  // Print lays its text out whole: it reads no more than it may print (a stored text's length
  // is not known until it is all read).
  QString text;
  // Stops at the first piece that passes printLimit, so an enormous transcript costs little more
  // than the limit in memory.
  for (QString piece = reader->next(textPump::kPieceChars); !piece.isEmpty();
       piece = reader->next(textPump::kPieceChars)) {
    text += piece;
    if (text.size() > printLimit) break;
  }
  reader.reset();
  if (text.size() > printLimit) {
    text.clear();
    // In place of printing part of the text, the refusal is handed cmdSaveAs, which has no such
    // limit.
    printingUtilities::printUtilsRefuseLongText(-1, printLimit, [this] { cmdSaveAs(); });
    return;
  }
  QTextEdit scrap;
  scrap.setPlainText(slicedTextInserter::withControlsShown(text));
  text.clear();
  if (auto body = styleOf(prefs, "stylePrintBody")) textStyling::setEditFieldStyle(*body, scrap);
  const QString pageSetup = prefs.get(QStringLiteral("pageSetup")).toString();
  // Only $0 is filled in here; $1 to $3 go on to the print function as they are.
  QString header = QStringLiteral("Printed for $0 on $1 $2,  Page: $3");
  header.replace(QStringLiteral("$0"), host.userName());
  // Kept in a local because print gets a bare pointer, which must stay valid during the call. It
  // is null when no style is set.
  const auto headerStyle = styleOf(prefs, "stylePrintHeader");
  const auto print = printField ? printField : printingUtilities::printUtilsPrintEditField;
  print(&scrap, pageSetup, header, headerStyle.get(), printingUtilities::alignRight);
}

void WindowArchives::cmdSaveAs() {
  host.resetIdle();
  const QString path =
      askSaveFile ? askSaveFile()
                  : fileUtilities::fileUtilsAskSaveFile(QString(), QStringLiteral("mailastext"));
  // An empty path means that no file was chosen. The reader is made only after this, so giving up
  // reads nothing from the store.
  if (path.isEmpty()) return;
  // A text file of this system, written a piece at a time: the transcript's CR line breaks
  // become LF.
  const int number = ++savesMade;
  auto pump = fileUtilities::fileUtilsSaveTextStreamed(
      path, std::make_unique<lineFeedSource>(selectedItemsReader()),
      [this, number](const QString& writeFailure, const QString& readFailure) {
        // Speaks up only when the file was written but the source failed, as the file then looks
        // complete and isn't.
        if (writeFailure.isEmpty() && !readFailure.isEmpty())
          SystemAlerts::SystemAlert(SystemAlerts::cautionAlert,
                                    QStringLiteral("The transcript could not be saved whole."),
                                    readFailure);
        // Last: the pump that calls this goes with it.
        saves.erase(number);
      });
  // The pump outlives this method, so saves owns it until its callback erases it.
  if (pump) saves[number] = std::move(pump);
}

// ---- the list's events

void WindowArchives::message_lb_Change() {
  enableInBoxButtons();
  // hasEnc is asked only when a single row is selected, when listIndex can only mean that row.
  const bool hide = message_lb->selCount() == 1 && message_lb->hasEnc(message_lb->listIndex());
  messageCount_txt->setVisible(!hide);
}

bool WindowArchives::message_lb_CellClick(int32_t row, int32_t column, bool contextual) {
  if (!contextual || message_lb->rowCount() == 0) return false;
  // A click inside the selection keeps it, so the menu acts on all selected rows; a click outside
  // moves the selection to that row first.
  if (!message_lb->selected(row)) selectOnly(row);
  cmd_cm.RemoveAll();
  const bool rows = message_lb->selCount() > 0;
  QStringList items;
  if (column == 0 && rows) {
    items = {QStringLiteral("Unread"), QStringLiteral("*"),       QStringLiteral("!"),
             QStringLiteral("Read"),   QStringLiteral("Checked"), QStringLiteral("?"),
             QStringLiteral("Replied")};
  } else {
    // The delete item takes its label from the button, so cmd_cm_Action has to know each wording
    // the button can have.
    if (rows) items = {QStringLiteral("Open"), QStringLiteral("Print"), delete_but->text()};
    items << QStringLiteral("Find");
  }
  for (const QString& text : items) cmd_cm.Items.push_back(std::make_shared<ConItem>(text));
  const QPoint at = QCursor::pos();
  HCMenu* chosen =
      presenter ? cmd_cm.Open(at.x(), at.y(), *presenter) : cmd_cm.Open(at.x(), at.y(), this);
  // The index is checked at both ends because a menu may close without a choice.
  if (chosen && chosen->SelectedItem >= 0 &&
      chosen->SelectedItem < static_cast<int32_t>(chosen->Items.size()))
    cmd_cm_Action(chosen->Items[static_cast<size_t>(chosen->SelectedItem)]->Text);
  return true;
}

// Items are told apart by their label, so a label changed in message_lb_CellClick must be changed
// here too. What is not a command is tried as a status, and an unknown label does nothing.
void WindowArchives::cmd_cm_Action(const QString& item) {
  if (item == QLatin1String("Open")) return cmdOpenClose(true);
  if (item == QLatin1String("Print")) return cmdPrint();
  if (item == QLatin1String("Delete") || item == QLatin1String("Trash")) return cmdDelete();
  if (item == QLatin1String("Find")) return cmdFind();
  const QString status = contextualMenuItemToStatusID(item);
  if (!status.isEmpty()) cmdSetMessagesStatus(status);
}

// Only the notes column is stored. The edited text goes into the envelope first and the envelope
// then into the store, so later headers show the new notes.
void WindowArchives::message_lb_CellAction(int32_t row, int32_t column) {
  if (column != messageListStuff::kColNotes) return;
  const QString id = message_lb->getRowMessageID(row);
  auto envelope = message_lb->getIDenvelope(id);
  if (!envelope || !message_lb->messenger) return;
  envelope->subject = message_lb->cell(row, column);
  message_lb->messenger->envelopeStore().set(
      id, variant(std::static_pointer_cast<Serializable>(envelope)));
}

bool WindowArchives::message_lb_HeaderPressed(int32_t) {
  if (!myState || initializingWinStates || settingHeadingIndex || message_lb->sorting) return false;
  // Raised around recordState so that a header event arriving during it is turned away by the test
  // above.
  settingHeadingIndex = true;
  // The list sorts itself on the click; the window only records its place.
  recordState();
  settingHeadingIndex = false;
  return true;
}

bool WindowArchives::message_lb_KeyDown(int key, Qt::KeyboardModifiers modifiers) {
  const bool command = modifiers & Qt::ControlModifier;
  if (((key == Qt::Key_Return || key == Qt::Key_Enter) && !command) ||
      (key == Qt::Key_O && command)) {
    cmdOpenClose(true);
    return true;
  }
  // Both keys that erase delete here, as on keyboards that have only one of them.
  if ((key == Qt::Key_Backspace || key == Qt::Key_Delete) && !command) {
    cmdDelete();
    return true;
  }
  return false;
}

// True is returned on each path, so keys with no meaning here count as handled too.
bool WindowArchives::inBox_KeyDown(int key, Qt::KeyboardModifiers modifiers) {
  const bool command = modifiers & Qt::ControlModifier;
  if (((key == Qt::Key_Return || key == Qt::Key_Enter) && !command) ||
      (key == Qt::Key_O && command)) {
    cmdOpenClose(true);
    return true;
  }
  int32_t step = 0;
  if (key == Qt::Key_Right || key == Qt::Key_Down) step = 1;
  if (key == Qt::Key_Left || key == Qt::Key_Up) step = -1;
  if (step == 0) return true;
  const int32_t next = message_lb->listIndex() + step;
  // No wrapping round: with 10 rows and row 9 showing, Down gives 10, which beeps and leaves the
  // view as it is.
  if (message_lb->listIndex() < 0 || next < 0 || next >= message_lb->rowCount()) {
    beep();
    return true;
  }
  // The row must be selected first, as showSelectedInView takes its message from the selection.
  selectOnly(next);
  message_lb->updateMessageCountText();
  showSelectedInView();
  return true;
}

void WindowArchives::showSelectedInView() {
  setEditFieldWithMessageText(*inBox, message_lb->getSelectedMessageID(), false, true);
  // Acts on the selection, which by now is the row just shown.
  cmdSetMessagesStatus(QStringLiteral("6"));
}

}  // namespace quillet
