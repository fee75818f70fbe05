#include "app/fileMenuItem.h"

#include <QWidget>

#include "app/addedMenuItemStuff.h"

namespace quillet {

fileMenuItem::fileMenuItem(const QString& text, QObject* parent) : QAction(text, parent) {
  if (text == QLatin1String("-"))
    setSeparator(true);
  else
    connect(this, &QAction::triggered, this, [this] { Event_Action(); });
}

void fileMenuItem::Event_EnableMenu() { addedMenuItemStuff::fileMenuSetup(); }

bool fileMenuItem::Event_Action() {
  if (QWidget* w = addedMenuItemStuff::getFrontmostVisibleWindow()) w->close();
  return false;
}

}  // namespace quillet
