/*
 * Builds a fixed-size window around a rich-text field and hands out one shared instance, made on
 * first use.
 */
#include "app/Window1.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>

#include "app/appWindows.h"
#include "core/betaStuff.h"

namespace quillet {

Window1::Window1(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle(QStringLiteral(" "));
  setFixedSize(252, 199);
  scrap = new QTextEdit(this);
  scrap->setGeometry(20, 14, 212, 143);
  scrap->setAcceptRichText(true);
  // A bar that is always there keeps the width left for text the same, however long the text is.
  scrap->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scrap->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scrap->setFont(QGuiApplication::font());
}

Window1& Window1::instance() {
  // Becomes null when the window is deleted, so the next call makes a new one.
  static QPointer<Window1> theWindow;
  if (!theWindow) {
    theWindow = new Window1;
    deleteAtQuit(theWindow);
  }
  return *theWindow;
}

bool Window1::Event_CancelClose(bool) const { return false; }

void Window1::closeEvent(QCloseEvent* event) {
  betaStuff::guarded([&] {
    if (Event_CancelClose(false))
      event->ignore();
    else
      event->accept();
  });
}

}  // namespace quillet
