#pragma once
// The text field with unlimited undo. Every way text arrives (keys, input methods, paste,
// drops, middle-click paste) goes through the core's insertion, so it is all recorded alike;
// a change made past the core (the control's own setPlainText) drops the history.
//
// While it has the focus it serves the Edit menu's items through its core. Keys typed with
// Control that are the menu bar's shortcuts go to the bar; the others go to the core as command
// keys, never to the control's own bindings, which would edit past the history.
#include <QTextEdit>
#include <QTimer>
#include <functional>
#include <memory>

#include "editing/editFieldUndoableCore.h"
#include "editing/qtEditFieldHost.h"
#include "editing/qtEditFieldTarget.h"
#include "editing/undoerMenuHandler.h"
#include "widgets/menuHandlingControl.h"

namespace quillet {

class editFieldUndoable : public QTextEdit, public menuHandlingControl {
  Q_OBJECT
 public:
  explicit editFieldUndoable(QWidget* parent = nullptr);
  ~editFieldUndoable() override;

  editFieldUndoableCore& core() { return *myCore; }
  void setMultiLine(bool on);
  void setReadOnlyField(bool on);
  // A password: shown as bullets, never copied, cut or dragged, its history dropped on hiding.
  void setMasked(bool on);
  // The whole text as one undoable step.
  void setText(const QString& text);
  // The text, lines ended by CR.
  QString text() const;
  // The text as QTextEdit::toPlainText gives it ("\n" between lines), a long line that the field
  // shows in several blocks given whole. What is sent is read here, never from toPlainText.
  QString plainText() const { return myTarget->plainText(); }
  // True while a long paste still goes in, a slice per turn of the event loop; whatever is asked
  // of the field meanwhile (keys, commands, core().deferWhileBusy) waits for it.
  bool pasting() const { return myTarget->busy(); }
  // Places in the text against places in the document, which holds a break more wherever a long
  // line without a blank was cut.
  int documentPosition(int at) const { return myTarget->documentPosition(at); }
  int textPosition(int position) const { return myTarget->textPosition(position); }
  // The length of the text, without reading it.
  int textLength() const { return myTarget->length(); }

  std::function<bool(int x, int y)> mouseDownHandler;

  // A one-line field asks for one line's height, not a scroll area's.
  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

  bool hasMenuHandler(const QString& name) const override;
  bool menuHandler(const QString& name) override;
  void EnableMenuItems(const itemLookup& item) override;

 protected:
  using coreFactory =
      std::function<std::unique_ptr<editFieldUndoableCore>(editFieldTarget&, editFieldHost&)>;
  editFieldUndoable(QWidget* parent, const coreFactory& make);
  // A field with a richer contextual menu puts its own handler in place of Cut, Copy and Paste.
  void setMenuHandler(std::unique_ptr<undoerMenuHandler> handler) {
    myMenuHandler = std::move(handler);
  }

  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  QMimeData* createMimeDataFromSelection() const override;
  void dropEvent(QDropEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void enterEvent(QEnterEvent* event) override;

 private:
  void takeAsCopy(QDragMoveEvent& event) const;
  // While a paste goes in, keeps a copy of `event` to be sent again once it is in; true then.
  bool deferWhileBusy(QEvent& event);

  std::unique_ptr<qtEditFieldTarget> myTarget;
  qtEditFieldHost host;
  std::unique_ptr<editFieldUndoableCore> myCore;
  std::unique_ptr<undoerMenuHandler> myMenuHandler;
  QTimer anUndoableSelstartTimer;
  bool pressedInSelection = false;
};

// Shows menu items as a QMenu at a screen point.
class qMenuPresenter : public editMenuPresenter {
 public:
  explicit qMenuPresenter(QWidget* parent) : parent(parent) {}
  int open(const std::vector<menuItemModel>& items, QPoint screenPoint) override;

 private:
  QWidget* parent;
};

}  // namespace quillet
