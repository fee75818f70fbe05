#pragma once
// The program's pictures, sounds and cursors, each reached through an accessor named like it.
// Pictures and sounds are files of the resources folder (the program's own, embedded under
// ":/quillet5" at build time); cursors are the platform's split cursors. Everything loads at the
// first call and is kept, so every caller gets the same object:
//   - a picture that fails to load gives a null pixmap and is looked for again next time;
//   - a sound is looked for once: one missing at the first call stays missing for the run;
//   - pictures of the transparent kind leave their white pixels out.
// The cache goes when the application object ends. Main thread only, with a QGuiApplication
// for the pictures and cursors.
#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <memory>

namespace quillet {

class Sound;

namespace appResources {

// Where the files are looked for; tests point it at a folder of their own. Setting it empties
// the cache.
QString resourcesFolder();
void setResourcesFolder(const QString& folder);
// Empties the cache: every accessor loads again at its next call.
void releaseResources();

// Pictures drawn opaque.
QPixmap nullFile();
QPixmap destDash();
QPixmap destOff();
QPixmap destOn();
QPixmap AboutBox();
// Pictures drawn without their white.
QPixmap clipdim();
QPixmap clip();
QPixmap iconMail();
QPixmap clock();
QPixmap clockon();
QPixmap divH();
QPixmap divV();
QPixmap folder();
QPixmap groups();
QPixmap logoBig();
QPixmap logoSmall();
QPixmap statusBang();
QPixmap statusChecked();
QPixmap statusPending();
QPixmap statusQuestion();
QPixmap statusReminder();
QPixmap statusReply();
QPixmap statusRRcheck();
QPixmap statusStared();
QPixmap statusUnread();
// A picture by its accessor's name ("statusUnread", "clipdim", ...); null for another name.
QPixmap pictureNamed(const QString& accessor);

std::shared_ptr<Sound> QuilletContinue();
std::shared_ptr<Sound> QuilletHangUp();
std::shared_ptr<Sound> QuilletNew();
std::shared_ptr<Sound> QuilletSend();

// The program's own icon, its mark in both sizes: for its windows and its tray icon. Null when
// the pictures are missing.
QIcon programIcon();

// The cursor over a divider that moves sideways, and over one that moves up and down.
QCursor cursorHorizontalAdjust();
QCursor cursorVerticalAdjust();

// The picture of `file` as an accessor of the given kind makes it: white left out when
// `transparent`. Null when the file is missing or is no picture.
QImage loadPicture(const QString& file, bool transparent);

}  // namespace appResources
}  // namespace quillet
