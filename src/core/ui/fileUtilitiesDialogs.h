#pragma once
// The file utilities that ask the user where: the save dialog.
#include <QString>

namespace quillet::fileUtilities {

// Asks for a file in the save dialog for the document type `fileType`, proposing
// `defaultName`, and writes `text` into it with fileUtilsSaveTextTo, which reports a file that
// cannot be written. A cancelled dialog writes and shows nothing. True when the text was saved.
bool fileUtilsSaveTextAs(const QString& defaultName, const QString& text, const QString& fileType);

// The save dialog alone: the file chosen, or the empty text when the dialog was cancelled. For a
// text too long to hand over whole, written with fileUtilsSaveTextStreamed.
QString fileUtilsAskSaveFile(const QString& defaultName, const QString& fileType);

}  // namespace quillet::fileUtilities
