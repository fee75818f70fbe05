/*
 * Each dialog lives on the stack for one question, so its controls and its ok flag start fresh
 * with every call.
 */
#include "archive/archiveDialogs.h"

#include "archive/WindowFind.h"
#include "archive/WindowFolderName.h"

namespace quillet::archiveDialogs {

bool askFolderName(ZQfolders& folders, QString& name, QWidget* parent) {
  WindowFolderName dialog(folders, parent);
  return dialog.init(name);
}

bool askFind(preferences& prefs, QString& text, QWidget* parent) {
  WindowFind dialog(prefs, parent);
  return dialog.init(text);
}

}  // namespace quillet::archiveDialogs
