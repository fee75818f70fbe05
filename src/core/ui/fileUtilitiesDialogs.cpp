/*
 * Joins the save dialog to the text writer: the path picked in the dialog goes straight into
 * fileUtilsSaveTextTo, and a cancelled dialog hands on the empty text as path.
 */
#include "core/ui/fileUtilitiesDialogs.h"

#include <QFileDialog>

#include "core/fileUtilities.h"

namespace quillet::fileUtilities {

bool fileUtilsSaveTextAs(const QString& defaultName, const QString& text, const QString& fileType) {
  return fileUtilsSaveTextTo(fileUtilsAskSaveFile(defaultName, fileType), text);
}

QString fileUtilsAskSaveFile(const QString& defaultName, const QString& fileType) {
  return QFileDialog::getSaveFileName(nullptr, QString(), fileUtilsSaveDialogStart(defaultName),
                                      fileUtilsSaveDialogFilter(fileType));
}

}  // namespace quillet::fileUtilities
