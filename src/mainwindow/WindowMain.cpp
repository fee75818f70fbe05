/*
 * Builds the main window's controls, places them by locks to its edges, and carries messages
 * between the person and the host. Keys, Send, Hang up and the quick-reply bar lead to send, which
 * hands the message to the host and may show it in the transcript; arrivals pass through the
 * transcript part and then afterArrival. Many view calls go straight on to the part that has the
 * control. enableOutBoxButtons is rerun after changes to text, attachments or reminder, and its
 * result also decides whether a key may send. Layout code works in content coordinates, without
 * the menu bar's room.
 */
#include "mainwindow/WindowMain.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <cstdio>

#include "core/SystemAlerts.h"
#include "core/XJtransferProgress.h"
#include "core/betaStuff.h"
#include "core/logger.h"
#include "core/preferences.h"
#include "core/preferencesOrdered.h"
#include "core/sendProgress.h"
#include "core/ui/pictureFiles.h"
#include "core/ui/qtProgressBarView.h"
#include "core/ui/qtStaticTextView.h"
#include "core/ui/slicedTextInserter.h"
#include "core/ui/windowDeclares.h"
#include "editing/editFieldUndoable.h"
#include "editing/editKeys.h"
#include "editing/qtKeys.h"
#include "editing/typeAhead.h"
#include "mainwindow/XJattachmentWellHandler.h"
#include "mainwindow/funniesLine.h"
#include "mainwindow/liveSpellingField.h"
#include "mainwindow/mainWindowAttachments.h"
#include "mainwindow/mainWindowHost.h"
#include "mainwindow/mainWindowParts.h"
#include "mainwindow/pellomWinState.h"
#include "mainwindow/reminderPopUp.h"
#include "mainwindow/zbDisclosure.h"
#include "messages/XJattacher.h"
#include "messages/XJmessage.h"
#include "widgets/YVbuttonGroup.h"
#include "widgets/anchorLayout.h"
#include "widgets/bevelPopUp.h"
#include "widgets/divider.h"
#include "widgets/flasher.h"

namespace quillet {

namespace {

using L = anchorLayout::lock;

// The window's controls: name, place in the content area at the design size, and locks. The
// order is the order of making, which is also the focus order.
struct controlPlace {
  // The key under which makeControls finds the widget, and then its object name. Each name here
  // must be in that method's map, because the lookup uses at(), which throws for an unknown key.
  const char* name;
  QRect place;
  int locks;
};

// Not zero despite the name: it locks left and top, for controls that keep both their place and
// their size.
constexpr int none = L::lockLeft | L::lockTop;

// The places fit together: outBox ends at 395, v_div runs from 399 to 406, and dests_lb from 409
// to 562, the right edge that send_but (492 + 70) shares. Change one and its neighbours have to
// follow.
const controlPlace controlTable[] = {
    {"funnies_stxt", {21, 8, 541, 15}, L::lockLeft | L::lockRight | L::lockTop},
    {"outBox", {20, 267, 375, 125}, L::lockLeft | L::lockRight | L::lockBottom},
    {"dests_lb", {409, 59, 153, 333}, L::lockTop | L::lockRight | L::lockBottom},
    {"send_but", {492, 404, 70, 20}, L::lockRight | L::lockBottom},
    {"attach_well_mac", {241, 5, 56, 28}, none},
    {"attach_well_pic", {248, 9, 16, 20}, none},
    {"scanning", {560, 5, 16, 16}, L::lockRight | L::lockTop},
    // The transfer's bar and caption stop short of the reminder button beside them.
    {"transferProgressBar", {20, 403, 282, 12}, L::lockLeft | L::lockRight | L::lockBottom},
    {"transferProgressCaption", {21, 414, 284, 15}, L::lockLeft | L::lockRight | L::lockBottom},
    {"flasherPic", {5, 20, 11, 14}, none},
    {"hangup_but", {362, 404, 70, 20}, L::lockRight | L::lockBottom},
    {"winMenuSeparator", {-4, -1, 617, 4}, L::lockLeft | L::lockRight | L::lockTop},
    {"groups_bvb", {409, 36, 153, 23}, L::lockRight | L::lockTop},
    // Beside Hang up, where a person can reach it (drawn once outside the window, hidden).
    {"reminder_bvb", {314, 404, 36, 22}, L::lockRight | L::lockBottom},
    {"attachments_bvb", {444, 404, 36, 22}, L::lockRight | L::lockBottom},
    {"v_div", {399, 36, 7, 356}, L::lockTop | L::lockRight | L::lockBottom},
    {"h_div", {20, 257, 375, 7}, L::lockLeft | L::lockRight | L::lockBottom},
    {"destGuessField", {409, 24, 153, 11}, L::lockRight | L::lockTop},
    {"transcriptArchive_but", {21, 15, 50, 18}, none},
    {"transcriptClear_but", {76, 15, 50, 18}, none},
    {"transcriptPrint_but", {130, 15, 50, 18}, none},
    {"transcriptSaveAs_but", {184, 15, 50, 18}, none},
    {"ZBbuttonsSeparator", {20, 429, 542, 4}, L::lockLeft | L::lockRight | L::lockBottom},
    {"zb_pop", {5, 424, 10, 10}, L::lockLeft | L::lockBottom},
    {"inBox", {20, 36, 375, 219}, L::lockAll},
};

// The design's sizes are for a system font of 12: a control of size 11 or 9 keeps that step
// below this platform's font.
QFont sized(const QWidget& control, int points) {
  QFont font = control.font();
  // The size is scaled in proportion: 11 on a 13 point system font gives 13 * 11 / 12, about 11.9.
  // A font set in pixels reports a point size of -1 and is left as it is.
  if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * points / 12.0);
  return font;
}

QToolButton* bevelButton(QWidget* window, const QString& caption) {
  auto* button = new QToolButton(window);
  button->setText(caption);
  button->setFont(sized(*button, 11));
  // Without focus a click leaves the caret in the field being typed in, and the button stays out
  // of the tab order built from the table.
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

QPushButton* pushButton(QWidget* window, const QString& caption) {
  auto* button = new QPushButton(caption, window);
  button->setAutoDefault(false);
  return button;
}

QFrame* separator(QWidget* window) {
  auto* line = new QFrame(window);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

}  // namespace

// The order counts: Event_Open wraps controls that makeControls made, and a layout record reads or
// moves the dividers and the quick-reply bar, which Event_Open sets up.
WindowMain::WindowMain(mainWindowHost& theHost) : host(theHost) {
  setWindowTitle(QStringLiteral("Quillet"));
  setMinimumSize(300, 200);
  makeControls();
  funnies = makeFunniesLine(*this);
  resize(places->sizeHint());
  // Places the controls now and not at the first show, because Event_Open lays out the quick-reply
  // buttons from the separator's actual geometry.
  layoutNow();
  Event_Open();
  // The layout record; a missing or unusable one is made from the design.
  Constructor(host.winStates(), QStringLiteral("main"));
  clearMainWindowSetup();
  show();
}

WindowMain::~WindowMain() = default;

void WindowMain::makeControls() {
  places = new anchorLayout(this, QSize(designWidth, designHeight));
  funnies_stxt = new QLabel(this);
  funnies_stxt->setTextFormat(Qt::PlainText);
  funnies_stxt->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  funnies_stxt->setFont(sized(*funnies_stxt, 11));
  funnies_stxt->hide();

  outBoxPart = host.makeCompositionField(this);
  outBox = &outBoxPart->field();
  outBox->setMultiLine(true);
  // The filter sees a key press before the field does, so commandHeld is already up to date when
  // the keyDown hook reads it.
  outBox->installEventFilter(this);
  outBox->core().keyDown = [this](const QString& key) { return outBox_KeyDown(key); };
  outBox->core().commandKey = [this](const QString& key) { return outBox_commandKey(key); };
  // Changes made by the program fire this too, and the slot uses the recipient list, both buttons
  // and the reminder, so the text must stay untouched until those are made.
  connect(outBox, &QTextEdit::textChanged, this,
          betaStuff::guardedSlot([this] { enableOutBoxButtons(); }));

  destsPart = makeRecipientList(*this);
  dests_lb = destsPart->control();

  send_but = pushButton(this, QStringLiteral("Send"));
  connect(send_but, &QPushButton::clicked, this,
          betaStuff::guardedSlot([this] { cmdSendMessage(); }));

  wellPart = makeAttachmentWell(*this);
  attach_well_mac = wellPart->control();
  attach_well_pic = wellPart->picture();
  attach_well_mac->hide();
  if (attach_well_pic) attach_well_pic->hide();

  scanning = new QLabel(QStringLiteral("…"), this);
  scanning->setToolTip(QStringLiteral("Scanning the network"));
  scanning->hide();

  transferProgressBar = new QProgressBar(this);
  transferProgressBar->setMaximum(100);
  transferProgressBar->setTextVisible(false);
  transferProgressBar->hide();
  transferProgressCaption = new QLabel(QStringLiteral("Sending:"), this);
  transferProgressCaption->setFont(sized(*transferProgressCaption, 9));
  transferProgressCaption->hide();

  flasherPic = new QLabel(this);
  flasherPic->setPixmap(pictureFiles::pixmap(QStringLiteral(":/quillet5/statusUnread.png")));

  hangup_but = pushButton(this, QStringLiteral("Hang up"));
  connect(hangup_but, &QPushButton::clicked, this,
          betaStuff::guardedSlot([this] { cmdSendHangup(); }));

  winMenuSeparator = separator(this);
  winMenuSeparator->setEnabled(false);
  winMenuSeparator->hide();

  groups_bvb = destsPart->groupsButton();

  reminderPart = host.makeReminderPopUp(this);
  // In reach beside the composition's buttons: a reminder chosen here travels with the message.
  reminder_bvb = reminderPart->control();
  reminderPart->changed = [this] { enableOutBoxButtons(); };

  attachments_bvb = new bevelPopUp(this);
  attachments_bvb->setFocusPolicy(Qt::NoFocus);

  v_div = new divider(this);
  h_div = new divider(this);
  destGuessField = destsPart->guessStrip();

  transcriptArchive_but = bevelButton(this, QStringLiteral("Archive"));
  transcriptClear_but = bevelButton(this, QStringLiteral("Clear"));
  transcriptPrint_but = bevelButton(this, QStringLiteral("Print"));
  transcriptSaveAs_but = bevelButton(this, QStringLiteral("Save As"));

  ZBbuttonsSeparator = separator(this);
  zb_pop = new zbDisclosure(this);
  connect(zb_pop, &zbDisclosure::clicked, this, betaStuff::guardedSlot([this] {
            if (initializingWinStates) return;
            // A facing of 0 at the click asks for the bar and any other facing hides it; the new
            // layout is then stored at once, without waiting for the window to close.
            ZBsetVisible(zb_pop->facing() == 0);
            if (myState) {
              myState->setStateFromWindow(*this);
              winStates->save();
            }
          }));

  inBoxPart = makeTranscript(*this);
  inBox = inBoxPart->control();

  const std::map<QString, QWidget*> made = {
      {"funnies_stxt", funnies_stxt},
      {"outBox", outBox},
      {"dests_lb", dests_lb},
      {"send_but", send_but},
      {"attach_well_mac", attach_well_mac},
      {"attach_well_pic", attach_well_pic},
      {"scanning", scanning},
      {"transferProgressBar", transferProgressBar},
      {"transferProgressCaption", transferProgressCaption},
      {"flasherPic", flasherPic},
      {"hangup_but", hangup_but},
      {"winMenuSeparator", winMenuSeparator},
      {"groups_bvb", groups_bvb},
      {"reminder_bvb", reminder_bvb},
      {"attachments_bvb", attachments_bvb},
      {"v_div", v_div},
      {"h_div", h_div},
      {"destGuessField", destGuessField},
      {"transcriptArchive_but", transcriptArchive_but},
      {"transcriptClear_but", transcriptClear_but},
      {"transcriptPrint_but", transcriptPrint_but},
      {"transcriptSaveAs_but", transcriptSaveAs_but},
      {"ZBbuttonsSeparator", ZBbuttonsSeparator},
      {"zb_pop", zb_pop},
      {"inBox", inBox},
  };
  QWidget* previous = nullptr;
  for (const controlPlace& row : controlTable) {
    const QString name = QString::fromLatin1(row.name);
    QWidget* control = made.at(name);
    // A part may have no such control, as with the well's picture; it then gets no place and no
    // tab stop, and control() answers null for its name.
    if (!control) continue;
    control->setObjectName(name);
    byName[name] = control;
    places->add(control, row.place, row.locks);
    // Tab order follows the table but passes over controls that take no focus: `previous` stays on
    // the last focusable one, so the chain has no gaps.
    if (control->focusPolicy() != Qt::NoFocus) {
      if (previous) setTabOrder(previous, control);
      previous = control;
    }
  }
}

void WindowMain::Event_Open() {
  setAcceptDrops(true);
  // Comes before ZBsetupButtons, which hands a reference to this client to the button group.
  YVclient = std::make_unique<XJwindowYVbuttonsClient>(*this);
  ZBsetupButtons();
  barView = std::make_unique<qtProgressBarView>(transferProgressBar);
  captionView = std::make_unique<qtStaticTextView>(transferProgressCaption);
  // The progress objects get bare pointers to the two views, so the views are made first and have
  // to live as long as they do.
  progressDisplay = std::make_unique<sendProgress>(barView.get(), captionView.get());
  transferProgress = std::make_unique<XJtransferProgress>(progressDisplay.get(), captionView.get());
  attachmentsPart = makeAttachments(*this);
  newMessageFlasher = std::make_unique<flasher>(
      flasherPic, pictureFiles::pixmap(QStringLiteral(":/quillet5/statusUnread.png")));
  dividersOpen();
}

QWidget* WindowMain::control(const QString& name) {
  const auto found = byName.find(name);
  return found == byName.end() ? nullptr : found->second;
}

// --- mainWindowView ----------------------------------------------------------------------------

void WindowMain::Show() { windowDeclares::SelectWindow(this); }

void WindowMain::attachmentsAdd(const QStringList& files) {
  // Like the transcript's lines, each file taken is written out for a run without a display.
  for (const QString& file : files) {
    if (attachmentsPart->attachmentsAdd(file))
      std::fprintf(stdout, "attached: %s\n", file.toUtf8().constData());
  }
  std::fflush(stdout);
  // An attachment counts as content even with no text, so Send may become available now.
  enableOutBoxButtons();
}

void WindowMain::attachmentsClear() {
  // Until Event_Open has made the part there is only the shared pointer to let go.
  if (attachmentsPart)
    attachmentsPart->attachmentsClear();
  else
    attachments.reset();
}

void WindowMain::cmdGetAddAttachment() { attachmentsPart->cmdGetAddAttachment(); }

void WindowMain::cmdDeleteAttachments() { attachmentsPart->cmdDeleteAttachments(); }

bool WindowMain::attachWellVisible() { return wellPart->isVisible(); }

void WindowMain::cmdTranscriptArchive(bool atQuit, bool askNote) {
  // Its callers (the quit) go on as if it were stored; archiveTranscriptThen waits its turns.
  inBoxPart->archiveNow(atQuit, askNote);
}

void WindowMain::archiveTranscriptThen(bool atQuit, bool askNote, archiveDone done) {
  inBoxPart->archiveTranscriptThen(atQuit, askNote, std::move(done));
}

bool WindowMain::keepTranscriptForNextStart() { return inBoxPart->keepForNextStart(); }

void WindowMain::archiveKeptTranscript(const QString& file, const QString& from,
                                       const QString& archived, archiveDone done) {
  inBoxPart->archiveKeptTranscript(file, from, archived, std::move(done));
}

qint64 WindowMain::unarchivedTextOf(const QString& sender) const {
  return inBoxPart->unarchivedTextOf(sender);
}

void WindowMain::addConversationToTranscript(std::shared_ptr<XJmessage> message,
                                             std::unique_ptr<textSource> later) {
  if (!message) return;
  inBoxPart->addConversationToTranscript(message, std::move(later));
  afterArrival(*message);
}

void WindowMain::cmdTranscriptArchiveAfterBug() { inBoxPart->cmdTranscriptArchiveAfterBug(); }

void WindowMain::stopAsking() { inBoxPart->stopAsking(); }

void WindowMain::startSpellInitialize() {
  // Should the callback run after the window is destroyed, this pointer reads null and nothing is
  // touched.
  QPointer<WindowMain> self(this);
  outBoxPart->startSpellInitialize([self](bool hasWords) {
    if (self) self->spellerInitialized = hasWords;
  });
}

void WindowMain::setScanningVisible(bool visible) { scanning->setVisible(visible); }

void WindowMain::addMessageTextToTranscript(const QString& from, const QString& text,
                                            const QString& note, const list& recipients,
                                            double date) {
  inBoxPart->addMessageTextToTranscript(from, text, note, recipients, date);
  // The printed line joins sender, text and note: "desk", "bye" and "Hang Up" give "desk: bye
  // [Hang Up]". An empty sender leaves out the prefix, and an empty note the brackets.
  QString line = from.isEmpty() ? QString() : from + QStringLiteral(": ");
  line += text;
  if (!note.isEmpty()) line += QStringLiteral(" [%1]").arg(note);
  echo(line);
}

void WindowMain::echo(const QString& line) {
  const QByteArray out = (QStringLiteral("transcript: ") + logger::peerText(line)).toUtf8();
  std::fprintf(stdout, "%s\n", out.constData());
  std::fflush(stdout);
}

void WindowMain::setMessageTextStyle(const TextAttributes& style) {
  inBoxPart->setTextStyle(style);
}
void WindowMain::setDestListStyle(const TextAttributes& style) { destsPart->setTextStyle(style); }
void WindowMain::replaceTranscriptStyle(const TextAttributes& oldStyle,
                                        const TextAttributes& newStyle) {
  inBoxPart->replaceTranscriptStyle(oldStyle, newStyle);
}
void WindowMain::replaceSpellErrorStyle(const TextAttributes& oldStyle,
                                        const TextAttributes& newStyle) {
  outBoxPart->replaceSpellErrorStyle(oldStyle, newStyle);
}
void WindowMain::setSortByLastName(bool on) { destsPart->setSortByLastName(on); }
void WindowMain::autoSpell(bool on) { outBoxPart->autoSpell(on); }
void WindowMain::setSelectAllRecipients(bool on) { destsPart->setSelectAllRecipients(on); }
void WindowMain::setShowTimestamps(bool on) {
  showTimestamps = on;
  inBoxPart->setShowTimestamps(on);
}
void WindowMain::setShowRecipients(bool on) {
  // Kept here as well as in the transcript because send reads it to decide whether a message to
  // oneself is shown.
  showRecipients = on;
  inBoxPart->setShowRecipients(on);
}
void WindowMain::setFunniesVisState(bool visible) { funnies->setFunniesVisState(visible); }

// --- arrivalMainWindow -------------------------------------------------------------------------

void WindowMain::addMessageToTranscript(std::shared_ptr<XJmessage> message) {
  inBoxPart->addMessageToTranscript(message);
  afterArrival(*message);
}

void WindowMain::afterArrival(XJmessage& message) {
  // The echo shows the start of the text only: what it is given beyond that would be copied
  // for nothing (a text may be megabytes long).
  constexpr qsizetype echoed = 2 * logger::peerTextLimit + 4;
  echo(message.get(QStringLiteral("orig")).toString() + QStringLiteral(": ") +
       message.get(QStringLiteral("text")).toString().left(echoed));
  // An arrival allows a hang-up just as a send does; clearMainWindowSetup takes the permission
  // back.
  canHangUp = true;
  enableOutBoxButtons();
}

// New means only that the sender is not among the selected recipients, compared without regard to
// case; whether the message was seen before plays no part.
bool WindowMain::isNewMessage(std::shared_ptr<XJmessage> message) {
  const QString from = message->get(QStringLiteral("orig")).toString();
  return !destsPart->selectedNames().contains(from, Qt::CaseInsensitive);
}

void WindowMain::selectDestsFromString(const QString& names) {
  destsPart->selectDestsFromString(names);
}
void WindowMain::clearAllSelections() { destsPart->clearAllSelections(); }
void WindowMain::selectDest(const QString& name) { destsPart->selectDest(name); }
void WindowMain::addAttachments(const QString& id, const QString& bundle,
                                std::shared_ptr<attachmentsCatalog> catalog) {
  wellPart->addAttachments(id, bundle, catalog);
}
void WindowMain::setAttachmentWellVisible(bool visible) { wellPart->setVisible(visible); }

void WindowMain::detatchAll(bool deleteThem) { wellPart->handler().detatchAll(deleteThem); }
void WindowMain::selectAllDests() { destsPart->selectAllDests(); }

// --- composition and sending -------------------------------------------------------------------

void WindowMain::enableOutBoxButtons() {
  const bool anySelected = destsPart->anySelected();
  const bool hasContent =
      !outBox->document()->isEmpty() || (attachments && attachments->getCount() >= 1);
  // A reminder enables Send by itself, without text or recipient, since send then addresses the
  // message to the user's own name. Without a reminder both content and a recipient are needed.
  send_but->setEnabled((hasContent && anySelected) || reminderPart->reminderDelay() > 0);
  hangup_but->setEnabled(anySelected && canHangUp);
  if (YVb) YVb->enable(anySelected);
}

bool WindowMain::keyboardSendMail(const QString& key, bool command) {
  using editKeys::is;
  // Enter is a send key whatever the setting. Return sends alone when returnKeySends is on, and
  // with Command when it is off; the remaining pair, Command-Return with the setting on, is left
  // for outBox_commandKey to turn into a line break.
  const bool sendKey = is(key, editKeys::enter) ||
                       (is(key, editKeys::returnKey) && returnKeySends && !command) ||
                       (is(key, editKeys::returnKey) && !returnKeySends && command);
  // A send key is not taken while Send is disabled or hidden, and the caller goes on with it as
  // with any other key.
  if (!sendKey || !send_but->isEnabled() || send_but->isHidden()) return false;
  cmdSendMessage();
  return true;
}

bool WindowMain::selectNextField() {
  QTextCursor cursor = outBox->textCursor();
  // From the character just after the caret, that is the caret's own position: a ": " that
  // begins right there is the next place to fill in. Places in the text, not the document,
  // which may show a long line in several blocks.
  const int from = outBox->textPosition(cursor.selectionStart());
  const int found = outBox->text().indexOf(QStringLiteral(": "), from);
  if (found < 0) return false;
  // The caret goes past both characters. In "To: ab, On: " with the caret at the start, found is 2
  // and the caret lands on 4; the next Tab finds 10 and lands on 12.
  cursor.setPosition(outBox->documentPosition(found + 2));
  outBox->setTextCursor(cursor);
  return true;
}

bool WindowMain::outBox_KeyDown(const QString& key) {
  if (editKeys::is(key, editKeys::tab)) return selectNextField();
  return keyboardSendMail(key, commandHeld);
}

bool WindowMain::outBox_commandKey(const QString& key) {
  // Shift is reported as not held, so a digit from this field can only mean a quick reply;
  // choosing a group or all recipients needs Shift.
  if (handleSpecialCommandKeys(key, false)) return true;
  if (keyboardSendMail(key, true)) return true;
  if (!editKeys::is(key, editKeys::returnKey)) return false;
  QTextCursor end = outBox->textCursor();
  // The break is added at the end of the text wherever the caret was. Moving the cursor there also
  // drops any selection, so the insertion overwrites nothing.
  end.movePosition(QTextCursor::End);
  outBox->setTextCursor(end);
  outBox->core().insertText(QStringLiteral("\n"), true);
  return true;
}

bool WindowMain::attachmentCheckFails() {
  const QString paths = attachments ? attachments->getMissingAttachmentPaths() : QString();
  if (paths.isEmpty()) return false;
  // The paths come as one string parted by carriage returns, so finding one means at least two
  // paths.
  const bool several = paths.contains(QLatin1Char('\r'));
  SystemAlerts::SystemAlert(
      SystemAlerts::cautionAlert,
      several ? QStringLiteral("The following attachments are missing: ")
              : QStringLiteral("The following attachment is missing: "),
      paths + QStringLiteral("\r\rAll attachments have been cleared.  Please re-attach the "
                             "desired files."));
  // One missing file clears the whole list, including files that are still there. The callers stop
  // on the true answer, so the typed text and the selected recipients stay for another try.
  attachmentsClear();
  enableOutBoxButtons();
  return true;
}

void WindowMain::cmdSendMessage() {
  // A paste still going in is part of the message: the send waits for it, after whatever was
  // typed meanwhile, and goes only if it still can by then.
  if (outBox->core().deferWhileBusy([this] {
        if (send_but->isEnabled()) cmdSendMessage();
      }))
    return;
  host.doResetIdle();
  const int32_t n = attachments ? attachments->getCount() : 0;
  if (n >= 1 && attachmentCheckFails()) return;
  QString text = outBox->plainText();
  // Attachments sent without text get a line made from getText in its place, singular for one and
  // plural for more, so that the transcript and the recipient have something to read.
  if (text.isEmpty() && n >= 1) {
    text = (n == 1 ? QStringLiteral("Attachment: $") : QStringLiteral("Attachments: $"))
               .replace(QLatin1Char('$'), attachments->getText(QStringLiteral(", ")));
  }
  // Set before the clean-up, whose last step works out the Hang up button from this flag.
  canHangUp = true;
  send(QStringLiteral("alert"), text, attachments, nullptr, reminderPart->reminderDelay(),
       QString());
  // Has to follow send, because it drops the attachments and the reminder that send was given. The
  // recipients stay selected for the next message.
  clearMainWindowSetup_(true);
}

void WindowMain::send(const QString& type, const QString& text,
                      std::shared_ptr<XJattacher> attacher, const QImage* icon, double reminderTime,
                      const QString& note) {
  list recipients;
  const QStringList selected = destsPart->selectedNames();
  // A reminder with nobody selected goes to the user; with a selection it goes to those names like
  // any message.
  if (reminderTime > 0 && selected.isEmpty()) {
    recipients.append(variant(host.myName()));
  } else {
    for (const QString& name : selected) recipients.append(variant(name));
  }
  // Without a recipient nothing is sent or shown, and the caller gets no sign of it.
  if (recipients.len() == 0) return;
  outgoingMessage message{type, text, recipients, attacher};
  message.progress = transferProgress.get();
  message.icon = icon;
  message.delay = reminderTime;
  host.send(message);
  // Looks for the user's own name among the recipients, ignoring case. If it is there while
  // recipients are hidden, the sent message is not added to the transcript here; in the other
  // three cases it is.
  bool toMyself = false;
  for (int32_t i = 0; i < recipients.len(); ++i)
    toMyself =
        toMyself || recipients.get(i).toString().compare(host.myName(), Qt::CaseInsensitive) == 0;
  if (!(toMyself && !showRecipients))
    addMessageTextToTranscript(host.myName(), text, note, recipients, 0);
}

// The shared clean-up after a message. With clearText false, as after a quick reply, the draft and
// the focus are left alone, while attachments, reminder and the Groups caption are still reset.
void WindowMain::clearMainWindowSetup_(bool clearText) {
  attachmentsClear();
  groups_bvb->setCaption(QStringLiteral("Groups"));
  if (clearText) {
    outBox->setFocus();
    outBox->setText(QString());
  }
  if (reminderPart->reminderDelay() > 0) reminderPart->clearReminder();
  destsPart->forgetTyping();
  // Called outright because with clearText false no text change would bring it about.
  enableOutBoxButtons();
}

// The full reset: it also drops the selection and the permission to hang up, which the variant
// with the underscore keeps. Both go first, so that the button states worked out at its end are
// right.
void WindowMain::clearMainWindowSetup() {
  host.doResetIdle();
  destsPart->clearAllSelections();
  canHangUp = false;
  clearMainWindowSetup_(true);
}

// --- hang-up -----------------------------------------------------------------------------------

void WindowMain::cmdSendHangup() {
  host.doResetIdle();
  // Must run before the reset, since send reads the selected recipients that the reset clears.
  send(QStringLiteral("hang"), QString(), nullptr, nullptr, 0, QStringLiteral("Hang Up"));
  clearMainWindowSetup();
}

void WindowMain::doHangup(std::shared_ptr<XJmessage> message) {
  const QString from = message->get(QStringLiteral("orig")).toString();
  lastFrom = from;
  inBoxPart->setLastFrom(from);
  addMessageTextToTranscript(from, message->get(QStringLiteral("text")).toString(),
                             QStringLiteral("Hang Up"), list(), 0);
  // Whoever hung up leaves the selection, so the next message does not go to them unless they are
  // chosen again.
  destsPart->deselect(from);
  if (host.prefs().get(QStringLiteral("archiveOnHangup")).toBool() && !hangupArchiveQueued) {
    // The archive may ask for its note: that waits on the person, so it opens on a later turn,
    // after the hang-up's sender has its answer and with the arrivals of the meantime shown.
    // The transcript is read once the note is given, so one archive holds them all.
    hangupArchiveQueued = true;
    QTimer::singleShot(0, this, betaStuff::guardedSlot([this] {
                         inBoxPart->archiveTranscriptThen(false, true, nullptr);
                         // Until this point further hang-ups queue nothing, so two in quick
                         // succession give one archive; a later one queues its own.
                         hangupArchiveQueued = false;
                       }));
  }
  enableOutBoxButtons();
}

// --- quick-reply bar ---------------------------------------------------------------------------

void WindowMain::ZBsetupButtons() {
  // Read before the reset below destroys the old group, so that a rebuild keeps the number of
  // extra rows.
  const int32_t extraRows = YVb ? YVb->extraRows : 0;
  YVb.reset();
  std::vector<std::unique_ptr<QPushButton>> buttons;
  if (const auto order = host.zibBacks().getOrder()) {
    for (int32_t i = 0; i < order->len(); ++i) {
      auto button = std::make_unique<QPushButton>(QStringLiteral("ZB"), this);
      button->setObjectName(QStringLiteral("ZB_but"));
      button->setFont(sized(*button, 11));
      button->setAutoDefault(false);
      button->resize(69, 18);
      button->hide();
      // Each button remembers its position counted from 1, as cmdSendZibBackMessage expects: the
      // first, with i = 0, sends 1. The caption is looked up at the click, not stored here.
      connect(button.get(), &QPushButton::clicked, this,
              betaStuff::guardedSlot([this, i] { cmdSendZibBackMessage(i + 1); }));
      buttons.push_back(std::move(button));
    }
  }
  YVb = std::make_unique<YVbuttonGroup>(host.zibBacks(), std::move(buttons), *YVclient, extraRows,
                                        12, 18, 28);
  // The separator's own hidden state is the record of whether the bar is shown; ZBdoResize,
  // ZBsetVisible and quickRepliesShown ask it too. New buttons therefore have to be brought in
  // line with it.
  if (ZBbuttonsSeparator->isHidden()) YVb->setVisible(false);
  ZBdoResize();
}

void WindowMain::ZBdoResize() {
  if (ZBbuttonsSeparator->isHidden() || !YVb) return;
  const QRect line = ZBbuttonsSeparator->geometry();
  // Plain window coordinates are right here, unlike in placeOf, because the buttons are direct
  // children of the window. They start 10 below the separator's top and span its width.
  YVb->resizeButtons(line.top() + 10, line.left(), line.width());
}

// The controls that keep their places when the program shows or hides the bar.
std::vector<QWidget*> WindowMain::bottomLocked() {
  return {inBox,
          h_div,
          outBox,
          v_div,
          send_but,
          attachments_bvb,
          reminder_bvb,
          dests_lb,
          ZBbuttonsSeparator,
          zb_pop,
          hangup_but,
          transferProgressBar,
          transferProgressCaption};
}

void WindowMain::ZBsetBottomLock(bool lock) {
  for (QWidget* control : bottomLocked()) {
    const int locks = places->locksOf(control);
    // Only the bottom bit changes: left with bottom becomes left alone when unlocked, and gets
    // bottom back when locked.
    places->setLocks(control, lock ? locks | L::lockBottom : locks & ~L::lockBottom);
  }
  if (YVb) YVb->lockBottom(lock);
}

void WindowMain::ZBsetVisible(bool visible) {
  // Nothing to do when the bar already is as asked. isHidden is used because isVisible is also
  // false for each control of a window that is not yet shown, and this runs before the first show.
  if (!ZBbuttonsSeparator->isHidden() == visible) return;
  // The program's own resize in one step: the controls above the bar keep their places through
  // it, and their locks hold again at once, whenever (or whether) the resize arrives.
  doingUnlockedBottomResize = true;
  // With the separator at 429 and a bar 28 high, the content area becomes 429 + 28 + 8 = 465 high
  // when the bar is shown and 429 + 7 = 436 when it is hidden.
  const int32_t top = placeOf(ZBbuttonsSeparator).top();
  // Shown, the bar takes the height the saved layout keeps for it, so hiding and showing it
  // again brings the window back to the same size.
  const int32_t newHeight = visible ? top + quickRepliesHeight() + 8 : top + 7;
  places->keepPlacesThrough(bottomLocked(), QSize(places->presentSize().width(), newHeight));
  if (YVb) YVb->lockBottom(true);
  setHeight(newHeight);
  zb_pop->setFacing(visible ? 3 : 0);
  ZBbuttonsSeparator->setVisible(visible);
  if (YVb) YVb->setVisible(visible);
  // A window that is not shown gets its resize event only later, so the flag is taken back here,
  // and that event then counts as an ordinary resize.
  doingUnlockedBottomResize = false;
  // The separator has to be in its final place first, because ZBdoResize positions the buttons
  // from its geometry.
  layoutNow();
  ZBdoResize();
}

void WindowMain::cmdSendZibBackMessage(int32_t index) {
  host.doResetIdle();
  const int32_t n = attachments ? attachments->getCount() : 0;
  if (n >= 1 && attachmentCheckFails()) return;
  const auto& buttons = YVb ? YVb->buttons() : decltype(YVb->buttons()){};
  // The index counts from 1. With no recipient selected or no such button nothing is sent, while
  // the clean-up at the end runs either way.
  if (destsPart->anySelected() && index >= 1 && size_t(index) <= buttons.size()) {
    // The button's caption is the key of the stored reply; the text sent is the value found under
    // it.
    const QString name = YVbuttonGroup::captionOf(*buttons[size_t(index - 1)]);
    canHangUp = true;
    send(QStringLiteral("alert"), host.zibBacks().get(name).toString(), attachments, nullptr,
         reminderPart->reminderDelay(), QString());
  }
  clearMainWindowSetup_(false);
}

// --- keys and commands -------------------------------------------------------------------------

bool WindowMain::Event_KeyDown(const QString& key, bool command, bool shift) {
  // A focused button keeps its own keys, so pressing it from the keyboard neither types into the
  // composition nor sends.
  if (qobject_cast<QAbstractButton*>(QApplication::focusWidget())) return false;
  if (keyboardSendMail(key, command)) return true;
  if (!command) {
    // A plain key pressed with the focus elsewhere is offered to the composition, and the focus
    // moves there only if the field took the key.
    if (!outBox->core().handleKeyDown(key, false)) return false;
    outBox->setFocus();
    return true;
  }
  return handleSpecialCommandKeys(key, shift);
}

bool WindowMain::handleSpecialCommandKeys(const QString& key, bool shift) {
  bool isNumber = false;
  int32_t n = 0;
  // n stays 0 unless the whole key reads as a number, and the branches that ask for n >= 1 then
  // pass it by.
  if (!key.isEmpty() && key.at(0).isDigit()) n = key.toInt(&isNumber);
  if (!isNumber) n = 0;
  if (key.compare(QStringLiteral("n"), Qt::CaseInsensitive) == 0) {
    cmdGetAddAttachment();
    return true;
  }
  if (key == QStringLiteral("0") && shift) {
    host.doResetIdle();
    selectAllDests();
    return true;
  }
  if (!shift && key.size() == 1 && key.at(0).isDigit() && n >= 1 && n < host.zibBacks().len()) {
    // The key is taken: left to go on, it would come back through the window and send twice.
    cmdSendZibBackMessage(n);
    return true;
  }
  // Past the last group the key is not ours and goes on to whoever else wants it.
  return shift && n >= 1 && recipients().selectGroupByKey(n);
}

void WindowMain::cmdScanNetwork() {
  host.doResetIdle();
  host.scanNetwork();
}

void WindowMain::setWindowAdminState(bool open) {
  if (open) {
    if (adminDrawer) return;
    QPointer<WindowMain> self(this);
    // The drawer asks for its own removal through this same method when it closes; the guarded
    // pointer makes that a no-op once the window is gone.
    adminDrawer = host.makeAdminDrawer(this, [self] {
      if (self) self->setWindowAdminState(false);
    });
    if (adminDrawer) adminDrawer->show();
    return;
  }
  if (!adminDrawer) return;
  // The drawer may be telling us from inside its own close: it goes once that is over.
  QWidget* drawer = adminDrawer.release();
  // Ownership was given up before hiding, so adminDrawer is already empty and a close request made
  // during hide returns at once.
  drawer->hide();
  drawer->deleteLater();
}

namespace {

// The menu bar's items this window answers while it is in front.
const char* const handledItems[] = {"FilePrint",      "ToolsScanNetwork", "ToolsCheckSpelling",
                                    "FileSaveAs",     "ToolsTimestamps",  "ToolsDeleteAttachments",
                                    "EditCopy",       "EditCut",          "ToolsRecipients",
                                    "ToolsAdminister"};

bool is(const QString& name, const char* item) {
  return name.compare(QLatin1String(item), Qt::CaseInsensitive) == 0;
}

// The focused edit field, when one has the focus.
QTextEdit* focusedField() { return qobject_cast<QTextEdit*>(QApplication::focusWidget()); }

}  // namespace

bool WindowMain::hasMenuHandler(const QString& name) const {
  for (const char* item : handledItems)
    if (is(name, item)) return true;
  return false;
}

bool WindowMain::menuHandler(const QString& name) {
  if (is(name, "FilePrint")) {
    inBoxPart->cmdTranscriptPrint();
  } else if (is(name, "ToolsScanNetwork")) {
    cmdScanNetwork();
  } else if (is(name, "ToolsCheckSpelling")) {
    outBoxPart->forceFullSpellCorrection();
  } else if (is(name, "ToolsTimestamps") || is(name, "ToolsRecipients")) {
    const QString key = is(name, "ToolsTimestamps") ? QStringLiteral("showTimestamps")
                                                    : QStringLiteral("showRecipients");
    // Only the stored preference is flipped and saved here; EnableMenuItems reads it back for the
    // item's caption.
    host.prefs().setSave(key, variant(!host.prefs().get(key).toBool()));
  } else if (is(name, "ToolsDeleteAttachments")) {
    cmdDeleteAttachments();
  } else if (is(name, "EditCopy") || is(name, "EditCut")) {
    return copyPlain(is(name, "EditCut"));
  } else if (is(name, "ToolsAdminister")) {
    setWindowAdminState(true);
  }
  return false;
}

bool WindowMain::copyPlain(bool cut) {
  // With styled copying on this declines before touching anything, which leaves the command to
  // another handler.
  if (copyWithStyle) return false;
  QWidget* focus = QApplication::focusWidget();
  if (QTextEdit* field = focusedField()) {
    // A long line shown in several blocks copies as one line.
    const QTextCursor selection = field->textCursor();
    const QString selected =
        slicedTextInserter::plainText(*field->document(), selection.selectionStart(),
                                      selection.selectionEnd())
            .replace(QLatin1Char('\n'), QLatin1Char('\r'));
    // A read-only field (the transcript) gives nothing up to a cut.
    if (cut && field->isReadOnly()) return true;
    QGuiApplication::clipboard()->setText(selected);
    if (cut) {
      // A field with an undo core deletes through that core; removing text by the cursor would
      // change it behind the core's back.
      if (auto* undoable = qobject_cast<editFieldUndoable*>(field))
        undoable->core().deleteText(0);
      else
        field->textCursor().removeSelectedText();
    }
  } else if (!cut && focus && focus == dests_lb) {
    // With the recipient list focused, Copy gives the selected names parted by carriage returns,
    // the same break as in copied text. A cut there changes nothing but is still answered true.
    QGuiApplication::clipboard()->setText(destsPart->selectedNames().join(QLatin1Char('\r')));
  }
  return true;
}

void WindowMain::EnableMenuItems(const itemLookup& item) {
  // The lookup may answer null for an item, so each one is tested before use.
  if (QAction* a = item(QStringLiteral("ToolsScanNetwork"))) a->setEnabled(host.canScanNetwork());
  if (QAction* a = item(QStringLiteral("ToolsCheckSpelling"))) a->setEnabled(spellerInitialized);
  if (QAction* a = item(QStringLiteral("ToolsTimestamps"))) {
    // The caption names what choosing the item will do next, so a stored true reads Hide.
    a->setText(host.prefs().get(QStringLiteral("showTimestamps")).toBool()
                   ? QStringLiteral("Hide Time-stamps")
                   : QStringLiteral("Show Time-stamps"));
    a->setEnabled(true);
  }
  if (QAction* a = item(QStringLiteral("ToolsRecipients"))) {
    a->setText(host.prefs().get(QStringLiteral("showRecipients")).toBool()
                   ? QStringLiteral("Hide  Recipients")
                   : QStringLiteral("Show  Recipients"));
    a->setEnabled(true);
  }
  if (QAction* a = item(QStringLiteral("ToolsDeleteAttachments"))) {
    const bool waiting = wellPart->isVisible();
    a->setVisible(waiting);
    a->setEnabled(waiting);
  }
}

void WindowMain::keyPressEvent(QKeyEvent* event) {
  betaStuff::guarded([&] {
    QString key = editKeys::fromEvent(*event);
    // On macOS Qt reports the Command key as ControlModifier, so this one test serves there and
    // for Ctrl elsewhere.
    const bool command = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // Command-Shift-digit chooses a group by the digit on the key, not by what Shift types.
    if (command && shift && editKeys::digitOf(*event) >= 0)
      key = QString::number(editKeys::digitOf(*event));
    // An accepted event ends here; a key that nothing took goes on to the base class.
    if (!key.isEmpty() && Event_KeyDown(key, command, shift)) return event->accept();
    winStateWindow::keyPressEvent(event);
  });
}

bool WindowMain::eventFilter(QObject* watched, QEvent* event) {
  return betaStuff::guarded(betaStuff::failWith(false), [&]() -> bool {
    if (watched == outBox && event->type() == QEvent::KeyPress)
      commandHeld = static_cast<QKeyEvent*>(event)->modifiers() & Qt::ControlModifier;
    if (watched == outBox && event->type() == QEvent::FocusIn) host.doResetIdle();
    // Showing or hiding the menu bar changes the room it takes without any child being added, so
    // event() alone would not notice it.
    if (qobject_cast<QMenuBar*>(watched) &&
        (event->type() == QEvent::Show || event->type() == QEvent::Hide))
      menuBarChanged();
    return winStateWindow::eventFilter(watched, event);
  });
}

// --- layout ------------------------------------------------------------------------------------

void WindowMain::dividersOpen() {
  v_div->Open();
  h_div->Open();
  // v_div gets the controls to its left and right, h_div those above and below it; the minimums
  // are accordingly widths for the first and heights for the second.
  v_div->smallC = outBox;
  v_div->smallMin = 150;
  v_div->bigC = dests_lb;
  v_div->bigMin = 100;
  h_div->smallC = inBox;
  h_div->smallMin = 60;
  h_div->bigC = outBox;
  h_div->bigMin = 65;
  connect(v_div, &divider::doMove, this,
          betaStuff::guardedSlot([this](int32_t delta) { v_div_doMove(delta); }));
  connect(h_div, &divider::doMove, this,
          betaStuff::guardedSlot([this](int32_t delta) { h_div_doMove(delta); }));
  connect(v_div, &divider::dragFinished, this,
          betaStuff::guardedSlot([this] { dividersDragFinished(); }));
  connect(h_div, &divider::dragFinished, this,
          betaStuff::guardedSlot([this] { dividersDragFinished(); }));
}

// The four numbers given to moveBy are the changes of left, top, width and height. A delta of 10
// moves the recipients' column 10 right and makes it 10 narrower, so its right edge stays, while
// outBox, inBox and h_div become 10 wider.
void WindowMain::v_div_doMove(int32_t delta) {
  places->moveBy(groups_bvb, delta, 0, -delta, 0);
  places->moveBy(destGuessField, delta, 0, -delta, 0);
  places->moveBy(dests_lb, delta, 0, -delta, 0);
  places->moveBy(outBox, 0, 0, delta, 0);
  places->moveBy(inBox, 0, 0, delta, 0);
  places->moveBy(h_div, 0, 0, delta, 0);
  groups_bvb->resized();
}

// A delta of 10 makes inBox 10 taller and outBox start 10 lower and lose 10 in height, so the
// bottom edge of outBox stays where it is.
void WindowMain::h_div_doMove(int32_t delta) {
  places->moveBy(inBox, 0, 0, 0, delta);
  places->moveBy(outBox, 0, delta, 0, -delta);
}

void WindowMain::dividersDragFinished() {
  // Until a layout record has been loaded or made there is nothing to store a drag in.
  if (!myState) return;
  myState->setStateFromWindow(*this);
  winStates->save();
}

void WindowMain::Event_Resizing() {
  h_div->moveDivider(0, true, false);
  v_div->moveDivider(0, true, false);
  ZBdoResize();
}

void WindowMain::Event_Resized() {
  h_div->moveDivider(0, true, false);
  v_div->moveDivider(0, true, false);
  // Set when this resize comes from setHeight inside ZBsetVisible; the bottom locks are then put
  // back for the controls and the buttons, and the flag is used up.
  if (doingUnlockedBottomResize) {
    doingUnlockedBottomResize = false;
    ZBsetBottomLock(true);
  }
  ZBdoResize();
}

void WindowMain::Resized() {
  // The controls have their places for the new size already: the layout hears of a resize
  // before the window does.
  Event_Resized();
}

// geometry() counts from the window's top edge, menu bar included. Taking the bar's room off gives
// the place in the content area, so stored layouts do not depend on the bar: a separator at 451
// under a bar of 22 is at 429.
QRect WindowMain::placeOf(const QWidget* control) const {
  return control->geometry().translated(0, -menuBarRoom());
}

QRect WindowMain::compositionPlace() { return placeOf(outBox); }

int32_t WindowMain::dividerH() { return placeOf(h_div).top(); }
int32_t WindowMain::dividerV() { return placeOf(v_div).left(); }

void WindowMain::moveDividers(int32_t deltaH, int32_t deltaV) {
  h_div->moveDivider(deltaH, true, true);
  v_div->moveDivider(deltaV, true, true);
}

bool WindowMain::quickRepliesShown() { return !ZBbuttonsSeparator->isHidden(); }
int32_t WindowMain::quickRepliesTop() { return placeOf(ZBbuttonsSeparator).top(); }
// While there is no group, 28 stands in, the same number that ZBsetupButtons passes last to a new
// one.
int32_t WindowMain::quickRepliesHeight() { return YVb ? YVb->height() : 28; }

void WindowMain::showQuickReplies(bool shown) {
  // Needed although ZBsetVisible turns the disclosure too: that method returns early, before doing
  // so, when the bar is already as asked.
  zb_pop->setFacing(shown ? 3 : 0);
  ZBsetVisible(shown);
}

void WindowMain::layoutNow() {
  // activate does nothing for a layout that counts as up to date, so it is marked stale first.
  places->invalidate();
  places->activate();
}

void WindowMain::makeNewWindowState() {
  // Hidden before the window is read, so that a fresh record starts with the bar closed.
  ZBsetVisible(false);
  myState = std::make_shared<pellomWinState>();
  myState->setStateFromWindow(*this);
}

// A null pointer or a record of another type fails the cast, so neither passes as this window's
// own.
bool WindowMain::isOwnState(const std::shared_ptr<quillet::windowState>& state) {
  return std::dynamic_pointer_cast<pellomWinState>(state) != nullptr;
}

int WindowMain::menuBarRoom() const {
  QWidget* bar = layout() ? layout()->menuBar() : nullptr;
  if (!bar || bar->isHidden()) return 0;
  // A menu bar may wrap onto more rows in a narrow window, so its height is asked for the present
  // width. A negative answer means that height does not depend on width, and the size hint is
  // used.
  const int h = bar->heightForWidth(width());
  return h < 0 ? bar->sizeHint().height() : h;
}

// Height and setHeight speak of the content area. With a menu bar of 22, setHeight(465) makes the
// window 487 high, and Height() answers 465 again.
int32_t WindowMain::Height() { return height() - menuBarRoom(); }
int32_t WindowMain::MinHeight() { return 200; }
void WindowMain::setHeight(int32_t h) { resize(width(), h + menuBarRoom()); }

bool WindowMain::event(QEvent* event) {
  // From here on eventFilter hears when a menu bar given to the window is shown or hidden.
  if (event->type() == QEvent::ChildAdded) {
    if (auto* bar = qobject_cast<QMenuBar*>(static_cast<QChildEvent*>(event)->child()))
      bar->installEventFilter(this);
  }
  if (event->type() == QEvent::LayoutRequest) menuBarChanged();
  return winStateWindow::event(event);
}

void WindowMain::menuBarChanged() {
  // A menu bar given to the window (or shown in it) takes its room on top of the content area,
  // which keeps its size.
  const int room = menuBarRoom();
  // The resize below can itself lead to another layout request; an unchanged room ends the chain
  // here.
  if (room == knownMenuBarRoom) return;
  // A bar of 22 appearing gives 22, so a window of 465 grows to 487 and the content keeps its 465;
  // the same bar hidden gives -22 and undoes it.
  const int grow = room - knownMenuBarRoom;
  knownMenuBarRoom = room;
  // The minimum moves with the bar's room, so the content area stays at least 200 high with or
  // without a bar.
  setMinimumSize(300, 200 + room);
  resize(width(), height() + grow);
}

// --- closing -----------------------------------------------------------------------------------

bool WindowMain::Event_CancelClose() {
  // Outside a quit, closing the window hides the application instead, and true tells closeEvent to
  // refuse the close.
  if (host.quitting()) return false;
  host.hideApplication();
  return true;
}

void WindowMain::Event_Close() {
  wellPart->close();
  // The final layout is taken into the record first, so that the save below writes the window as
  // it was at closing.
  if (myState) myState->setStateFromWindow(*this);
  if (winStates) winStates->save();
}

void WindowMain::closeEvent(QCloseEvent* event) {
  betaStuff::guarded([&] {
    // A refused close skips Event_Close, so the well stays open and no layout is saved for it.
    if (Event_CancelClose()) return event->ignore();
    Event_Close();
    event->accept();
  });
}

void WindowMain::changeEvent(QEvent* event) {
  betaStuff::guarded([&] {
    // This event comes both when the window gains and when it loses activation; isActiveWindow
    // picks out the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
      host.doResetIdle();
      activated = true;
    }
    winStateWindow::changeEvent(event);
  });
}

}  // namespace quillet
