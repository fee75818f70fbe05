// The archive window's search commands; the search itself is findState's.
#include "archive/WindowArchives.h"
#include "archive/archiveDialogs.h"
#include "archive/archiveHost.h"
#include "archive/findState.h"

namespace quillet {

void WindowArchives::cmdFind() {
  host.resetIdle();
  QString text = find ? find->searchString : QString();
  const bool confirmed = askFind ? askFind(text) : archiveDialogs::askFind(prefs, text, this);
  if (confirmed) doFind(text, 0);
}

void WindowArchives::cmdFindAgain() {
  host.resetIdle();
  if (find) doFind(QString(), 0);
}

int32_t WindowArchives::getFindDirection() {
  return (keyboardModifiers() & Qt::ShiftModifier) ? -1 : 1;
}

void WindowArchives::doFind(const QString& text, int32_t direction) {
  if (direction == 0) direction = getFindDirection();
  // One walk at a time: the one running lets the loop turn, and nothing may replace it then.
  if (find && find->running) return;
  bool found = false;
  if (text.isEmpty()) {
    if (!find) return;
    found = find->findAgain(direction);
  } else {
    find = std::make_unique<findState>(text, *this);
    found = find->find(direction);
  }
  if (!found) beep();
}

bool WindowArchives::ToolsFindInNextFolder_Action() {
  if (!find || find->running) return false;
  const int32_t direction = getFindDirection();
  find->nextFolder(direction);
  doFind(QString(), direction);
  return false;
}

}  // namespace quillet
