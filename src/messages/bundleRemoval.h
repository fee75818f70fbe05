#pragma once
// Deleting a received or sent attachment bundle together with the folder its items were
// unpacked into. Both live directly in the attachments folder: the bundle under its digits and
// the folder under the same name followed by "f". Nothing outside that folder is ever deleted,
// whatever path a record holds.
#include <QString>

namespace quillet::bundleRemoval {

// The folder beside `bundlePath` into which its items are unpacked: its path followed by "f".
QString unpackedFolderOf(const QString& bundlePath);

// Deletes the bundle file and, with everything in it, its unpacked folder. Refuses (deleting
// nothing) unless `attachmentsFolder` exists and the bundle lies directly inside it, judged by
// the canonical path of the bundle's parent, so a link or ".." in the path cannot lead out. A
// link in place of the bundle or the folder is deleted itself, never followed. Returns the
// empty text on success, also when neither was there; otherwise why it refused or what could
// not be deleted.
QString deleteBundle(const QString& bundlePath, const QString& attachmentsFolder);

}  // namespace quillet::bundleRemoval
