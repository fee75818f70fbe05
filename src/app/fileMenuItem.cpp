#include "app/fileMenuItem.h"

#include <QWidget>

#include "app/addedMenuItemStuff.h"
#include "core/betaStuff.h"

namespace quillet {

fileMenuItem::fileMenuItem(const QString& text, QObject* parent) : QAction(parent) {
  // A separator keeps no text: styles draw a separator's text as a caption.
  if (text == QLatin1String("-")) {
    setSeparator(true);
  } else {
    setText(text);
    connect(this, &QAction::triggered, this, betaStuff::guardedSlot([this] { Event_Action(); }));
  }
}

void fileMenuItem::Event_EnableMenu() { addedMenuItemStuff::fileMenuSetup(); }

bool fileMenuItem::Event_Action() {
  if (QWidget* w = addedMenuItemStuff::getFrontmostVisibleWindow()) w->close();
  return false;
}

}  // namespace quillet
