#include "app/logWindowStandIn.h"

#include <QTextCursor>

namespace quillet {

// Stand-in until the log window exists.
logWindowStandIn::logWindowStandIn() {
  setWindowTitle(QStringLiteral("Log"));
  setReadOnly(true);
  resize(560, 300);
}

void logWindowStandIn::insertText(const QString& text) { textCursor().insertText(text); }

void logWindowStandIn::append(const QString& more) {
  QTextCursor end(document());
  end.movePosition(QTextCursor::End);
  end.insertText(more);
}

}  // namespace quillet
