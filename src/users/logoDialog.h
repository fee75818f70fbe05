#pragma once
// What the small dialogs of the lock and the first run share: a modal window in the system font
// at 12 points, laid out by an anchor layout, with the big logo at its top left.
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>

class QDialog;
class QLabel;

namespace quillet {

class anchorLayout;

namespace logoDialog {

// Gives `dialog` its title, modality, font and layout for `design`, and puts `logo` in a new
// label at `logoPlace`, which it returns through `canvas`. The layout belongs to the dialog.
anchorLayout* lay(QDialog& dialog, const QString& title, QSize design, const QPixmap& logo,
                  QRect logoPlace, QLabel*& canvas);

}  // namespace logoDialog
}  // namespace quillet
