#include "widgets/winStateWindow.h"

#include "core/preferences.h"
#include "core/ui/ProcessDeclares.h"

namespace quillet {

winStateWindow::winStateWindow(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

winStateWindow::~winStateWindow() { flushSave(); }

void winStateWindow::Constructor(preferences& store, const QString& stateName) {
  initializingWinStates = true;
  winStates = &store;
  myStateName = stateName;
  std::shared_ptr<quillet::windowState> stored;
  if (store.defined(stateName)) stored = store.get(stateName).as<quillet::windowState>();
  if (stored && isOwnState(stored)) {
    myState = stored;
    if (!sanityCheck()) {
      myState->setWindowState(*this, ignoreSize, false, screens());
      if (myState->visible && !isVisible()) show();  // a window not shown yet reads as its design
      initializingWinStates = false;
      return;
    }
  }
  makeNewWindowState();
  store.set_(stateName, variant(myState));
  // The designed place, which the next start would make alike: it joins the store's next write
  // (with the places the other windows of a start record meanwhile) rather than write alone.
  saveSoon();
  if (myState->visible && !isVisible()) show();
  initializingWinStates = false;
}

void winStateWindow::makeNewWindowState() {
  myState = std::make_shared<quillet::windowState>();
  myState->setStateFromWindow(*this);
}

bool winStateWindow::sanityCheck() { return myState->top < screens().availableTop; }

bool winStateWindow::isOwnState(const std::shared_ptr<quillet::windowState>&) { return true; }

screenLayout winStateWindow::screens() { return screenLayout::current(); }

bool winStateWindow::recording() const {
  return winStates && myState && !initializingWinStates && ProcessDeclares::isCarbonAppVisible();
}

void winStateWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (!recording() || Moved()) return;
  myState->top = Top();
  myState->left = Left();
  saveSoon();
}

void winStateWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Resized();
  if (!recording()) return;
  myState->setStateFromWindow(*this);
  saveSoon();
}

void winStateWindow::recordState() {
  if (!recording()) return;
  myState->setStateFromWindow(*this);
  saveAsked = false;
  winStates->save();
}

void winStateWindow::saveSoon() {
  saveAsked = true;
  winStates->saveSoon(saveDelayMs);
}

void winStateWindow::flushSave() {
  if (!saveAsked || !winStates) return;
  saveAsked = false;
  winStates->flushSave();
}

int32_t winStateWindow::Top() { return geometry().top(); }
int32_t winStateWindow::Left() { return geometry().left(); }
int32_t winStateWindow::Height() { return geometry().height(); }
int32_t winStateWindow::Width() { return geometry().width(); }

bool winStateWindow::Visible() {
  // A window being built has not been shown yet; what counts then is whether its design shows
  // it.
  if (initializingWinStates && !testAttribute(Qt::WA_WState_ExplicitShowHide))
    return visibleByDesign;
  return isVisible();
}

int32_t winStateWindow::MinHeight() { return minimumHeight(); }
int32_t winStateWindow::MinWidth() { return minimumWidth(); }

namespace {
// Changes one edge or extent of the content area, leaving the others.
template <typename Change>
void changeGeometry(QWidget& w, Change change) {
  QRect g = w.geometry();
  change(g);
  w.setGeometry(g);
}
}  // namespace

void winStateWindow::setTop(int32_t top) {
  changeGeometry(*this, [top](QRect& g) { g.moveTop(top); });
}
void winStateWindow::setLeft(int32_t left) {
  changeGeometry(*this, [left](QRect& g) { g.moveLeft(left); });
}
void winStateWindow::setHeight(int32_t height) {
  changeGeometry(*this, [height](QRect& g) { g.setHeight(height); });
}
void winStateWindow::setWidth(int32_t width) {
  changeGeometry(*this, [width](QRect& g) { g.setWidth(width); });
}

void winStateWindow::Show() { show(); }
void winStateWindow::Hide() { hide(); }

}  // namespace quillet
