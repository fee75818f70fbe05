#pragma once
// Opens an address (a link found in a message, the manual, a web page) in the program that the
// desktop has set for it, and tells the person when there is none.
//
// The desktop's own opener, xdg-open, is run directly with the address as its one argument,
// never through a shell. Its outcome comes later: when it ends saying it could not open the
// address ("no method available", a handler that failed), an alert names the address and says
// that no program is set to open it. Without xdg-open the platform's services are asked, and a
// refusal is told the same way. A failure is told, never a success: nothing waits on the opener.
//
// Main thread only; a QApplication must exist.
#include <QString>
#include <QUrl>

namespace quillet::desktopOpener {

// Starts opening `url`. False when it could not even start (and the person has been told);
// true when the opener runs, whose failure is told when it ends.
bool openURL(const QUrl& url);

// The text the alert shows for `url`: a local file as its path, anything else as its encoded
// address, cut when very long.
QString shownAddress(const QUrl& url);

// The opener program looked up on PATH; tests put their own.
void setProgram(const QString& program);
// How many openers have been started and not ended yet.
int running();

}  // namespace quillet::desktopOpener
