#pragma once
// File operations that several windows and the start-up share: saving a text where the user
// chose, finding the program and its resources, and deleting, moving and copying whole trees.
// Paths are absolute local paths. A destination is the place the item is to take (its new
// path, name included), not the folder that is to receive it.
//
// Trees are walked without following symbolic links: a link is deleted, moved or copied as the
// link itself, never the item it points to. Operations go on past a failed item and return
// false when anything failed. Main thread only.
#include <QString>
#include <functional>
#include <memory>

#include "core/textPump.h"
#include "core/textSource.h"

namespace quillet::fileUtilities {

// Writes `text` as UTF-8, unchanged, into `path`, replacing the whole of an existing file; the
// old contents stay intact until the new ones are complete. When the file cannot be written,
// shows the caution alert "Couldn't open the file "<name>"..." and returns false. An empty path
// (a cancelled save dialog) writes and shows nothing.
bool fileUtilsSaveTextTo(const QString& path, const QString& text);

// fileUtilsSaveTextTo for a text of any length: it goes from `text` into the file a piece at a
// time, on turns of the event loop, so that only a piece is ever in memory; the file takes the
// place of the old one only once all of it is written. `done` is called once, on a later turn:
// with the empty texts when the file was saved; with `writeFailure` when it could not be written
// (the caution alert of fileUtilsSaveTextTo was shown); with `readFailure` alone when part of
// the text could not be read (the old file is left and nothing is shown: the caller says why).
// Returns the pump that writes, which the caller keeps until `done` (letting it go first
// abandons the save and calls nothing); null, after the alert and `done`, when the file cannot
// be opened. An empty path writes, shows and calls nothing.
using savedDone = std::function<void(const QString& writeFailure, const QString& readFailure)>;
std::unique_ptr<textPump> fileUtilsSaveTextStreamed(const QString& path,
                                                    std::unique_ptr<textSource> text,
                                                    savedDone done);

// Where the save dialog starts: the user's documents folder (else the home folder), with the
// last component of `defaultName` as the proposed file name when there is one.
QString fileUtilsSaveDialogStart(const QString& defaultName);

// The file-type filter of the save dialog for one of the application's document types:
// "mailastext" offers text files; any other type offers any file.
QString fileUtilsSaveDialogFilter(const QString& fileType);

// The program's executable, which launch-at-login starts.
QString fileUtilsGetApplicationFile();

// The folder of the program's sounds, pictures, dictionary and manual: <prefix>/share/quillet5
// for an installed program, else resources/ beside the built program; empty when neither
// exists.
QString fileUtilsGetResourcesFolder();

// fileUtilsGetResourcesFolder for a program that lies in `programFolder`.
QString resourcesFolderFor(const QString& programFolder);

// Deletes a file, a link, or a folder with everything inside it. Nothing to do (true) when the
// item does not exist.
bool fileUtilsFullDelete(const QString& path);

// Copies a file, a link, or a folder with everything inside it, to `destination`. A file
// already at the destination is replaced whole; a folder already there receives the copied
// items. Files and folders keep their permission bits. Refuses (false) to copy a folder into
// itself.
bool fileUtilsCopyFileOrFolder(const QString& source, const QString& destination);

// Moves a file or folder to `destination`. Within one file system this is a rename, which
// replaces a file (or an empty folder) at the destination. Across file systems it is
// moveAcrossVolumes.
bool fileUtilsMoveFileOrFolder(const QString& source, const QString& destination);

// The move between file systems: copies the source to a temporary place beside the destination,
// then puts the copy in place of whatever stood at the destination, and deletes the source only
// after all that succeeded. A failure leaves the source, and the old destination, as they were.
bool moveAcrossVolumes(const QString& source, const QString& destination);

}  // namespace quillet::fileUtilities
