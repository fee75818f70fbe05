/*
 * Joins a Qt line edit to a core that owns the text and the selection. Keys, clicks and focus
 * changes go into the core, and its answers come back through the host, which copies text and
 * selection into the line edit. The line edit therefore does no editing of its own. The date and
 * time widgets differ in the core their factory function makes, and a pair of arrow buttons can
 * step the core of an attached field.
 */
#include "editing/dateTimeThing.h"

#include <QApplication>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/betaStuff.h"
#include "core/tickClock.h"
#include "editing/editMenuItems.h"
#include "editing/qtKeys.h"

namespace quillet {

class dateTimeThing::host : public dateTimeHost {
 public:
  explicit host(dateTimeThing& field) : field(field) {}
  void beep() override { clipboard.beep(); }
  bool clipboardHasText() const override { return clipboard.clipboardHasText(); }
  QString clipboardText() const override { return clipboard.clipboardText(); }
  void setClipboardText(const QString& text) override { clipboard.setClipboardText(text); }
  void takeFocus() override {
    // The reason given here is not Backtab, so focusInEvent reports this arrival to the core as a
    // forward one.
    if (!field.hasFocus()) field.setFocus(Qt::OtherFocusReason);
  }
  void display() override {
    // The core is built after the host and may call it while myCore is still null.
    if (!field.myCore) return;
    const auto& core = *field.myCore;
    // Setting the text of a line edit drops its selection, so equal text is left alone and the
    // core's selection is applied afterwards in either case.
    if (field.QLineEdit::text() != core.text()) field.QLineEdit::setText(core.text());
    field.setSelection(core.selStart(), core.selLength());
  }

  dateTimeThing& field;
  qtEditFieldHost clipboard;
};

// The host is made first because the core takes a reference to it. The factory is a plain function
// pointer, so a lambda passed here cannot capture anything.
dateTimeThing::dateTimeThing(QWidget* parent,
                             std::unique_ptr<dateTimeThingCore> (*make)(dateTimeHost&))
    : QLineEdit(parent), myHost(std::make_unique<host>(*this)), myCore(make(*myHost)) {
  // Context menu, drag and drop and input methods would change the line edit's text behind the
  // core's back, so they are turned off.
  setContextMenuPolicy(Qt::NoContextMenu);
  setAcceptDrops(false);
  setDragEnabled(false);
  setAttribute(Qt::WA_InputMethodEnabled, false);
  myCore->moreOpen = [this] { emit moreOpen(); };
  myCore->valueChanged = [this] { emit valueChanged(); };
}

// Defined here because the nested host class is complete in this file, and unique_ptr needs the
// full type to delete it.
dateTimeThing::~dateTimeThing() = default;

bool dateTimeThing::event(QEvent* e) {
  // Tab and Shift-Tab move between sub-fields before they move the focus.
  if (e->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(e);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      // Shift-Tab can arrive as Backtab or as Tab with the Shift modifier; both mean backwards.
      const bool shift = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
      // The core returns false when there is no further sub-field in that direction, and
      // QWidget::event then moves the focus out of the field.
      if (myCore->keyDown(editKeys::key(editKeys::tab), shift)) return true;
      return QWidget::event(e);
    }
  }
  return QLineEdit::event(e);
}

namespace {

// The core sets the states of Undo and Paste only.
const editMenuItems<dateTimeThingCore> editItems = {
    {"EditUndo", &dateTimeThingCore::editUndo, &dateTimeThingCore::canUndo},
    {"EditRedo", &dateTimeThingCore::editRedo, nullptr},
    {"EditCopy", &dateTimeThingCore::editCopy, nullptr},
    {"EditPaste", &dateTimeThingCore::editPaste, &dateTimeThingCore::canPaste},
};

}  // namespace

bool dateTimeThing::hasMenuHandler(const QString& name) const { return editItems.serves(name); }

bool dateTimeThing::menuHandler(const QString& name) { return editItems.run(*myCore, name); }

void dateTimeThing::EnableMenuItems(const itemLookup& item) { editItems.enable(*myCore, item); }

// The line edit's own key handling is not called, so a key can change the text through the core
// alone.
void dateTimeThing::keyPressEvent(QKeyEvent* e) {
  switch (editKeys::clipboardKeyOf(*e)) {
    case editKeys::clipboardKey::copy:
      return (void)myCore->editCopy();
    case editKeys::clipboardKey::paste:
      return (void)myCore->editPaste();
    default:
      break;
  }
  const QString key = editKeys::fromEvent(*e);
  if (!key.isEmpty() && myCore->keyDown(key, e->modifiers() & Qt::ShiftModifier)) {
    return e->accept();
  }
  e->ignore();  // Return: for the window's default button
}

// Passes on the character offset under the pointer. Without the base class call, the line edit
// starts no selection of its own.
void dateTimeThing::mousePressEvent(QMouseEvent* e) {
  myCore->mouseDown(cursorPositionAt(e->position().toPoint()));
  e->accept();
}

// The second press of a double click is treated like the first. The core tells a double click by
// the time between two releases.
void dateTimeThing::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void dateTimeThing::mouseReleaseEvent(QMouseEvent* e) {
  myCore->mouseUp(tickClock::monotonic().ticks());
  e->accept();
}

// The base class runs first because it may select the whole text on arrival by Tab; the core then
// puts its own selection in place.
void dateTimeThing::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  myCore->gotFocus(e->reason() == Qt::BacktabFocusReason);
}

void dateTimeThing::focusOutEvent(QFocusEvent* e) {
  myCore->lostFocus();
  QLineEdit::focusOutEvent(e);
}

dateThing::dateThing(QWidget* parent)
    : dateTimeThing(parent, [](dateTimeHost& h) -> std::unique_ptr<dateTimeThingCore> {
        return std::make_unique<dateThingCore>(h, QLocale::system());
      }) {}

timeThing::timeThing(QWidget* parent)
    : dateTimeThing(parent, [](dateTimeHost& h) -> std::unique_ptr<dateTimeThingCore> {
        return std::make_unique<timeThingCore>(h);
      }) {}

dateTimeArrows::dateTimeArrows(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);  // owned by this widget
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (bool isUp : {true, false}) {
    auto* arrow = new QToolButton(this);  // owned by this widget
    arrow->setArrowType(isUp ? Qt::UpArrow : Qt::DownArrow);
    arrow->setAutoRepeat(true);
    // A click on an arrow must not take the focus from the field, or the sub-field being stepped
    // would lose its place.
    arrow->setFocusPolicy(Qt::NoFocus);
    connect(arrow, &QToolButton::clicked, this,
            betaStuff::guardedSlot([this, isUp] { isUp ? up() : down(); }));
    layout->addWidget(arrow);
  }
}

// The focus request comes before the step: a field without focus first selects its default
// sub-field, and the step then acts on that one. Nothing happens until a field is attached.
void dateTimeArrows::up() {
  if (!myDateTimeThing) return;
  myDateTimeThing->giveMeFocus();
  myDateTimeThing->increaseSelectedField();
}

void dateTimeArrows::down() {
  if (!myDateTimeThing) return;
  myDateTimeThing->giveMeFocus();
  myDateTimeThing->decreaseSelectedField();
}

}  // namespace quillet
