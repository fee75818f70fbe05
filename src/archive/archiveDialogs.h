#pragma once
// The archive window's dialogs as it asks them, apart from their controls' headers (the editing
// controls' headers and the pop-up menu's do not meet in one file).
#include <QString>

class QWidget;

namespace quillet {
class preferences;
class ZQfolders;
}  // namespace quillet

namespace quillet::archiveDialogs {

// The folder name dialog over `parent`: true with `name` set on OK.
bool askFolderName(ZQfolders& folders, QString& name, QWidget* parent);
// The Find dialog over `parent`: true with `text` set on OK (the choices stored).
bool askFind(preferences& prefs, QString& text, QWidget* parent);

}  // namespace quillet::archiveDialogs
