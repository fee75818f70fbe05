#pragma once
// Deleting a received or sent attachment bundle together with the folder its items were
// unpacked into (attachmentsStuff::getAttachmentFolderFromBundle). Both live directly in the
// attachments folder. Nothing outside that folder is ever deleted, whatever path a record holds.
// Every deletion of a bundle goes through here.
#include <QString>
#include <QStringList>

namespace quillet::bundleRemoval {

// Deletes the bundle file and, with everything in it, its unpacked folder. Refuses (deleting
// nothing) unless `attachmentsFolder` exists and the bundle lies directly inside it, judged by
// the canonical path of the bundle's parent, so a link or ".." in the path cannot lead out. A
// link in place of the bundle or the folder is deleted itself, never followed. Returns the
// empty text on success, also when neither was there; otherwise why it refused or what could
// not be deleted.
QString deleteBundle(const QString& bundlePath, const QString& attachmentsFolder);

// Empties the attachments folder of everything but the bundle files in `keep`: messages still on
// their way need theirs, whatever else goes. Unpacked folders go, those of kept bundles too, as
// does every other item; links are deleted themselves, never followed. A path in `keep` that
// does not lie directly inside the folder keeps nothing. With nothing kept the folder itself
// goes too. Returns the empty text on success, also when there was no folder; otherwise what
// could not be deleted (the rest is deleted all the same).
QString clearAttachmentsFolder(const QString& attachmentsFolder, const QStringList& keep);

}  // namespace quillet::bundleRemoval
