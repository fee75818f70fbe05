#include "mainwindow/WindowMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <cstdio>

#include "core/SystemAlerts.h"
#include "core/XJtransferProgress.h"
#include "core/logger.h"
#include "core/preferences.h"
#include "core/sendProgress.h"
#include "core/ui/qtProgressBarView.h"
#include "core/ui/qtStaticTextView.h"
#include "core/ui/windowDeclares.h"
#include "editing/editFieldUndoable.h"
#include "editing/editKeys.h"
#include "editing/typeAhead.h"
#include "mainwindow/XJattachmentWellHandler.h"
#include "mainwindow/funniesLine.h"
#include "mainwindow/liveSpellingField.h"
#include "mainwindow/mainWindowAttachments.h"
#include "mainwindow/mainWindowHost.h"
#include "mainwindow/mainWindowParts.h"
#include "mainwindow/pellomWinState.h"
#include "mainwindow/reminderPopUp.h"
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
  const char* name;
  QRect place;
  int locks;
};

constexpr int none = L::lockLeft | L::lockTop;

const controlPlace controlTable[] = {
    {"funnies_stxt", {21, 8, 541, 15}, L::lockLeft | L::lockRight | L::lockTop},
    {"outBox", {20, 267, 375, 125}, L::lockLeft | L::lockRight | L::lockBottom},
    {"dests_lb", {409, 59, 153, 333}, L::lockTop | L::lockRight | L::lockBottom},
    {"send_but", {492, 404, 70, 20}, L::lockRight | L::lockBottom},
    {"attach_well_mac", {241, 5, 56, 28}, none},
    {"attach_well_pic", {248, 9, 16, 20}, none},
    {"scanning", {560, 5, 16, 16}, L::lockRight | L::lockTop},
    {"transferProgressBar", {20, 403, 330, 12}, L::lockLeft | L::lockRight | L::lockBottom},
    {"transferProgressCaption", {21, 414, 332, 15}, L::lockLeft | L::lockRight | L::lockBottom},
    {"flasherPic", {5, 20, 11, 14}, none},
    {"hangup_but", {362, 404, 70, 20}, L::lockRight | L::lockBottom},
    {"winMenuSeparator", {-4, -1, 617, 4}, L::lockLeft | L::lockRight | L::lockTop},
    {"groups_bvb", {409, 36, 153, 23}, L::lockRight | L::lockTop},
    {"reminder_bvb", {-50, 5, 36, 22}, L::lockRight | L::lockBottom},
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

QFont sized(const QWidget& control, int points) {
  QFont font = control.font();
  font.setPointSize(points);
  return font;
}

QToolButton* bevelButton(QWidget* window, const QString& caption) {
  auto* button = new QToolButton(window);
  button->setText(caption);
  button->setFont(sized(*button, 11));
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

WindowMain::WindowMain(mainWindowHost& theHost) : host(theHost) {
  setWindowTitle(QStringLiteral("Quillet"));
  makeControls();
  funnies = makeFunniesLine(*this);
  Event_Open();
  resize(places->sizeHint());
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
  outBox->installEventFilter(this);
  outBox->core().keyDown = [this](const QString& key) { return outBox_KeyDown(key); };
  outBox->core().commandKey = [this](const QString& key) { return outBox_commandKey(key); };
  connect(outBox, &QTextEdit::textChanged, this, [this] { enableOutBoxButtons(); });

  destsPart = makeRecipientList(*this);
  dests_lb = destsPart->control();

  send_but = pushButton(this, QStringLiteral("Send"));
  connect(send_but, &QPushButton::clicked, this, [this] { cmdSendMessage(); });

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
  flasherPic->setPixmap(QPixmap(QStringLiteral(":/quillet5/statusUnread.png")));

  hangup_but = pushButton(this, QStringLiteral("Hang up"));
  connect(hangup_but, &QPushButton::clicked, this, [this] { cmdSendHangup(); });

  winMenuSeparator = separator(this);
  winMenuSeparator->setEnabled(false);
  winMenuSeparator->hide();

  groups_bvb = destsPart->groupsButton();

  reminderPart = host.makeReminderPopUp(this);
  reminder_bvb = reminderPart->control();
  reminder_bvb->hide();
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
  zb_pop = new QToolButton(this);
  zb_pop->setArrowType(Qt::RightArrow);
  zb_pop->setAutoRaise(true);
  zb_pop->setFocusPolicy(Qt::NoFocus);
  connect(zb_pop, &QToolButton::clicked, this, [this] {
    if (initializingWinStates) return;
    ZBsetVisible(zb_pop->arrowType() == Qt::RightArrow);
    if (myState) {
      myState->setStateFromWindow(*this);
      winStates->save();
    }
  });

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
    if (!control) continue;
    control->setObjectName(name);
    byName[name] = control;
    places->add(control, row.place, row.locks);
    if (control->focusPolicy() != Qt::NoFocus) {
      if (previous) setTabOrder(previous, control);
      previous = control;
    }
  }
}

void WindowMain::Event_Open() {
  setAcceptDrops(true);
  YVclient = std::make_unique<XJwindowYVbuttonsClient>(*this);
  ZBsetupButtons();
  barView = std::make_unique<qtProgressBarView>(transferProgressBar);
  captionView = std::make_unique<qtStaticTextView>(transferProgressCaption);
  progressDisplay = std::make_unique<sendProgress>(barView.get(), captionView.get());
  transferProgress = std::make_unique<XJtransferProgress>(progressDisplay.get(), captionView.get());
  attachmentsPart = makeAttachments(*this);
  newMessageFlasher =
      std::make_unique<flasher>(flasherPic, QPixmap(QStringLiteral(":/quillet5/statusUnread.png")));
  dividersOpen();
}

QWidget* WindowMain::control(const QString& name) {
  const auto found = byName.find(name);
  return found == byName.end() ? nullptr : found->second;
}

// --- mainWindowView ----------------------------------------------------------------------------

void WindowMain::Show() { windowDeclares::SelectWindow(this); }

void WindowMain::attachmentsAdd(const QStringList& files) {
  attachmentsPart->attachmentsAdd(files);
}

void WindowMain::attachmentsClear() {
  if (attachmentsPart)
    attachmentsPart->attachmentsClear();
  else
    attachments.reset();
}

void WindowMain::cmdGetAddAttachment() { attachmentsPart->cmdGetAddAttachment(); }

void WindowMain::cmdDeleteAttachments() { attachmentsPart->cmdDeleteAttachments(); }

bool WindowMain::attachWellVisible() { return wellPart->isVisible(); }

void WindowMain::startSpellInitialize() {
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
  showRecipients = on;
  inBoxPart->setShowRecipients(on);
}
void WindowMain::setFunniesVisState(bool visible) { funnies->setFunniesVisState(visible); }

// --- arrivalMainWindow -------------------------------------------------------------------------

void WindowMain::addMessageToTranscript(std::shared_ptr<XJmessage> message) {
  inBoxPart->addMessageToTranscript(message);
  echo(message->get(QStringLiteral("orig")).toString() + QStringLiteral(": ") +
       message->get(QStringLiteral("text")).toString());
  canHangUp = true;
  enableOutBoxButtons();
}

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
  const bool anySelected = !destsPart->selectedNames().isEmpty();
  const bool hasContent =
      !outBox->toPlainText().isEmpty() || (attachments && attachments->getCount() >= 1);
  send_but->setEnabled((hasContent && anySelected) || reminderPart->reminderDelay() > 0);
  hangup_but->setEnabled(anySelected && canHangUp);
  if (YVb) YVb->enable(anySelected);
}

bool WindowMain::keyboardSendMail(const QString& key, bool command) {
  using editKeys::is;
  const bool sendKey = is(key, editKeys::enter) ||
                       (is(key, editKeys::returnKey) && returnKeySends && !command) ||
                       (is(key, editKeys::returnKey) && !returnKeySends && command);
  if (!sendKey || !send_but->isEnabled() || send_but->isHidden()) return false;
  cmdSendMessage();
  return true;
}

bool WindowMain::selectNextField() {
  QTextCursor cursor = outBox->textCursor();
  const int from = cursor.selectionStart() + 1;
  const int found = outBox->toPlainText().indexOf(QStringLiteral(": "), from);
  if (found < 0) return false;
  cursor.setPosition(found + 2);
  outBox->setTextCursor(cursor);
  return true;
}

bool WindowMain::outBox_KeyDown(const QString& key) {
  if (editKeys::is(key, editKeys::tab)) return selectNextField();
  return keyboardSendMail(key, commandHeld);
}

bool WindowMain::outBox_commandKey(const QString& key) {
  if (handleSpecialCommandKeys(key, false)) return true;
  if (keyboardSendMail(key, true)) return true;
  if (!editKeys::is(key, editKeys::returnKey)) return false;
  QTextCursor end = outBox->textCursor();
  end.movePosition(QTextCursor::End);
  outBox->setTextCursor(end);
  outBox->core().insertText(QStringLiteral("\n"), true);
  return true;
}

bool WindowMain::attachmentCheckFails() {
  const QString paths = attachments ? attachments->getMissingAttachmentPaths() : QString();
  if (paths.isEmpty()) return false;
  const bool several = paths.contains(QLatin1Char('\r'));
  SystemAlerts::SystemAlert(
      SystemAlerts::cautionAlert,
      several ? QStringLiteral("The following attachments are missing: ")
              : QStringLiteral("The following attachment is missing: "),
      paths + QStringLiteral("\r\rAll attachments have been cleared.  Please re-attach the "
                             "desired files."));
  attachmentsClear();
  enableOutBoxButtons();
  return true;
}

void WindowMain::cmdSendMessage() {
  host.doResetIdle();
  const int32_t n = attachments ? attachments->getCount() : 0;
  if (n >= 1 && attachmentCheckFails()) return;
  QString text = outBox->toPlainText();
  if (text.isEmpty() && n >= 1) {
    text = (n == 1 ? QStringLiteral("Attachment: $") : QStringLiteral("Attachments: $"))
               .replace(QLatin1Char('$'), attachments->getText(QStringLiteral(", ")));
  }
  canHangUp = true;
  send(QStringLiteral("alert"), text, attachments, nullptr, reminderPart->reminderDelay(),
       QString());
  clearMainWindowSetup_(true);
}

void WindowMain::send(const QString& type, const QString& text,
                      std::shared_ptr<XJattacher> attacher, const QImage* icon, double reminderTime,
                      const QString& note) {
  list recipients;
  const QStringList selected = destsPart->selectedNames();
  if (reminderTime > 0 && selected.isEmpty()) {
    recipients.append(variant(host.myName()));
  } else {
    for (const QString& name : selected) recipients.append(variant(name));
  }
  if (recipients.len() == 0) return;
  host.send(type, text, recipients, attacher, transferProgress.get(), icon, reminderTime);
  bool toMyself = false;
  for (int32_t i = 0; i < recipients.len(); ++i)
    toMyself =
        toMyself || recipients.get(i).toString().compare(host.myName(), Qt::CaseInsensitive) == 0;
  if (!(toMyself && !showRecipients))
    addMessageTextToTranscript(host.myName(), text, note, recipients, 0);
}

void WindowMain::clearMainWindowSetup_(bool clearText) {
  attachmentsClear();
  groups_bvb->setCaption(QStringLiteral("Groups"));
  if (clearText) {
    outBox->setFocus();
    outBox->setText(QString());
  }
  if (reminderPart->reminderDelay() > 0) reminderPart->clearReminder();
  destsPart->forgetTyping();
  enableOutBoxButtons();
}

void WindowMain::clearMainWindowSetup() {
  host.doResetIdle();
  destsPart->clearAllSelections();
  canHangUp = false;
  clearMainWindowSetup_(true);
}

// --- hang-up -----------------------------------------------------------------------------------

void WindowMain::cmdSendHangup() {
  host.doResetIdle();
  send(QStringLiteral("hang"), QString(), nullptr, nullptr, 0, QStringLiteral("Hang Up"));
  clearMainWindowSetup();
}

void WindowMain::doHangup(std::shared_ptr<XJmessage> message) {
  const QString from = message->get(QStringLiteral("orig")).toString();
  lastFrom = from;
  inBoxPart->setLastFrom(from);
  addMessageTextToTranscript(from, message->get(QStringLiteral("text")).toString(),
                             QStringLiteral("Hang Up"), list(), 0);
  destsPart->deselect(from);
  if (host.prefs().get(QStringLiteral("archiveOnHangup")).toBool())
    inBoxPart->cmdTranscriptArchive(false);
  enableOutBoxButtons();
}

// --- quick-reply bar ---------------------------------------------------------------------------

void WindowMain::ZBsetupButtons() {}
void WindowMain::ZBsetVisible(bool) {}
void WindowMain::ZBsetBottomLock(bool) {}
void WindowMain::ZBdoResize() {}
void WindowMain::cmdSendZibBackMessage(int32_t) {}

// --- keys and commands -------------------------------------------------------------------------

bool WindowMain::Event_KeyDown(const QString&, bool, bool) { return false; }
bool WindowMain::handleSpecialCommandKeys(const QString&, bool) { return false; }
void WindowMain::cmdScanNetwork() {
  host.doResetIdle();
  host.scanNetwork();
}
void WindowMain::setWindowAdminState(bool) {}
bool WindowMain::hasMenuHandler(const QString&) const { return false; }
bool WindowMain::menuHandler(const QString&) { return false; }
void WindowMain::EnableMenuItems(const itemLookup&) {}

void WindowMain::keyPressEvent(QKeyEvent* event) { QWidget::keyPressEvent(event); }

bool WindowMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == outBox && event->type() == QEvent::KeyPress)
    commandHeld = static_cast<QKeyEvent*>(event)->modifiers() & Qt::ControlModifier;
  return winStateWindow::eventFilter(watched, event);
}

// --- layout ------------------------------------------------------------------------------------

void WindowMain::dividersOpen() {}
void WindowMain::v_div_doMove(int32_t) {}
void WindowMain::h_div_doMove(int32_t) {}
void WindowMain::dividersDragFinished() {}
void WindowMain::Event_Resizing() {}
void WindowMain::Event_Resized() {}
void WindowMain::Resized() {}

void WindowMain::makeNewWindowState() {
  myState = std::make_shared<pellomWinState>();
  myState->setStateFromWindow(*this);
}

bool WindowMain::isOwnState(const std::shared_ptr<quillet::windowState>& state) {
  return std::dynamic_pointer_cast<pellomWinState>(state) != nullptr;
}

int WindowMain::menuBarRoom() const {
  QWidget* bar = layout() ? layout()->menuBar() : nullptr;
  if (!bar || bar->isHidden()) return 0;
  const int h = bar->heightForWidth(width());
  return h < 0 ? bar->sizeHint().height() : h;
}

int32_t WindowMain::Height() { return height() - menuBarRoom(); }
int32_t WindowMain::MinHeight() { return 200; }
void WindowMain::setHeight(int32_t h) { resize(width(), h + menuBarRoom()); }

// --- closing -----------------------------------------------------------------------------------

bool WindowMain::Event_CancelClose() {
  if (host.quitting()) return false;
  host.hideApplication();
  return true;
}

void WindowMain::Event_Close() {
  wellPart->close();
  if (myState) myState->setStateFromWindow(*this);
  if (winStates) winStates->save();
}

void WindowMain::closeEvent(QCloseEvent* event) {
  if (Event_CancelClose()) return event->ignore();
  Event_Close();
  event->accept();
}

void WindowMain::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
    host.doResetIdle();
    activated = true;
  }
  winStateWindow::changeEvent(event);
}

}  // namespace quillet
