/*
 * Builds the archive window and routes its events: a folder's transcripts are listed in
 * message_lb, and one of them can be read in inBox, which occupies the same place. Buttons and
 * menu actions share the cmd methods. Deletions, changes and new rows reported by the application
 * update the list, closing the open transcript when its message goes. URLpos holds the links found
 * in the shown text and serves both the pointer shape and the click. Closing merely hides the
 * window until closeAtQuit or the host's quitting lets it really close.
 */
#include "archive/WindowArchives.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextEdit>

#include "archive/ZQfolders.h"
#include "archive/archiveHost.h"
#include "archive/archiveViews.h"
#include "archive/findState.h"
#include "core/TextAttributes.h"
#include "core/betaStuff.h"
#include "core/preferences.h"
#include "core/stringUtilities.h"
#include "core/textPump.h"
#include "core/ui/ProcessDeclares.h"
#include "core/ui/slicedTextInserter.h"
#include "core/ui/textStyling.h"
#include "messages/XJenvelope.h"
#include "messages/XJenvelopeStuff.h"
#include "widgets/anchorLayout.h"
#include "widgets/bevelPopUp.h"
#include "widgets/messageList.h"
#include "widgets/messageListStuff.h"

namespace quillet {

namespace {

QToolButton* bevelButton(const QString& caption) {
  auto* button = new QToolButton;
  button->setText(caption);
  button->setFocusPolicy(Qt::NoFocus);
  QFont font = button->font();
  font.setPointSize(11);
  button->setFont(font);
  // A tool button keeps to its size hint unless it may grow: the design's rectangle rules here.
  button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  return button;
}

}  // namespace

WindowArchives::WindowArchives(archiveHost& host, preferences& prefs, preferences& winStates,
                               ZQfolders& folders, messageListMessenger& messenger)
    : winStateWindow(nullptr, Qt::Window), host(host), prefs(prefs), folders(folders) {
  // Asks for the keys held at this moment; QGuiApplication::keyboardModifiers() would give the
  // state as of the last event processed.
  keyboardModifiers = [] { return QGuiApplication::queryKeyboardModifiers(); };
  beep = [] { QApplication::beep(); };
  setWindowTitle(QStringLiteral("Archives"));
  buildControls();
  // The lambda keeps a reference to `host`, which must therefore outlive the list.
  message_lb->pictures = [&host](const QString& name) { return host.picture(name); };
  message_lb->prefs = &prefs;
  message_lb->restoreColumnWidths(false);
  message_lb->initialize(&messenger, messageCount_txt);
  enableInBoxButtons();  // Event_Open

  // Without a stored state the window starts hidden (makeNewWindowState).
  visibleByDesign = false;
  Constructor(winStates, QStringLiteral("archives"));

  buildFolderMenus();
  setupFoldersMenus(QStringLiteral("In"));
  // Loaded last: the list has its messenger, preferences and count label by now.
  cmdLoadFolder(QStringLiteral("In"));
}

WindowArchives::~WindowArchives() {
  // The list's widths outlive it in the settings (its Close).
  betaStuff::guarded([&] { message_lb->saveColumnWidths(); });
}

// Makes the controls, places them by design coordinates and connects them. It must run before
// anything else in the constructor touches message_lb or messageCount_txt, which are created here.
void WindowArchives::buildControls() {
  QFont font = this->font();
  font.setPointSize(12);
  setFont(font);

  inBox = archiveViews::makeTranscriptView();
  inBoxInserter = new slicedTextInserter(*inBox);
  // Appended, not assigned, so that links reported in several calls all stay clickable.
  inBoxInserter->linksFound = [this](const QList<int32_t>& found) { URLpos.append(found); };
  inBoxInserter->takeStart = [this](slicedTextInserter::run& front, qsizetype from) {
    return takeStretch(front, from);
  };
  message_lb = new messageList;
  open_but = bevelButton(QStringLiteral("Open"));
  print_but = bevelButton(QStringLiteral("Print"));
  delete_but = bevelButton(QStringLiteral("Delete"));
  find_but = bevelButton(QStringLiteral("Find"));
  folders_ftab = new bevelPopUp;
  folders_ftab->setFocusPolicy(Qt::NoFocus);
  folders_ftab->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  messageCount_txt = new QLabel;
  messageCount_txt->setTextFormat(Qt::PlainText);
  QFont small = messageCount_txt->font();
  small.setPointSize(10);
  messageCount_txt->setFont(small);
  saveas_but = bevelButton(QStringLiteral("Save As"));
  // The label is written after the layout has grown the design: it is laid out for a long count.
  messageCount_txt->setText(QStringLiteral("Transcripts: 88888 (88888 unread)"));

  using L = anchorLayout;
  // Positions are given for a 583 by 268 window: the list's rectangle ends at 562 and 250, leaving
  // margins of 21 on the right and 18 below.
  auto* layout = new anchorLayout(this, QSize(583, 268));
  layout->add(inBox, {20, 36, 542, 214}, L::lockAll);
  layout->add(message_lb, {20, 36, 542, 214}, L::lockAll);
  layout->add(open_but, {161, 14, 48, 18});
  layout->add(print_but, {212, 14, 48, 18});
  layout->add(delete_but, {314, 14, 48, 18});
  layout->add(find_but, {365, 14, 48, 18});
  layout->add(folders_ftab, {20, 14, 133, 23});
  layout->add(messageCount_txt, {422, 20, 144, 12}, L::lockLeft | L::lockRight | L::lockTop);
  layout->add(saveas_but, {263, 14, 48, 18});
  // The layout may have grown the design to fit the controls, so both sizes go through grown()
  // instead of being used as they stand.
  setMinimumSize(layout->grown(QSize(435, 125)));
  resize(layout->grown(QSize(583, 268)));
  inBox->hide();
  messageCount_txt->clear();

  // The list's Open: user-sized Who and Notes, nothing narrower than 50 pixels, rows of 17.
  message_lb->header()->setMinimumSectionSize(0);
  message_lb->setIconSize(QSize(16, 16));
  // Both the widget and its viewport are watched: in a Qt scroll area keys reach the widget and
  // mouse events the viewport.
  message_lb->installEventFilter(this);
  message_lb->viewport()->installEventFilter(this);
  inBox->installEventFilter(this);
  inBox->viewport()->installEventFilter(this);
  // Without tracking, moves arrive only while a button is held, and the pointer would not change
  // over a link.
  inBox->viewport()->setMouseTracking(true);

  delCaption_timer.setInterval(100);
  connect(&delCaption_timer, &QTimer::timeout, this,
          betaStuff::guardedSlot([this] { delCaption_timer_Action(); }));
  connect(open_but, &QToolButton::clicked, this,
          betaStuff::guardedSlot([this] { cmdOpenClose(true); }));
  connect(print_but, &QToolButton::clicked, this, betaStuff::guardedSlot([this] { cmdPrint(); }));
  connect(saveas_but, &QToolButton::clicked, this, betaStuff::guardedSlot([this] { cmdSaveAs(); }));
  connect(delete_but, &QToolButton::clicked, this, betaStuff::guardedSlot([this] { cmdDelete(); }));
  connect(find_but, &QToolButton::clicked, this, betaStuff::guardedSlot([this] { cmdFind(); }));
  delete_but->installEventFilter(this);
  folders_ftab->installEventFilter(this);
  connect(message_lb, &QTreeWidget::itemSelectionChanged, this,
          betaStuff::guardedSlot([this] { message_lb_Change(); }));
  connect(message_lb, &QTreeWidget::itemDoubleClicked, this,
          betaStuff::guardedSlot([this] { cmdOpenClose(true); }));
  message_lb->cellAction = [this](int32_t row, int32_t column) {
    message_lb_CellAction(row, column);
  };
  connect(message_lb->header(), &QHeaderView::sectionPressed, this,
          betaStuff::guardedSlot([this](int column) { message_lb_HeaderPressed(column); }));
  connect(folders_ftab, &bevelPopUp::MouseDown, this,
          betaStuff::guardedSlot([this](int, int) { folders_ftab_MouseDown(); }));
  connect(folders_ftab, &bevelPopUp::Change, this,
          betaStuff::guardedSlot([this](HCMenu* menu) { folders_ftab_Change(menu); }));
  folders_ftab_Open();
}

// The base version runs first and this one then turns its result to hidden; myState must exist by
// that point, as it is written through without a check.
void WindowArchives::makeNewWindowState() {
  winStateWindow::makeNewWindowState();
  myState->visible = false;
  hide();
}

// ---- window events

void WindowArchives::closeEvent(QCloseEvent* event) {
  betaStuff::guarded([&] {
    // While the program runs the window only hides, keeping its folder, selection and search.
    if (!closing && !host.quitting()) {
      event->ignore();
      hide();
      return;
    }
    event->accept();
  });
}

// Does the quitting work once: a repeated call returns at the first test. `closing` is set before
// close(), since closeEvent would otherwise just hide the window if the host isn't quitting yet.
void WindowArchives::closeAtQuit() {
  if (closing) return;
  closing = true;
  betaStuff::guarded([&] {
    if (prefs.get(QStringLiteral("trashOptions")).toInt() == -1) doEmptyTrash();
    // While the program is hidden its windows are unmapped: the stored visibility is the one
    // from before it hid.
    if (myState && ProcessDeclares::isCarbonAppVisible()) myState->visible = isVisible();
    if (winStates) winStates->save();
    message_lb->saveColumnWidths();
  });
  close();
}

void WindowArchives::changeEvent(QEvent* event) {
  betaStuff::guarded([&] {
    winStateWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange) return;
    if (isActiveWindow()) {
      Event_Activate();
    } else {
      Event_Deactivate();
    }
  });
}

// Returns an index into URLpos, not a link number, or -1. Links are stored as pairs of a start and
// an end that lies one beyond the link's own: for {10, 31, 50, 61} position 29 gives 0, 30 gives
// -1 and 55 gives 2. The bound on k + 1 keeps an odd last entry from being read as a pair.
int32_t WindowArchives::linkAt(int32_t position) const {
  for (qsizetype k = 0; k + 1 < URLpos.size(); k += 2)
    if (URLpos[k] <= position && position < URLpos[k + 1] - 1) return static_cast<int32_t>(k);
  return -1;
}

void WindowArchives::Event_Activate() { folders_ftab->setEnabled(true); }

void WindowArchives::Event_Deactivate() { folders_ftab->setEnabled(false); }

void WindowArchives::keyPressEvent(QKeyEvent* event) {
  betaStuff::guarded([&] {
    if (Event_KeyDown(event->key(), event->modifiers())) {
      event->accept();
      return;
    }
    winStateWindow::keyPressEvent(event);
  });
}

// True means handled, which stops keyPressEvent from passing the key to the base class. Ctrl+W
// hides the window but reports false, so the key still goes on.
bool WindowArchives::Event_KeyDown(int key, Qt::KeyboardModifiers modifiers) {
  if (!(modifiers & Qt::ControlModifier)) return false;
  if (key == Qt::Key_W) {
    hide();
    return false;
  }
  // QKeySequence turns the key code into its text, Qt::Key_G into "G", the form the next method
  // compares.
  return handleSpecialCommandKeys(QKeySequence(key).toString(), modifiers);
}

bool WindowArchives::handleSpecialCommandKeys(const QString& key, Qt::KeyboardModifiers modifiers) {
  // Shift with Find Again's key searches backwards.
  if (key.compare(QLatin1String("G"), Qt::CaseInsensitive) != 0) return false;
  if (!(modifiers & Qt::ShiftModifier)) return false;
  doFind(QString(), -1);
  return true;
}

// Returning true swallows the event, false lets the watched widget handle it as usual. Thus the
// branches for resizing, entering and leaving, and pointer moves return false: they add to the
// widget's behaviour.
bool WindowArchives::eventFilter(QObject* watched, QEvent* event) {
  return betaStuff::guarded(betaStuff::failWith(false), [&]() -> bool {
    if (watched == folders_ftab && event->type() == QEvent::Resize) {
      // The pop-up draws its face for its size.
      folders_ftab->resized();
      return false;
    }
    if (watched == delete_but) {
      if (event->type() == QEvent::Enter) delete_but_MouseEnter();
      if (event->type() == QEvent::Leave) delete_but_MouseExit();
      return false;
    }
    if (watched == message_lb && event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      return message_lb_KeyDown(key->key(), key->modifiers());
    }
    if (watched == inBox && event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      // The menu bar's shortcuts (Copy, Select All, Find Again) still reach the bar.
      if ((key->modifiers() & Qt::ControlModifier) && key->key() != Qt::Key_O &&
          key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
      return inBox_KeyDown(key->key(), key->modifiers());
    }
    if (watched == inBox->viewport() &&
        (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonRelease)) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // The event came from the viewport, so its position is in the coordinates cursorForPosition
      // expects; the resulting text position is looked up in URLpos.
      const int32_t link = linkAt(inBox->cursorForPosition(mouse->position().toPoint()).position());
      inBox->viewport()->setCursor(link >= 0 ? Qt::PointingHandCursor : Qt::IBeamCursor);
      // Opens on release, not press, so that dragging across a link selects its text; a release
      // that leaves a selection opens nothing.
      if (event->type() == QEvent::MouseButtonRelease && link >= 0 &&
          mouse->button() == Qt::LeftButton && !inBox->textCursor().hasSelection()) {
        const int32_t start = URLpos[link];
        // Drops the extra one in the stored end: a pair 10, 31 gives length 20, the text from 10
        // up to 30.
        const int32_t length = URLpos[link + 1] - start - 1;
        // The link opens only through the link helper, whatever its text.
        stringUtilities::stringUtilitiesShowURL(
            slicedTextInserter::plainText(*inBox->document(), start, start + length));
      }
      return false;
    }
    if (watched == message_lb->viewport() && event->type() == QEvent::MouseButtonPress) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // Right button, or left with Meta, which on macOS is the Control key in Qt.
      const bool contextual =
          mouse->button() == Qt::RightButton ||
          (mouse->button() == Qt::LeftButton && (mouse->modifiers() & Qt::MetaModifier));
      if (!contextual) return false;
      const QModelIndex index = message_lb->indexAt(mouse->position().toPoint());
      if (!index.isValid()) return false;
      return message_lb_CellClick(index.row(), index.column(), true);
    }
    return winStateWindow::eventFilter(watched, event);
  });
}

// ---- the menu bar

void WindowArchives::Event_EnableMenuItems() {
  // menuItem may be unset, and may return null for a name; either way nothing is enabled or
  // disabled.
  if (!menuItem) return;
  auto enable = [this](const char* name, bool on) {
    if (QAction* item = menuItem(QString::fromLatin1(name))) item->setEnabled(on);
  };
  enable("ToolsFind", true);
  enable("ToolsFindAgain", find != nullptr);
  enable("ToolsFindInNextFolder", find != nullptr);
  const bool rows = message_lb->selCount() > 0;
  enable("FilePrint", rows);
  enable("FileSaveAs", rows);
}

bool WindowArchives::ToolsFind_Action() {
  cmdFind();
  return false;
}

bool WindowArchives::ToolsFindAgain_Action() {
  cmdFindAgain();
  return false;
}

bool WindowArchives::FilePrint_Action() {
  cmdPrint();
  return false;
}

bool WindowArchives::FileSaveAs_Action() {
  cmdSaveAs();
  return false;
}

// ---- what the application tells the window

void WindowArchives::updateMessage(const QString& id) {
  // A row whose transcript went where this view does not show (the Trash, seen from "All")
  // leaves it.
  auto envelope = message_lb->getIDenvelope(id);
  if (envelope && !isFolderCurrent(envelope->folderID)) {
    messageIDwasDeleted(id);
    return;
  }
  message_lb->updateMessage(id);
}

// Ignores a null envelope and an id that already has a row, so repeated reports add one row.
void WindowArchives::insertRow(const std::shared_ptr<XJenvelope>& envelope) {
  if (!envelope || message_lb->getMessageIDrow(envelope->id) >= 0) return;
  message_lb->insertRow(*envelope);
}

void WindowArchives::messageIDwasDeleted(const QString& id) {
  const int32_t row = message_lb->getMessageIDrow(id);
  if (row < 0) return;
  // Worked out before the row goes, as selected(row) needs it. The transcript is closed first, and
  // then the row is removed.
  const bool shown = isMessageOpen() && message_lb->selected(row);
  if (shown) cmdOpenClose(false);
  message_lb->messageIDwasDeleted(id);
}

void WindowArchives::setMessageTextStyle(const TextAttributes& style) {
  textStyling::setEditFieldStyle(style, *inBox);
}

void WindowArchives::setMessageListStyle(const TextAttributes& style) {
  textStyling::setListBoxStyle(style, *message_lb);
}

void WindowArchives::replaceTranscriptStyle(const TextAttributes& oldStyle,
                                            const TextAttributes& newStyle) {
  textStyling::setEditFieldStyleReplace(newStyle, *inBox, oldStyle);
}

// Reloads the list for a change in the folder on view, then selects again by id, because row
// numbers may shift in the reload. An open transcript stops the reload unless its message has left
// the list, in which case it is closed first.
void WindowArchives::folderChanged(int32_t folderID) {
  if (!isFolderCurrent(folderID)) return;
  // Read again, keeping the selection of the rows that stay; no user is at work here, so the
  // idle count goes on.
  const QString open = isMessageOpen() ? message_lb->getSelectedMessageID() : QString();
  QStringList chosen;
  for (int32_t row = 0; row < message_lb->rowCount(); ++row)
    if (message_lb->selected(row)) chosen << message_lb->getRowMessageID(row);
  if (!open.isEmpty() && !message_lb->getIDenvelope(open)) cmdOpenClose(false);
  if (isMessageOpen()) return;  // the open transcript's row stays as it is
  message_lb->load(folders.getFolderID(folderCaption()));
  for (const QString& id : chosen) {
    const int32_t row = message_lb->getMessageIDrow(id);
    if (row >= 0) message_lb->setSelected(row, true);
  }
}

void WindowArchives::showFolder(const QString& name) {
  // The folder already on view isn't loaded again, so its selection stays; case doesn't matter,
  // "trash" matches "Trash".
  if (folderCaption().compare(name, Qt::CaseInsensitive) != 0) cmdLoadFolder(name);
  show();
  // show() alone would leave a visible window behind others, hence raise() and activateWindow().
  raise();
  activateWindow();
}

}  // namespace quillet
