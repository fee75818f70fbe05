#include "alerts/incomingAlertWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QShortcut>
#include <QTextCursor>
#include <algorithm>
#include <cmath>

#include "alerts/alertHost.h"
#include "alerts/alertWinState.h"
#include "alerts/fieldLinks.h"
#include "core/TextAttributes.h"
#include "core/appContext.h"
#include "core/betaStuff.h"
#include "core/dateUtilities.h"
#include "core/logger.h"
#include "core/preferences.h"
#include "core/preferencesOrdered.h"
#include "core/stringUtilities.h"
#include "core/textSource.h"
#include "core/ui/slicedTextInserter.h"
#include "editing/editFieldUndoable.h"
#include "messages/XJenvelopeStuff.h"
#include "messages/XJmessage.h"
#include "widgets/YVbuttonGroup.h"
#include "widgets/anchorLayout.h"

namespace quillet {

namespace {

std::vector<incomingAlertWindow*>& zOrder() {
  static std::vector<incomingAlertWindow*> windows;
  return windows;
}

// Peer text keeps the line ends it came with; the field shows each of CR LF, CR and LF as one.
QString shownText(QString text) {
  // Most texts have no CR: they are shared, not copied (a text may be megabytes long).
  if (!text.contains(u'\r')) return text;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

QString withoutSubject(QString text) {
  XJenvelopeStuff::envelopeRemoveSubjectPrefix(text);
  return text;
}

// The moment a peer's date names, as a local date and time; a date that is no number of total
// seconds within the years 1904 to 9999 shows as now.
QDateTime peerMoment(const QString& date) {
  // The whole text is the number: "1e300" is no date of 1904.
  bool number = false;
  const double seconds = date.trimmed().toDouble(&number);
  static const double last = dateUtilities::dateTimeToTotalSeconds(
      QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC));
  const bool usable = number && std::isfinite(seconds) && seconds > 0 && seconds <= last;
  return (usable ? dateUtilities::totalSecondsToDateTime(seconds) : QDateTime::currentDateTimeUtc())
      .toLocalTime();
}

void replaceFirst(QString& text, const QString& what, const QString& with) {
  const qsizetype at = text.indexOf(what);
  if (at >= 0) text.replace(at, what.size(), with);
}

QPushButton* pushButton(const QString& caption, const char* name, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoDefault(false);
  b->setDefault(false);
  return b;
}

}  // namespace

std::shared_ptr<incomingAlertWindow> incomingAlertWindow::make(XJmessage& message,
                                                               alertHost& host) {
  auto* window = new incomingAlertWindow(message, host);
  return std::shared_ptr<incomingAlertWindow>(window,
                                              [](incomingAlertWindow* w) { w->deleteLater(); });
}

std::vector<WindowAlert*> incomingAlertWindow::openWindowsFrontToBack() {
  std::vector<WindowAlert*> open;
  for (incomingAlertWindow* w : zOrder())
    if (!w->closedOnce) open.push_back(w);
  return open;
}

incomingAlertWindow::incomingAlertWindow(XJmessage& original, alertHost& theHost)
    : winStateWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                  Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint),
      host(theHost),
      message(original.cloneMessage()),
      laterTexts(theHost.conversationFile()) {
  // It comes up beside what the person is doing without taking the keyboard from it; the
  // application's attention request says it is there.
  setAttribute(Qt::WA_ShowWithoutActivating);
  laterTexts.memoryLimit = kLaterInMemory;
  // Text answered "+" stays on the disk until what it is handed to has it: the transcript's
  // reader keeps the file when the window goes.
  laterTexts.readersHoldFile = true;
  laterTexts.trouble = [](const QString& failure) {
    if (auto* log = theApp().theLog)
      log->log(3, QStringLiteral("alert"),
               failure + QStringLiteral("; the alert window keeps its conversation in memory"));
  };
  betaStuff::guarded([&] {
    myMessageID = message->get("id").toString();
    myFrom = message->get("orig").toString();
    kept = textSource::utf8Length(message->get("text").toString());
    idList.append(myMessageID);
    buildControls();
    attachment->setVisible(message->hasAttachments());
    buttonEnabled();
    save_chk->setChecked(host.mainSettings().get("saveZibBacks").toBool());
    attachment->setPixmap(host.picture(QStringLiteral("clip")));
    // The design's size, grown as this platform's fonts and style need, before the row takes
    // its room from the message field.
    ensurePolished();
    if (auto* layout = anchorLayout::of(Message)) {
      resize(layout->grown(QSize(designWidth, designHeight)));
      setMinimumSize(layout->grown(QSize(360, 120)));
      layout->activate();
    }
    ZBsetupButtons();
    if (preferences* states = host.windowStates())
      Constructor(*states, QStringLiteral("passwordAlerts"));
    setTitle(message->get("date").toString());
    showText(shownText(withoutSubject(message->get("text").toString())), true);
  });
  zOrder().insert(zOrder().begin(), this);
}

incomingAlertWindow::~incomingAlertWindow() {
  YVb.reset();
  auto& windows = zOrder();
  windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
}

void incomingAlertWindow::buildControls() {
  QFont font = this->font();
  font.setPointSize(12);
  setFont(font);

  Message = new editFieldUndoable(this);
  Message->setObjectName(QStringLiteral("Message"));
  inserter = new slicedTextInserter(*Message);
  inserter->letReadsGoFirst = true;
  inserter->linksFound = [this](const QList<int32_t>& found) { URLpos.append(found); };
  Message->setMultiLine(true);
  Message->setReadOnlyField(true);
  Message->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Message->viewport()->installEventFilter(this);
  Message->viewport()->setMouseTracking(true);
  Message->viewport()->setCursor(Qt::IBeamCursor);

  ignore_but = pushButton(QStringLiteral("Ignore"), "ignore_but", this);
  open_but = pushButton(QStringLiteral("Answer"), "open_but", this);
  save_chk = new QCheckBox(QStringLiteral("Record in transcript"), this);
  save_chk->setObjectName(QStringLiteral("save_chk"));
  attachment = new QLabel(this);
  attachment->setObjectName(QStringLiteral("attachment"));
  attachment->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  attachment->installEventFilter(this);
  attachment->setVisible(false);
  ZBbuttonsSeparator = new QFrame(this);
  ZBbuttonsSeparator->setObjectName(QStringLiteral("ZBbuttonsSeparator"));
  ZBbuttonsSeparator->setFrameShape(QFrame::HLine);
  ZBbuttonsSeparator->setFrameShadow(QFrame::Sunken);
  ZB_but = pushButton(QStringLiteral("ZB"), "ZB_but", this);
  QFont small = font;
  small.setPointSize(11);
  ZB_but->setFont(small);
  ZB_but->setVisible(false);
  reply_txt = new QLineEdit(this);
  reply_txt->setObjectName(QStringLiteral("reply_txt"));
  send_but = pushButton(QStringLiteral("Zib"), "send_but", this);

  using L = anchorLayout;
  auto* layout = new anchorLayout(this, QSize(designWidth, designHeight));
  layout->add(Message, {25, 14, 326, 129}, L::lockAll);
  layout->add(ignore_but, {209, 155, 65, 20}, L::lockRight | L::lockBottom);
  layout->add(open_but, {286, 155, 65, 20}, L::lockRight | L::lockBottom);
  layout->add(save_chk, {23, 155, 170, 20}, L::lockBottom);
  layout->add(attachment, {7, 14, 8, 16}, 0);
  layout->add(ZBbuttonsSeparator, {25, 182, 326, 4}, L::lockLeft | L::lockRight | L::lockBottom);
  layout->add(ZB_but, {25, 191, 69, 18}, L::lockBottom);
  // Left of the visible area until the window is widened; live all the same.
  layout->add(reply_txt, {-412, 214, 250, 22}, L::lockLeft | L::lockRight);
  layout->add(send_but, {-412, 215, 69, 20}, L::lockRight);

  setMaximumSize(32000, 32000);

  // The tab order of the design: the reply field first.
  setTabOrder(reply_txt, ignore_but);
  setTabOrder(ignore_but, open_but);
  setTabOrder(open_but, send_but);
  setTabOrder(send_but, Message);
  setTabOrder(Message, save_chk);
  reply_txt->setFocus();  // first in the tab order: the window opens with it
  // What is typed there shows: the field comes into view as it takes the focus.
  reply_txt->installEventFilter(this);

  connect(reply_txt, &QLineEdit::textChanged, this,
          betaStuff::guardedSlot([this] { buttonEnabled(); }));
  // Return sends what the field holds, as "Zib" does.
  connect(reply_txt, &QLineEdit::returnPressed, this,
          betaStuff::guardedSlot([this] { send_but_Action(); }));
  connect(send_but, &QPushButton::clicked, this,
          betaStuff::guardedSlot([this] { send_but_Action(); }));
  connect(ignore_but, &QPushButton::clicked, this,
          betaStuff::guardedSlot([this] { ignore_but_Action(); }));
  connect(open_but, &QPushButton::clicked, this,
          betaStuff::guardedSlot([this] { open_but_Action(); }));
  connect(save_chk, &QCheckBox::toggled, this,
          betaStuff::guardedSlot([this] { save_chk_Action(); }));

  // Ctrl with a digit wherever the focus is; the fields take no such key themselves.
  for (int digit = 0; digit <= 9; ++digit) {
    auto* key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + digit)), this);
    key->setContext(Qt::WindowShortcut);
    connect(key, &QShortcut::activated, this,
            betaStuff::guardedSlot([this, digit] { Event_KeyDown(digit, true); }));
  }
}

QWidget* incomingAlertWindow::control(const QString& name) {
  if (name.isEmpty()) return nullptr;
  return findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
}

// --- title and conversation ---------------------------------------------------------------------

void incomingAlertWindow::setTitle(const QString& date) {
  const QDateTime when = peerMoment(date);
  const QLocale locale = QLocale::system();
  const QString moment = locale.toString(when.time(), QLocale::LongFormat) + u' ' +
                         locale.toString(when.date(), QLocale::ShortFormat);
  QString title = QStringLiteral("Message from $f on $d");
  replaceFirst(title, QStringLiteral("$d"), moment);
  replaceFirst(title, QStringLiteral("$f"), myFrom);
  setWindowTitle(title);
}

void incomingAlertWindow::addToConversation(const QString& text) {
  const QString added = withoutSubject(text);
  // Plain, whatever the last character was: the appended text's links are not taken.
  showText(shownText(added), false, QStringLiteral("\n\n"));
  // Kept aside, not appended: appending to a conversation of tens of megabytes reallocated and
  // wrote it again for each message, holding the event loop for hundreds of milliseconds.
  const QString lead = QStringLiteral("\r\r") + myFrom + QStringLiteral(": ");
  laterTexts.append(lead);
  laterTexts.append(added);
  kept += textSource::utf8Length(lead) + textSource::utf8Length(added);
}

alertConversation incomingAlertWindow::takeConversation() {
  alertConversation taken{message, nullptr};
  if (!laterTexts.isEmpty()) taken.later = laterTexts.reader();
  return taken;
}

void incomingAlertWindow::showText(const QString& text, bool withLinks, const QString& lead) {
  std::shared_ptr<const TextAttributes> links;
  if (withLinks) {
    auto style = host.mainSettings().get("styleWebLink").as<TextAttributes>();
    links = style ? std::shared_ptr<const TextAttributes>(style)
                  : std::make_shared<const TextAttributes>();
  }
  // Only what is shown is copied: the lead is not put before the whole of a text of megabytes.
  const qsizetype whole = lead.size() + text.size();
  const qsizetype shown = std::min(whole, shownRoom);
  shownRoom -= shown;
  const qsizetype leadShown = std::min(lead.size(), shown);
  const QString part =
      leadShown == 0 ? text.left(shown) : lead.left(leadShown) + text.left(shown - leadShown);
  QList<slicedTextInserter::run> runs{{part, QTextCharFormat(), links}};
  if (shown < whole) {
    QTextCharFormat note;
    note.setFontItalic(true);
    note.setForeground(Qt::darkGray);
    runs.append({QStringLiteral("\n[%1 more characters are not shown here. \"Answer\" puts the "
                                "whole message in the transcript.]")
                     .arg(QLocale::system().toString(whole - shown)),
                 note, nullptr});
  }
  inserter->append(std::move(runs));
}

// --- replies
// --------------------------------------------------------------------------------------

void incomingAlertWindow::doSend(const QString& text, const QString& recipient, bool hangUp) {
  list to;
  to.append(recipient);
  const bool record = save_chk->isChecked();
  if (record) {
    alertConversation conversation = takeConversation();
    host.addMessageToTranscript(std::move(conversation.message), std::move(conversation.later));
  }
  host.send(hangUp ? QStringLiteral("hang") : QStringLiteral("alert"), text, to, myMessageID);
  if (hangUp && record)
    host.addMessageTextToTranscript(host.ownName(), text, QStringLiteral("Hang Up"), to, 0);
}

void incomingAlertWindow::doOpen() {
  bringForwardApp = true;
  alertConversation conversation = takeConversation();
  host.answer(std::move(conversation.message), std::move(conversation.later));
  close();
}

void incomingAlertWindow::buttonEnabled() { send_but->setEnabled(!reply_txt->text().isEmpty()); }

void incomingAlertWindow::send_but_Action() {
  if (reply_txt->text().isEmpty()) return;
  doSend(reply_txt->text(), myFrom, true);
  close();
}

void incomingAlertWindow::ignore_but_Action() {
  if (save_chk->isChecked()) {
    alertConversation conversation = takeConversation();
    host.addMessageToTranscript(std::move(conversation.message), std::move(conversation.later));
  }
  close();
}

void incomingAlertWindow::open_but_Action() {
  doOpen();
  if (!closedOnce) close();
}

void incomingAlertWindow::attachment_MouseDown() {
  host.setAutoDetach();
  doOpen();
  if (!closedOnce) close();
}

void incomingAlertWindow::save_chk_Action() {
  preferences& settings = host.mainSettings();
  const bool on = save_chk->isChecked();
  if (settings.get("saveZibBacks").toBool() == on) return;
  settings.set("saveZibBacks", on);
  settings.save();
}

// --- the quick-reply row
// --------------------------------------------------------------------------

void incomingAlertWindow::ZBsetupButtons() {
  preferencesOrdered* zibs = host.quickReplies();
  if (!zibs) return;
  const auto order = zibs->getOrder();
  const int32_t n = order ? order->len() : 0;  // no order: no quick replies
  std::vector<std::unique_ptr<QPushButton>> buttons;
  QWidget* before = save_chk;  // the row follows the box in the tab order
  for (int32_t i = 0; i < n; ++i) {
    auto button = std::make_unique<QPushButton>(this);
    button->setObjectName(QStringLiteral("ZB_but%1").arg(i + 1));
    button->setFont(ZB_but->font());
    button->setAutoDefault(false);
    button->setVisible(false);
    // Placed by the row (doResizeZB) at every resize, below the separator wherever it is.
    button->setGeometry(ZB_but->geometry());
    setTabOrder(before, button.get());
    before = button.get();
    QPushButton* pressed = button.get();
    connect(pressed, &QPushButton::clicked, this,
            betaStuff::guardedSlot([this, pressed] { ZB_but_Action(*pressed); }));
    buttons.push_back(std::move(button));
  }
  YVb = std::make_unique<YVbuttonGroup>(*zibs, std::move(buttons), YVclient, 0, 12, 18, 28);
  doResizeZB();
}

void incomingAlertWindow::doResizeZB() {
  if (!YVb || !ZBbuttonsSeparator) return;
  const QRect separator = ZBbuttonsSeparator->geometry();
  YVb->resizeButtons(separator.top() + 10, separator.left(), separator.width());
}

void incomingAlertWindow::Resized() { doResizeZB(); }

void incomingAlertWindow::ZB_but_Action(QPushButton& pressed) {
  preferencesOrdered* zibs = host.quickReplies();
  // A reply renamed or deleted since the row was built sends an empty text.
  const QString text = zibs ? zibs->get(YVbuttonGroup::captionOf(pressed)).toString() : QString();
  doSend(text, myFrom, true);
  close();
}

bool incomingAlertWindow::Event_KeyDown(int digit, bool command) {
  if (!command || closedOnce || !YVb) return false;
  // Only the buttons the row has: the store may have grown since it was built.
  const auto& buttons = YVb->buttons();
  if (digit < 1 || digit > static_cast<int>(buttons.size())) return false;
  preferencesOrdered* zibs = host.quickReplies();
  const QString name = YVbuttonGroup::captionOf(*buttons[static_cast<size_t>(digit - 1)]);
  doSend(zibs ? zibs->get(name).toString() : QString(), myFrom, false);
  close();
  return false;
}

// --- events
// ---------------------------------------------------------------------------------------

void incomingAlertWindow::keyPressEvent(QKeyEvent* event) {
  betaStuff::guarded([&] {
    // Escape presses neither "Zib" nor "Answer": no key hangs up or answers by accident.
    if (event->key() == Qt::Key_Escape) return event->accept();
    winStateWindow::keyPressEvent(event);
  });
}

bool incomingAlertWindow::eventFilter(QObject* watched, QEvent* event) {
  return betaStuff::guarded(betaStuff::failWith(false), [&]() -> bool {
    if (watched == reply_txt && event->type() == QEvent::FocusIn) revealReply();
    if (watched == attachment && event->type() == QEvent::MouseButtonPress) {
      attachment_MouseDown();
      return true;
    }
    if (Message && watched == Message->viewport()) return messageMouse(event);
    return winStateWindow::eventFilter(watched, event);
  });
}

bool incomingAlertWindow::messageMouse(QEvent* event) {
  const auto type = event->type();
  if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress &&
      type != QEvent::MouseButtonRelease)
    return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  const QPoint at = mouse->position().toPoint();
  const int link = fieldLinks::linkAt(URLpos, fieldLinks::characterAt(*Message, at));
  if (type == QEvent::MouseMove) {
    Message->viewport()->setCursor(link >= 0 ? Qt::PointingHandCursor : Qt::IBeamCursor);
    return linkPressed;
  }
  if (type == QEvent::MouseButtonPress) {
    if (mouse->button() != Qt::LeftButton || link < 0) return false;
    linkPressed = true;
    pressedAt = at;
    URLindex = link;
    return true;
  }
  if (!linkPressed || mouse->button() != Qt::LeftButton) return false;
  linkPressed = false;
  if (URLindex < 0 || URLindex + 1 >= URLpos.size()) return true;  // stale: nothing
  const int start = URLpos[URLindex];
  const int length = URLpos[URLindex + 1] - start - 1;
  QTextCursor selection(Message->document());
  selection.setPosition(start);
  selection.setPosition(start + length, QTextCursor::KeepAnchor);
  Message->setTextCursor(selection);
  // The link's own text, as it came (the field shows marks for directional controls).
  if (fieldLinks::isClick(pressedAt, at))
    stringUtilities::stringUtilitiesShowURL(
        slicedTextInserter::plainText(*Message->document(), start, start + length));
  return true;
}

void incomingAlertWindow::closeEvent(QCloseEvent* event) {
  betaStuff::guarded([&] {
    winStateWindow::closeEvent(event);
    if (closedOnce) return;
    closedOnce = true;
    host.alertClosed(this, bringForwardApp);  // may let the last reference to this window go
    // Whatever of the conversation was not taken goes, its file with it, unless a reader was
    // handed on: the file then stays until that reader lets it go.
    laterTexts.clear();
    kept = 0;
  });
}

void incomingAlertWindow::changeEvent(QEvent* event) {
  betaStuff::guarded([&] {
    winStateWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) toFront();
  });
}

void incomingAlertWindow::revealReply() {
  auto* layout = anchorLayout::of(reply_txt);
  if (replyRevealed || !layout) return;
  replyRevealed = true;
  // The window grows by a row at its bottom, every other control keeping its place, and the
  // reply field and "Zib" take that row, within the message field's margins.
  const QSize now = layout->presentSize();
  const int gap = 8;
  const int row = std::max(reply_txt->sizeHint().height(), send_but->sizeHint().height());
  const QSize grown(now.width(), now.height() + row + gap);
  std::vector<QWidget*> kept;
  for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (control != reply_txt && control != send_but && !layout->placeFor(control, now).isNull())
      kept.push_back(control);
  layout->keepPlacesThrough(kept, grown);
  resize(size() + QSize(0, row + gap));
  const QRect message = Message->geometry();
  const int left = message.left();
  const int right = message.right() + 1;
  const int sendWidth = send_but->sizeHint().width();
  const int top = now.height();
  layout->setItemGeometry(reply_txt, QRect(left, top, right - left - sendWidth - gap, row));
  layout->setItemGeometry(send_but, QRect(right - sendWidth, top, sendWidth, row));
  layout->setLocks(reply_txt,
                   anchorLayout::lockLeft | anchorLayout::lockRight | anchorLayout::lockBottom);
  layout->setLocks(send_but, anchorLayout::lockRight | anchorLayout::lockBottom);
}

void incomingAlertWindow::toFront() {
  auto& windows = zOrder();
  windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
  windows.insert(windows.begin(), this);
}

void incomingAlertWindow::makeNewWindowState() {
  betaStuff::guarded(
      [&] {
        myState = std::make_shared<alertWinState>();
        myState->setStateFromWindow(*this);
      },
      myMessageID);
}

bool incomingAlertWindow::isOwnState(const std::shared_ptr<quillet::windowState>& state) {
  return std::dynamic_pointer_cast<alertWinState>(state) != nullptr;
}

}  // namespace quillet
