#include "editing/editFieldUndoable.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>

#include "core/betaStuff.h"
#include "editing/editMenuItems.h"
#include "editing/qtKeys.h"

namespace quillet {

editFieldUndoable::editFieldUndoable(QWidget* parent)
    : editFieldUndoable(parent, [](editFieldTarget& t, editFieldHost& h) {
        return std::make_unique<editFieldUndoableCore>(t, h);
      }) {}

editFieldUndoable::editFieldUndoable(QWidget* parent, const coreFactory& make)
    : QTextEdit(parent),
      myTarget(std::make_unique<qtEditFieldTarget>(*this)),
      myCore(make(*myTarget, host)) {
  setAcceptRichText(false);
  setUndoRedoEnabled(false);  // the core keeps the history
  setTabChangesFocus(true);
  myMenuHandler = std::make_unique<undoerMenuHandler>(*myCore);
  anUndoableSelstartTimer.setSingleShot(true);
  anUndoableSelstartTimer.setInterval(5);
  // A later slice of a long paste is part of the paste's step, not a change past the history.
  connect(this, &QTextEdit::textChanged, this, betaStuff::guardedSlot([this] {
            if (!myTarget->insertingSlice()) myCore->textChanged();
          }));
  setMultiLine(false);
}

editFieldUndoable::~editFieldUndoable() {
  disconnect(this, &QTextEdit::textChanged, this, nullptr);
}

void editFieldUndoable::setMultiLine(bool on) {
  myCore->multiLine = on;
  setLineWrapMode(on ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
  setVerticalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  updateGeometry();
}

QSize editFieldUndoable::minimumSizeHint() const {
  const QSize base = QTextEdit::minimumSizeHint();
  if (myCore->multiLine) return base;
  const int line = fontMetrics().lineSpacing() +
                   2 * static_cast<int>(document()->documentMargin()) + 2 * frameWidth();
  return QSize(base.width(), line);
}

QSize editFieldUndoable::sizeHint() const {
  const QSize base = QTextEdit::sizeHint();
  return myCore->multiLine ? base : QSize(base.width(), minimumSizeHint().height());
}

void editFieldUndoable::setReadOnlyField(bool on) {
  myCore->readOnly = on;
  setReadOnly(on);
}

void editFieldUndoable::setMasked(bool on) {
  if (myTarget->masked == on) return;
  myTarget->finish();
  const QString current = myTarget->text();
  myTarget->masked = on;
  myCore->masked = on;
  myTarget->secret = on ? current : QString();
  QTextEdit::setPlainText(on ? QString(current.size(), QChar(0x2022)) : current);
  myCore->forgetHistory();
}

void editFieldUndoable::setText(const QString& text) {
  myCore->setText(text);
  verticalScrollBar()->setValue(0);
}

QString editFieldUndoable::text() const { return myTarget->text(); }

namespace {

const editMenuItems<editFieldUndoableCore> editItems = {
    {"EditUndo", &editFieldUndoableCore::editUndo, &editFieldUndoableCore::canUndo},
    {"EditRedo", &editFieldUndoableCore::editRedo, &editFieldUndoableCore::canRedo},
    {"EditCut", &editFieldUndoableCore::editCut, &editFieldUndoableCore::canCut},
    {"EditCopy", &editFieldUndoableCore::editCopy, &editFieldUndoableCore::canCopy},
    {"EditPaste", &editFieldUndoableCore::editPaste, &editFieldUndoableCore::canPasteClipboard},
    {"EditClear", &editFieldUndoableCore::editClear, &editFieldUndoableCore::canClear},
    {"EditSelectAll", &editFieldUndoableCore::editSelectAll, &editFieldUndoableCore::canSelectAll},
};

bool isNavigation(const QString& key) {
  using namespace editKeys;
  for (char16_t k : {tab, left, right, up, down, home, end, pageUp, pageDown})
    if (is(key, k)) return true;
  return false;
}

}  // namespace

bool editFieldUndoable::hasMenuHandler(const QString& name) const { return editItems.serves(name); }

bool editFieldUndoable::menuHandler(const QString& name) { return editItems.run(*myCore, name); }

void editFieldUndoable::EnableMenuItems(const itemLookup& item) { editItems.enable(*myCore, item); }

void editFieldUndoable::keyPressEvent(QKeyEvent* event) {
  betaStuff::guarded([&] {
    if (deferWhileBusy(*event)) return;
    switch (editKeys::clipboardKeyOf(*event)) {
      case editKeys::clipboardKey::cut:
        return (void)myCore->editCut();
      case editKeys::clipboardKey::copy:
        return (void)myCore->editCopy();
      case editKeys::clipboardKey::paste:
        return (void)myCore->editPaste();
      case editKeys::clipboardKey::none:
        break;
    }
    const bool command = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const QString key = editKeys::fromEvent(*event);
    if (key.isEmpty()) return QTextEdit::keyPressEvent(event);
    // Escape is the window's (its cancel button), and so are Return and Enter when the field
    // leaves them (its default button).
    using editKeys::is;
    if (is(key, editKeys::escape)) return event->ignore();
    if (myCore->keyDownEvent(key, command, shift)) return event->accept();
    if (is(key, editKeys::returnKey) || is(key, editKeys::enter)) return event->ignore();
    if (command && !isNavigation(key)) {
      // Word deletion is the platform's; it is made a step like any other deletion.
      if (!shift && (is(key, editKeys::backspace) || is(key, editKeys::forwardDelete))) {
        QTextCursor word = textCursor();
        word.clearSelection();
        const bool back = is(key, editKeys::backspace);
        word.movePosition(back ? QTextCursor::PreviousWord : QTextCursor::NextWord,
                          QTextCursor::KeepAnchor);
        if (!myCore->readOnly) myCore->deleteChars(word.anchor() - word.position());
        return event->accept();
      }
      return event->ignore();  // a command key nobody took is left to the window
    }
    QTextEdit::keyPressEvent(event);
  });
}

bool editFieldUndoable::deferWhileBusy(QEvent& event) {
  if (!myCore->waits()) return false;
  // Sent again as it came, once the paste is in: through the window's filters and shortcuts,
  // and on to the window when the field leaves it.
  std::shared_ptr<QEvent> again(event.clone());
  myCore->deferWhileBusy([this, again] { QCoreApplication::sendEvent(this, again.get()); });
  event.accept();
  return true;
}

void editFieldUndoable::inputMethodEvent(QInputMethodEvent* event) {
  if (deferWhileBusy(*event)) return;
  const QString commit = event->commitString();
  if (commit.isEmpty() || !event->preeditString().isEmpty()) {
    QInputMethodEvent preeditOnly(event->preeditString(), event->attributes());
    QTextEdit::inputMethodEvent(&preeditOnly);
  }
  if (commit.isEmpty() || myCore->readOnly) return;
  for (QChar c : commit) myCore->keyDownEvent(QString(c), false, false);
  event->accept();
}

bool editFieldUndoable::canInsertFromMimeData(const QMimeData* source) const {
  return !myCore->readOnly && source && source->hasText();
}

void editFieldUndoable::insertFromMimeData(const QMimeData* source) {
  if (!canInsertFromMimeData(source)) return;
  // The control has already put the caret where the text goes (a drop or a middle click).
  myCore->insertText(source->text(), true);
}

QMimeData* editFieldUndoable::createMimeDataFromSelection() const {
  if (myTarget->masked) return new QMimeData;  // no copy, drag or selection clipboard
  auto* data = new QMimeData;
  data->setText(myTarget->selText().replace('\r', '\n'));
  return data;
}

void editFieldUndoable::dropEvent(QDropEvent* event) {
  betaStuff::guarded([&] {
    // Dropped here rather than by the control, which would group the change into an edit block
    // reported after the step, and would move (delete past the history) a drag within the field.
    if (!canInsertFromMimeData(event->mimeData())) return event->ignore();
    const int at =
        myTarget->textPosition(cursorForPosition(event->position().toPoint()).position());
    // Kept as text: the drag's own data goes with the drag.
    auto data = std::make_shared<QMimeData>();
    data->setText(event->mimeData()->text());
    const auto put = [this, at, data] {
      myTarget->setSelStart(at);
      insertFromMimeData(data.get());
    };
    if (!myCore->deferWhileBusy(put)) put();
    event->setDropAction(Qt::CopyAction);
    event->accept();
    setFocus(Qt::MouseFocusReason);
  });
}

void editFieldUndoable::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::RightButton && mouseDownHandler &&
      mouseDownHandler(int(event->position().x()), int(event->position().y()))) {
    return event->accept();
  }
  const QTextCursor at = cursorForPosition(event->position().toPoint());
  const QTextCursor selection = textCursor();
  pressedInSelection = event->button() == Qt::LeftButton && selection.hasSelection() &&
                       at.position() >= selection.selectionStart() &&
                       at.position() <= selection.selectionEnd();
  QTextEdit::mousePressEvent(event);
}

void editFieldUndoable::mouseMoveEvent(QMouseEvent* event) {
  // A drag of the selection may start here. Dragged out as a move, the control would delete
  // the text past the history; a field that is not editable offers a copy only.
  const Qt::TextInteractionFlags flags = textInteractionFlags();
  if (!pressedInSelection || !(event->buttons() & Qt::LeftButton) || !(flags & Qt::TextEditable)) {
    return QTextEdit::mouseMoveEvent(event);
  }
  QPointer<editFieldUndoable> alive(this);
  setTextInteractionFlags(flags & ~Qt::TextEditable);
  QTextEdit::mouseMoveEvent(event);  // may run the whole drag
  if (alive) setTextInteractionFlags(flags);
}

void editFieldUndoable::dragEnterEvent(QDragEnterEvent* event) {
  QTextEdit::dragEnterEvent(event);
  takeAsCopy(*event);
}

void editFieldUndoable::dragMoveEvent(QDragMoveEvent* event) {
  QTextEdit::dragMoveEvent(event);
  takeAsCopy(*event);
}

void editFieldUndoable::takeAsCopy(QDragMoveEvent& event) const {
  // During a drag of its own the field is briefly not editable; it still takes the drop, as a
  // copy (dropEvent).
  if (!canInsertFromMimeData(event.mimeData())) return;
  event.setDropAction(Qt::CopyAction);
  event.accept();
}

void editFieldUndoable::contextMenuEvent(QContextMenuEvent* event) {
  betaStuff::guarded([&] {
    if (myCore->waits()) return;  // nothing to offer until the paste is in
    viewport()->setCursor(Qt::ArrowCursor);
    myCore->highlightWord(myTarget->textPosition(cursorForPosition(event->pos()).position()));
    qMenuPresenter presenter(this);
    myMenuHandler->displayMenu(event->globalPos() + QPoint(5, 10), presenter);
    viewport()->setCursor(Qt::IBeamCursor);
    const int start = myTarget->selStart();
    const int length = myTarget->selLength();
    anUndoableSelstartTimer.disconnect();
    connect(&anUndoableSelstartTimer, &QTimer::timeout, this,
            betaStuff::guardedSlot([this, start, length] {
              myTarget->setSelStart(start);
              myTarget->setSelLength(length);
            }));
    anUndoableSelstartTimer.start();
  });
}

void editFieldUndoable::hideEvent(QHideEvent* event) {
  if (myTarget->masked) myCore->forgetHistory();
  QTextEdit::hideEvent(event);
}

void editFieldUndoable::enterEvent(QEnterEvent* event) {
  viewport()->setCursor(Qt::IBeamCursor);
  QTextEdit::enterEvent(event);
}

int qMenuPresenter::open(const std::vector<menuItemModel>& items, QPoint screenPoint) {
  QMenu menu(parent);
  std::vector<QAction*> actions;
  for (const auto& item : items) {
    QAction* action = item.separator ? menu.addSeparator() : menu.addAction(item.text);
    action->setEnabled(item.enabled && !item.separator);
    actions.push_back(action);
  }
  QAction* chosen = menu.exec(screenPoint);
  for (size_t i = 0; i < actions.size(); ++i) {
    if (actions[i] == chosen) return int(i);
  }
  return -1;
}

}  // namespace quillet
