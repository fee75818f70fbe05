#include "core/ui/fileUtilitiesDialogs.h"

#include <QFileDialog>

#include "core/fileUtilities.h"

namespace quillet::fileUtilities {

bool fileUtilsSaveTextAs(const QString& defaultName, const QString& text, const QString& fileType) {
  const QString path =
      QFileDialog::getSaveFileName(nullptr, QString(), fileUtilsSaveDialogStart(defaultName),
                                   fileUtilsSaveDialogFilter(fileType));
  return fileUtilsSaveTextTo(path, text);
}

}  // namespace quillet::fileUtilities
