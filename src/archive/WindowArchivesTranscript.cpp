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
#include "core/TextAttributes.h"
#include "core/betaStuff.h"
#include "core/dateUtilities.h"
#include "core/fileUtilities.h"
#include "core/preferences.h"
#include "core/storedHash.h"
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
const QChar kCR = QChar(13);

std::shared_ptr<TextAttributes> styleOf(preferences& prefs, const char* key) {
  return prefs.get(QString::fromLatin1(key)).as<TextAttributes>();
}
}  // namespace

// ---- opening and closing

bool WindowArchives::isMessageOpen() const { return inBox->isVisibleTo(this); }

void WindowArchives::cmdOpenClose(bool animate) {
  (void)animate;  // the zoom between row and view is left out: windows switch at once here
  host.resetIdle();
  if (!isMessageOpen()) {
    const int32_t first = message_lb->listIndex();
    if (first < 0) return;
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
  if (auto* item = message_lb->topLevelItem(row))
    message_lb->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
}

bool WindowArchives::getMessage(const QString& id, QString& type, QString& sender,
                                QString& recipients, QString& text, double& date) {
  betaStuff::guarded([&] {
    date = dateUtilities::nowTotalSeconds();
    auto message = message_lb->getIDMessage(id);
    if (!message) {
      text = QStringLiteral("message ") + id + QStringLiteral(" isn't there!");
      return;
    }
    messageParts(*message, type, sender, recipients, text, date);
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

QString WindowArchives::makeMessageHeader(const QString& id, const QString&, const QString&,
                                          const QString& recipients, double date, bool shortDate) {
  QString header;
  betaStuff::guarded([&] {
    QString notes, delivery;
    headerLines(id.isEmpty() ? nullptr : message_lb->getIDenvelope(id).get(), notes, delivery);
    header = headerText(QLocale::system(), recipients, date, shortDate, notes, delivery);
  });
  return header;
}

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

void WindowArchives::setEditFieldWithMessageText(QTextEdit& field, const QString& id, bool append,
                                                 bool styled) {
  URLpos.clear();
  field.setTextColor(Qt::black);
  if (!append) {
    inBoxInserter->cancel();
    field.clear();
  }
  QString type, sender, recipients, text;
  double date = 0;
  getMessage(id, type, sender, recipients, text, date);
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
  // Peer text goes in as plain text, whatever it holds, by slices (slicedTextInserter).
  const QString body = kCR + text;
  if (!append) inBoxPlaces = {};
  inBoxPlaces.add(header);
  inBoxPlaces.add(body);
  inBoxInserter->append({{header, headerFormat, links}, {body, plain, links}});
  QTextCursor top(field.document());
  field.setTextCursor(top);
  field.verticalScrollBar()->setValue(0);
}

void WindowArchives::whenMessageShown(std::function<void()> then) {
  inBoxInserter->whenDone(std::move(then));
}

QString WindowArchives::shownMessageText() const {
  return slicedTextInserter::plainText(*inBox->document()) + inBoxInserter->pendingText();
}

QString WindowArchives::getSelectedInboxItemsText() {
  QString result;
  betaStuff::guarded([&] {
    if (isMessageOpen()) {
      result = shownMessageText();
      return;
    }
    int32_t remaining = message_lb->selCount();
    for (int32_t row = message_lb->listIndex();
         remaining > 0 && row >= 0 && row < message_lb->rowCount(); ++row) {
      if (!message_lb->selected(row)) continue;
      const QString id = message_lb->getRowMessageID(row);
      QString type, sender, recipients, text;
      double date = 0;
      getMessage(id, type, sender, recipients, text, date);
      result += makeMessageHeader(id, type, sender, recipients, date, false) + kCR + kCR + text;
      if (remaining > 1) result += QString(2, kCR);
      --remaining;
    }
  });
  return result;
}

// ---- copy, print and save

bool WindowArchives::_editCopy_Action() {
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
  QTextEdit scrap;
  scrap.setPlainText(slicedTextInserter::withControlsShown(getSelectedInboxItemsText()));
  if (auto body = styleOf(prefs, "stylePrintBody")) textStyling::setEditFieldStyle(*body, scrap);
  const QString pageSetup = prefs.get(QStringLiteral("pageSetup")).toString();
  QString header = QStringLiteral("Printed for $0 on $1 $2,  Page: $3");
  header.replace(QStringLiteral("$0"), host.userName());
  const auto headerStyle = styleOf(prefs, "stylePrintHeader");
  const auto print = printField ? printField : printingUtilities::printUtilsPrintEditField;
  print(&scrap, pageSetup, header, headerStyle.get(), printingUtilities::alignRight);
}

void WindowArchives::cmdSaveAs() {
  host.resetIdle();
  // A text file of this system: the transcript's CR line breaks become LF.
  QString text = getSelectedInboxItemsText();
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(kCR, QChar(10));
  if (saveText) {
    saveText(text);
  } else {
    fileUtilities::fileUtilsSaveTextAs(QString(), text, QStringLiteral("mailastext"));
  }
}

// ---- the list's events

void WindowArchives::message_lb_Change() {
  enableInBoxButtons();
  const bool hide = message_lb->selCount() == 1 && message_lb->hasEnc(message_lb->listIndex());
  messageCount_txt->setVisible(!hide);
}

bool WindowArchives::message_lb_CellClick(int32_t row, int32_t column, bool contextual) {
  if (!contextual || message_lb->rowCount() == 0) return false;
  if (!message_lb->selected(row)) selectOnly(row);
  cmd_cm.RemoveAll();
  const bool rows = message_lb->selCount() > 0;
  QStringList items;
  if (column == 0 && rows) {
    items = {QStringLiteral("Unread"), QStringLiteral("*"),       QStringLiteral("!"),
             QStringLiteral("Read"),   QStringLiteral("Checked"), QStringLiteral("?"),
             QStringLiteral("Replied")};
  } else {
    if (rows) items = {QStringLiteral("Open"), QStringLiteral("Print"), delete_but->text()};
    items << QStringLiteral("Find");
  }
  for (const QString& text : items) cmd_cm.Items.push_back(std::make_shared<ConItem>(text));
  const QPoint at = QCursor::pos();
  HCMenu* chosen =
      presenter ? cmd_cm.Open(at.x(), at.y(), *presenter) : cmd_cm.Open(at.x(), at.y(), this);
  if (chosen && chosen->SelectedItem >= 0 &&
      chosen->SelectedItem < static_cast<int32_t>(chosen->Items.size()))
    cmd_cm_Action(chosen->Items[static_cast<size_t>(chosen->SelectedItem)]->Text);
  return true;
}

void WindowArchives::cmd_cm_Action(const QString& item) {
  if (item == QLatin1String("Open")) return cmdOpenClose(true);
  if (item == QLatin1String("Print")) return cmdPrint();
  if (item == QLatin1String("Delete") || item == QLatin1String("Trash")) return cmdDelete();
  if (item == QLatin1String("Find")) return cmdFind();
  const QString status = contextualMenuItemToStatusID(item);
  if (!status.isEmpty()) cmdSetMessagesStatus(status);
}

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
  if (message_lb->listIndex() < 0 || next < 0 || next >= message_lb->rowCount()) {
    beep();
    return true;
  }
  selectOnly(next);
  message_lb->updateMessageCountText();
  showSelectedInView();
  return true;
}

void WindowArchives::showSelectedInView() {
  setEditFieldWithMessageText(*inBox, message_lb->getSelectedMessageID(), false, true);
  cmdSetMessagesStatus(QStringLiteral("6"));
}

}  // namespace quillet
